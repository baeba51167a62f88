#pragma once

// The instances of the container template whose elements are plain words, records of
// plain values or core values. Plain by-value instances need no class of their own:
// List<uint32_t> is the generic list of unsigned words (pixel formats, photo-album
// entries and the other uses), Array<uint32_t> and WordArray the generic arrays,
// IdList (IdList.h) also serves as the list of signed 32-bit integers, and
// InlineArray<StoredWord, 10> and InlineArray<StoredWord, 5> are the ten-entry tables
// and the values of a script event. Instances whose element class belongs to a
// later subsystem are declared there, next to that class.

#include "collections/Array.h"
#include "collections/InlineArray.h"
#include "collections/List.h"
#include "collections/OrderedList.h"
#include "core/Paint.h"

#include <cstdint>

// Untyped words: an object address held without ownership, or an integer value. The
// array level is the ArrayList; the ordered level keeps the words in unsigned order
// (the sorted extra list of runtime objects) and reads a shared 0 while its by-value
// reads are off.
using ArrayList = Array<StoredWord>;

class SortedWordList : public OrderedList<List<StoredWord>> {
public:
    SortedWordList() = default;
    ~SortedWordList() override = default;
};

// A growable array of words used as an object list. Its order is the reverse of the
// word order: ElementGreater answers whether the probe's word is below the stored
// one, so an ascending Sort puts the largest word first.
class ObjectListArray : public Array<StoredWord> {
public:
    ObjectListArray(uint32_t capacity, uint32_t initialCount, int32_t growBy)
        : Array<StoredWord>(capacity, initialCount, growBy)
    {
    }
    ~ObjectListArray() override = default;

    bool ElementsEqual(const StoredWord* a, const StoredWord* b) const override { return *a == *b; }
    bool ElementGreater(const StoredWord* a, const StoredWord* b) const override { return *a < *b; }
};

// Three Paints held inside their owner, filled through operator[] (which counts them
// in). Paints compare with Paint::Equals and have no order, so sorting leaves them as
// they are.
class PaintArray : public InlineArray<Paint, 3> {
public:
    PaintArray() = default;
    ~PaintArray() override = default;

    bool ElementsEqual(const Paint* a, const Paint* b) const override { return a->Equals(*b); }
    bool ElementGreater(const Paint*, const Paint*) const override { return false; }
};

// The records of a saved game state that the runtime and the stored state exchange
// field by field. Each list orders and matches its records by the id alone.

// An id with a flag byte (the evidence icons of a game state).
struct IdFlagRecord {
    int32_t fId = 0;
    uint8_t fFlag = 0;
};

// A signed id, a time in milliseconds and a flag byte (the assets playing, the
// running script timers).
struct IdTimeRecord {
    int32_t fId = 0;
    uint32_t fTime = 0;
    uint8_t fFlag = 0;
};

// An unsigned id, a value and a flag byte.
struct IdValueRecord {
    uint32_t fId = 0;
    uint32_t fValue = 0;
    uint8_t fFlag = 0;
};

class IdFlagRecordList : public List<IdFlagRecord> {
public:
    IdFlagRecordList() = default;
    ~IdFlagRecordList() override = default;

    bool ElementsEqual(const IdFlagRecord* a, const IdFlagRecord* b) const override
    {
        return a->fId == b->fId;
    }
    bool ElementGreater(const IdFlagRecord* a, const IdFlagRecord* b) const override
    {
        return a->fId > b->fId;
    }
};

class IdTimeRecordList : public List<IdTimeRecord> {
public:
    IdTimeRecordList() = default;
    ~IdTimeRecordList() override = default;

    bool ElementsEqual(const IdTimeRecord* a, const IdTimeRecord* b) const override
    {
        return a->fId == b->fId;
    }
    bool ElementGreater(const IdTimeRecord* a, const IdTimeRecord* b) const override
    {
        return a->fId > b->fId;
    }
};

class IdValueRecordList : public List<IdValueRecord> {
public:
    IdValueRecordList() = default;
    ~IdValueRecordList() override = default;

    bool ElementsEqual(const IdValueRecord* a, const IdValueRecord* b) const override
    {
        return a->fId == b->fId;
    }
    bool ElementGreater(const IdValueRecord* a, const IdValueRecord* b) const override
    {
        return a->fId > b->fId;
    }
};
