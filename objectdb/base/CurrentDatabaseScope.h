#pragma once

#include "core/SavedValue.h"

class ObjectDatabase;

// The database on which operations without an explicit database act, or null.
extern ObjectDatabase* CurrentDatabase;

// Makes one database current for the length of a scope and puts back the one
// that was current before, also when a failure or exception leaves the scope.
// A scope must end before the database it saved is destroyed.
class CurrentDatabaseScope {
public:
    // Inline: cursors open several of these for every step they take.
    explicit CurrentDatabaseScope(ObjectDatabase* database) : fSaved(CurrentDatabase) {
        CurrentDatabase = database;
        ++sDepth;
    }
    ~CurrentDatabaseScope() {
        CurrentDatabase = fSaved;
        --sDepth;
    }
    CurrentDatabaseScope(const CurrentDatabaseScope&) = delete;
    CurrentDatabaseScope& operator=(const CurrentDatabaseScope&) = delete;

    // Scopes now open: 1 inside one operation of a database that no other
    // operation encloses.
    static int Depth() { return sDepth; }

    ObjectDatabase* fSaved;

private:
    static int sDepth;
};

// Stores a fixed value into a variable when the scope ends, however it ends;
// the store's add and remove operations mark their header changed this way.
template <typename T>
class ValueOnExit {
public:
    ValueOnExit(T* variable, T value) : fVariable(variable), fValue(value) {}
    ValueOnExit(const ValueOnExit&) = delete;
    ValueOnExit& operator=(const ValueOnExit&) = delete;
    ~ValueOnExit() {
        if (fVariable != nullptr) *fVariable = fValue;
    }

    T* fVariable;
    T fValue;
};
