#pragma once

#include "collections/List.h"
#include "collections/OrderedList.h"

#include <cstdint>

// A List of signed 32-bit object ids, kept by value. Ids order signed, so -1 comes
// before 0. Its bodies also serve the plain list of signed 32-bit integers.
class IdList : public List<int32_t> {
public:
    IdList() = default;
    ~IdList() override = default;

    bool ElementsEqual(const int32_t* a, const int32_t* b) const override { return *a == *b; }
    bool ElementGreater(const int32_t* a, const int32_t* b) const override { return *a > *b; }
};

// An IdList kept in id order (OrderedList.h); its shared default element is a 0 id.
class SortedIdList : public OrderedList<IdList> {
public:
    SortedIdList() = default;
    ~SortedIdList() override = default;
};
