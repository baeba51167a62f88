/*
 * Defines the tree-walk context and its start values: no class, no database.
 */
#include "objectdb/objects/IndexContext.h"

#include "objectdb/file/Stream.h"

int32_t CurrentClassId = 0;
int32_t CurrentIndexClass = 0;
uint32_t CurrentKeyTag = kNeoNullTag;
ObjectDatabase* CurrentIndexDatabase = nullptr;
