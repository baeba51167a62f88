#include "content/ReferenceMaintenance.h"

bool ReferenceMaintenance::DeleteAssetList(GameDatabase*, KVAssetRefList*, KVAction*) { return false; }

void ReferenceMaintenance::UnlinkReferences(GameDatabase*, PersistentList*, CNeoPersist*) {}

void ReferenceMaintenance::UnlinkVariableReferences(GameDatabase*, PersistentList*, CNeoPersist*) {}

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
    ReferenceMaintenance* previous = gInstalled;
    gInstalled = maintenance;
    return previous;
}
