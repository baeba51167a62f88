#include "objectdb/CurrentDatabaseScope.h"

CNeoObjectStore* CurrentDatabase = nullptr;

CurrentDatabaseScope::CurrentDatabaseScope(CNeoObjectStore* database) : fSaved(CurrentDatabase) {
    CurrentDatabase = database;
}

CurrentDatabaseScope::~CurrentDatabaseScope() { CurrentDatabase = fSaved; }
