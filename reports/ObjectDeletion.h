#pragma once

// Deleting one content object by its id, with what refers to it: the object
// leaves every container, list and field that names it, then goes with what
// it owns, through the operations of this folder for its class.
// (1) Classes that can be deleted so: nodes, locations, view points, views,
//     navs, explorables, character views, idea maps, conversations, asset
//     refs, standard actions and triggers. Any other is refused, and nothing
//     is changed.
// (2) An object that several containers hold leaves every one of them; a
//     member list whose owner is gone loses just the entry.
// (3) Afterwards no id names what the deletion took away, in either store.
//     An action the cascades leave naming it (a standard action's, one in no
//     trigger's list) goes, with its standard action. A reference that still
//     names nothing is answered, and the caller must not keep the changes.

#include <cstdint>
#include <string>
#include <vector>

class GameDatabase;

struct ObjectDeletion {
    enum class Outcome { kDeleted, kNotFound, kNotDeletable, kStillReferred };
    Outcome fOutcome = Outcome::kNotFound;
    int32_t fClassId = 0;
    // For kStillReferred: "CLASS ID FIELD TARGET", one per reference left.
    std::vector<std::string> fLeft;
};

// The content store's object with id, of any engine class, deleted as above.
ObjectDeletion DeleteContentObjectById(GameDatabase& database, int32_t id);
