#pragma once

class CNeoPersist;
class GameDatabase;
class KVAction;
class KVAssetRefList;
class KVEnabled;
class KVVariable;

// The content model's calls into reference maintenance: removing an object
// also removes or clears what names it elsewhere. The content classes only
// call these; the maintenance code that knows every referrer installs its
// own implementation. Until one is installed every operation does nothing,
// so an object goes away alone and whatever named it finds null.
class ReferenceMaintenance {
public:
    virtual ~ReferenceMaintenance() = default;

    // Gives up an asset list owned by an action (or by nobody when owner is
    // null): the owner's list id becomes 0, the list is emptied, every
    // reference to it is unlinked and it is deleted from its store. Answers
    // whether a list was deleted.
    virtual bool DeleteOwnedAssetList(GameDatabase* database, KVAssetRefList* list, KVAction* owner);

    // The two passes that run, in this order, before an object leaves its
    // store. With record (variable) null, every enable record that targets
    // the object (every variable it owns) is removed with the actions that
    // use it; with one given, just that one.
    virtual void UnlinkEnabledReferences(GameDatabase* database, KVEnabled* record, CNeoPersist* object);
    virtual void UnlinkReferences(GameDatabase* database, KVVariable* variable, CNeoPersist* object);
};

// The implementation in use; never null (the do-nothing one by default).
ReferenceMaintenance& CurrentReferenceMaintenance();
// Installs an implementation (null puts the do-nothing one back) and answers
// the one it replaces. The caller keeps ownership.
ReferenceMaintenance* InstallReferenceMaintenance(ReferenceMaintenance* maintenance);
