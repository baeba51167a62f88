#pragma once

#include <cstdint>

class ObjectDatabase;

// The context of the tree being walked. Process-wide; switched for one
// operation at a time through SavedValue guards, so walks may nest and a
// failure that passes through a scope puts the earlier value back.
// The class of the objects the current tree refers to (fetches by ID make these).
extern int32_t CurrentClassId;
// The class of the current tree's leaf nodes.
extern int32_t CurrentIndexClass;
// The key type of the current tree ("null" at start).
extern uint32_t CurrentKeyTag;
// The database holding the objects the current tree refers to; differs from
// CurrentDatabase when a part's objects live in another database.
extern ObjectDatabase* CurrentIndexDatabase;
