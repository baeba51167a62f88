/*
 * Makes a database current for a scope object's lifetime, then puts back the one that was current
 * before.
 */
#include "objectdb/CurrentDatabaseScope.h"

CNeoObjectStore* CurrentDatabase = nullptr;

int CurrentDatabaseScope::sDepth = 0;

CurrentDatabaseScope::CurrentDatabaseScope(CNeoObjectStore* database) : fSaved(CurrentDatabase) {
    CurrentDatabase = database;
    ++sDepth;
}

CurrentDatabaseScope::~CurrentDatabaseScope() {
    CurrentDatabase = fSaved;
    --sDepth;
}
