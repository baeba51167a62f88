#pragma once

// The reference maintenance that the content model calls, over the
// operations of this folder. Installed by whatever opens content, for as
// long as it keeps it open.

#include "content/ReferenceMaintenance.h"

class ContentMaintenance : public ReferenceMaintenance {
public:
    bool DeleteOwnedAssetList(GameDatabase* database, KVAssetRefList* list, KVAction* owner) override;
    void UnlinkEnabledReferences(GameDatabase* database, KVEnabled* record, CNeoPersist* object) override;
    void UnlinkReferences(GameDatabase* database, KVVariable* variable, CNeoPersist* object) override;
};

// Installs one program-wide ContentMaintenance while it lives, and puts the
// one it replaced back afterwards.
class ContentMaintenanceScope {
public:
    ContentMaintenanceScope();
    ~ContentMaintenanceScope();
    ContentMaintenanceScope(const ContentMaintenanceScope&) = delete;
    ContentMaintenanceScope& operator=(const ContentMaintenanceScope&) = delete;

private:
    ContentMaintenance fMaintenance;
    ReferenceMaintenance* fPrevious;
};
