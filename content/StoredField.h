#pragma once

#include "objectdb/objects/Persist.h"

// Stores value into a stored field of owner and marks owner changed, also when
// the value is the one already held: every setter of a stored field does so,
// so that the store writes the object back.
template <class T, class V>
inline void SetStoredField(CNeoPersist* owner, T& field, V value)
{
    field = static_cast<T>(value);
    owner->ApplyStateEvent(CNeoPersist::kEventModified);
}
