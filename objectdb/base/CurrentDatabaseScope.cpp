#include "objectdb/base/CurrentDatabaseScope.h"

ObjectDatabase* CurrentDatabase = nullptr;

int CurrentDatabaseScope::sDepth = 0;

CurrentDatabaseScope::CurrentDatabaseScope(ObjectDatabase* database) : fSaved(CurrentDatabase) {
    CurrentDatabase = database;
    ++sDepth;
}

CurrentDatabaseScope::~CurrentDatabaseScope() {
    CurrentDatabase = fSaved;
    --sDepth;
}
