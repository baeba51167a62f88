/*
 * Defines the shared index state, which starts at zero, null or kNeoNullTag.
 */
#include "objectdb/IndexContext.h"

#include "objectdb/Stream.h"

int32_t CurrentClassId = 0;
int32_t CurrentIndexClass = 0;
uint32_t CurrentKeyTag = kNeoNullTag;
ObjectDatabase* CurrentIndexDatabase = nullptr;
