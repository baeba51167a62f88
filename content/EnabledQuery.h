#pragma once

#include <cstdint>

class CNeoPersist;

// Whether a content object is enabled in the running game. The flags live in
// the application's enabled-state table, which is built from the enable
// records when a game starts and belongs to the layers above; the content
// model asks it through this interface, which the application installs.
// (1) An object counts as enabled unless the table holds an entry for it that
//     says otherwise; so, until a table is installed, every object is enabled.
// (2) No object is never enabled.
class EnabledStates {
public:
    virtual ~EnabledStates() = default;

    // The flag recorded for the object of classId with objectId; true for a
    // class the table does not index and for an object without an entry.
    virtual bool IsEnabled(int32_t classId, int32_t objectId);
};

// The table in use; never null (the one that answers true by default).
EnabledStates& CurrentEnabledStates();
// Installs a table (null puts the default back) and answers the one it
// replaces. The caller keeps ownership.
EnabledStates* InstallEnabledStates(EnabledStates* states);

// False for no object; otherwise the table's flag for the object's class id
// and object id.
bool IsObjectEnabled(const CNeoPersist* object);
