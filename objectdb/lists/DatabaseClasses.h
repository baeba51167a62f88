#pragma once

// Registers every class of the object database itself (indexes, free list,
// blobs, locations, lists, ...) and installs its services (the memory budget,
// stored texts). Static libraries drop initialisers that nothing references,
// so every program registers explicitly before it opens a database. Safe to
// call again: a registration replaces the earlier one.
void RegisterDatabaseClasses();
