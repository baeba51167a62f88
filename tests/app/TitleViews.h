#pragma once

// Finding the test title's views by the file of the asset each shows first.

#include <string>

#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVView.h"
#include "core/ObjectRef.h"

// The first view of the database whose first asset has the file; null when
// none has.
inline ObjectRef<KVView> FindViewShowing(GameDatabase* database, const char* file)
{
    ObjectSelection views = SelectClass(KVView::kClassId, database);
    while (CNeoPersist* const found = views.NextObject()) {
        ObjectRef<KVView> view(static_cast<KVView*>(found), kAdoptRef);
        ObjectRef<KVAssetRef> first = view->GetFirstAsset();
        if (!first.IsNull() && std::string(first->GetFileName().Text()) == file) return view;
    }
    return ObjectRef<KVView>();
}
