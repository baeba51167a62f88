#pragma once

// Every id that a stored object keeps for another object, in either store:
// in a field of its own or as an entry of an embedded id list. The orphan
// search asks what is referred to; a check that ids resolve asks where each
// one leads.
// (1) A field of 0 names nothing and is passed over; a list entry is handed
//     out whatever it holds.
// (2) A view's name field names a record only above 9 (below it is a
//     direction); a variable's value only for the types kept in an object of
//     their own.
// (3) A variable's owner and an enable record's target carry their class in
//     a field of their own; a character may be the player, whose class
//     derives from the character's.

#include <cstdint>
#include <functional>

class GameDatabase;

struct ContentReference {
    int32_t fFromClass = 0;
    int32_t fFromId = 0;
    const char* fField = "";  // "entry" for an entry of an id list
    int32_t fId = 0;
    int32_t fClassId = 0;  // the class the id stands for
};

// Whether the reference names a stored object of its class (rule 3).
bool ReferenceResolves(GameDatabase& database, const ContentReference& reference);

// Calls visit for each reference of every stored object of the engine's
// classes that keep ids.
void ForEachContentReference(GameDatabase& database, const std::function<void(const ContentReference&)>& visit);
