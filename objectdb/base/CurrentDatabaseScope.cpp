/*
 * Holds the process-wide current database, null at start, and the count of open scopes.
 */
#include "objectdb/base/CurrentDatabaseScope.h"

ObjectDatabase* CurrentDatabase = nullptr;

int CurrentDatabaseScope::sDepth = 0;
