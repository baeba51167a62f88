/*
 * Keeps one global pointer to the implementation in use and falls back to a do-nothing object
 * while it is null.
 */
#include "content/ReferenceMaintenance.h"

bool ReferenceMaintenance::DeleteOwnedAssetList(GameDatabase*, KVAssetRefList*, KVAction*) { return false; }

void ReferenceMaintenance::UnlinkEnabledReferences(GameDatabase*, KVEnabled*, CNeoPersist*) {}

void ReferenceMaintenance::UnlinkReferences(GameDatabase*, KVVariable*, CNeoPersist*) {}

namespace {

ReferenceMaintenance& DoNothingMaintenance()
{
    static ReferenceMaintenance none;
    return none;
}

ReferenceMaintenance* gInstalled = nullptr;

}  // namespace

ReferenceMaintenance& CurrentReferenceMaintenance()
{
    return gInstalled != nullptr ? *gInstalled : DoNothingMaintenance();
}

ReferenceMaintenance* InstallReferenceMaintenance(ReferenceMaintenance* maintenance)
{
    // The answer may be null; installing it again later restores exactly the earlier state, the
    // do-nothing default included.
    ReferenceMaintenance* previous = gInstalled;
    gInstalled = maintenance;
    return previous;
}
