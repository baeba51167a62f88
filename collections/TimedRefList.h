#pragma once

// Pairs of a counted reference and a time, kept as two lists side by side: the
// media code fills one from a timed source and walks both lists together.
// (1) Entry k of fRefs and entry k of fTimes belong together as long as only the
//     paired operations change the lists; RemoveAtPosition is the one operation
//     that changes one list alone.
// (2) A position belongs to one list: the ref operations take positions of
//     fRefs, the Time ones positions of fTimes.
// (3) fRefs owns one reference per stored copy; removing or destroying a copy
//     drops it.

#include "collections/MediaInstances.h"
#include "core/Milliseconds.h"
#include "core/RefCounted.h"

#include <cstdint>

class TimedRefList {
public:
    TimedRefList() = default;
    TimedRefList(const TimedRefList&) = delete;
    TimedRefList& operator=(const TimedRefList&) = delete;
    // The members go in reverse order: the times, then the references.
    virtual ~TimedRefList() = default;

    // Paired operations, references first; each answers the time list's result.
    bool AddHead(const CountedRef& ref, const Milliseconds& time)
    {
        fRefs.AddHead(ref);
        return fTimes.AddHead(time);
    }
    bool AddTail(const CountedRef& ref, const Milliseconds& time)
    {
        fRefs.AddTail(ref);
        return fTimes.AddTail(time);
    }
    bool InsertAt(int32_t index, const CountedRef& ref, const Milliseconds& time)
    {
        fRefs.InsertAt(index, ref);
        return fTimes.InsertAt(index, time);
    }
    bool RemoveAll()
    {
        fRefs.RemoveAll();
        return fTimes.RemoveAll();
    }

    // The number of references: the number of pairs while (1) holds.
    uint32_t Count() const { return fRefs.Count(); }

    Position EndPosition() const { return fRefs.EndPosition(); }
    Position FirstPosition() const { return fRefs.FirstPosition(); }
    Position LastPosition() const { return fRefs.LastPosition(); }
    Position CurrentPosition() const { return fRefs.CurrentPosition(); }
    Position NextPosition(Position p) const { return fRefs.NextPosition(p); }
    Position TimeFirstPosition() const { return fTimes.FirstPosition(); }
    Position TimeLastPosition() const { return fTimes.LastPosition(); }
    Position TimeCurrentPosition() const { return fTimes.CurrentPosition(); }
    Position TimeNextPosition(Position p) const { return fTimes.NextPosition(p); }

    // Copies the reference at a position of fRefs into out; an end position
    // gives a null reference.
    CountedRef& RefAt(CountedRef& out, Position p)
    {
        const CountedRef* stored = fRefs.ValueAtPosition(p);
        out.Assign(stored != nullptr ? *stored : CountedRef());
        return out;
    }
    // The time at a position of fTimes; 0 at an end position.
    Milliseconds& TimeAt(Milliseconds& out, Position p)
    {
        const Milliseconds* stored = fTimes.ValueAtPosition(p);
        out.Assign(stored != nullptr ? *stored : Milliseconds());
        return out;
    }

    // Removes the entry of fRefs alone, dropping its reference (see (1)); answers
    // the position that followed it.
    Position RemoveAtPosition(Position p) { return fRefs.RemoveAtPosition(p); }
    // Nothing at an end position.
    void SetTimeAt(Position p, const Milliseconds& time)
    {
        if (Milliseconds* stored = fTimes.RefAtPosition(p)) stored->Assign(time);
    }

private:
    CountedRefList fRefs;
    TimeList fTimes;
};
