#pragma once

// The commands a title's author runs on its content file, with the engine's
// classes registered:
//
// `kestro-db orphans FILE`: the orphan reports (reports/OrphanSearch.h). The
// reports are filed into the file's objects in memory, under a node of their
// own, and what they filed is printed on out one orphan a line:
//   HEADING: NAME (CLASS ID)
// e.g. "Orphaned Asset Lists: Asset List # 901 (KVAssetRefList 901)"; an
// orphaned view is named by its own name. The count goes to err. The file is
// read as check reads it (DatabaseSnapshot.h) and never written.
//
// `kestro-db delete FILE ID`: deletes the content object with the id and what
// refers to it (reports/ObjectDeletion.h), then commits the content file as
// one commit, and after it the title's saved-state file beside it (the
// content file's name with the extension "gam"), whose variables and enable
// records the object may own, when there is one. The content file goes
// first: a state file left behind keeps records of an object that is gone,
// which nothing uses, never the other way round. Refused, with nothing
// written: a file that is read-only, or that another program holds open (a
// running game holds its content file and its game file while it runs); an
// id that names no content object, or one of a class that cannot be deleted
// so; a deletion that would leave a reference to the object.
//
// Both answer the tool's exit codes (CheckCommand.h) and say what went wrong
// in one line on err, "kestro-db: FILE: WHY".

#include <cstdint>
#include <ostream>
#include <string>

int RunOrphansCommand(const std::string& path, std::ostream& out, std::ostream& err);
int RunDeleteCommand(const std::string& path, int32_t id, std::ostream& err);
