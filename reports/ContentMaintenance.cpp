/*
 * Passes the content model's maintenance calls on to the free functions of the same names, and
 * installs that object for the length of a scope.
 */
#include "reports/ContentMaintenance.h"

#include "content/KVAction.h"
#include "content/KVAssetRefList.h"
#include "reports/AssetLists.h"
#include "reports/Referrers.h"

bool ContentMaintenance::DeleteOwnedAssetList(GameDatabase* database, KVAssetRefList* list, KVAction* owner) {
    if (list == nullptr) return false;
    ::DeleteOwnedAssetList(database, list, owner);
    return true;
}

void ContentMaintenance::UnlinkEnabledReferences(GameDatabase* database, KVEnabled* record, CNeoPersist* object) {
    ::UnlinkEnabledReferences(database, record, object);
}

void ContentMaintenance::UnlinkReferences(GameDatabase* database, KVVariable* variable, CNeoPersist* object) {
    ::UnlinkReferences(database, variable, object);
}

// fMaintenance is declared before fPrevious, so it is already built when its address is installed.
// Nested scopes must end in reverse order.
ContentMaintenanceScope::ContentMaintenanceScope() : fPrevious(InstallReferenceMaintenance(&fMaintenance)) {}

ContentMaintenanceScope::~ContentMaintenanceScope() { InstallReferenceMaintenance(fPrevious); }
