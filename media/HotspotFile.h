#pragma once

// Hotspot files: the clickable rectangles of one movie, each alive during one
// stretch of movie time. The file lies beside the movie, with the extension
// ".HOT". All numbers little-endian, the fields back to back:
//
//   offset      size  field
//   0           4     magic "HSPT"
//   4           4     record count N, unsigned
//   8           20 N  the records; within each:
//     +0        4       hotspot id, signed
//     +4        2       left edge, unsigned
//     +6        2       top edge, unsigned
//     +8        2       right edge, unsigned
//     +10       2       bottom edge, unsigned
//     +12       4       start time, ms from the movie's start, unsigned
//     +16       4       end time, ms from the movie's start, unsigned
//   8 + 20 N    ...   ignored
//
// (1) The reader never takes more records than the file holds: the count is
//     trusted only up to the whole records present after the header, and a file
//     shorter than the header holds none.
// (2) The writer does not truncate: a shorter list leaves old bytes behind its
//     last record, which its count makes unreachable.
// (3) The file's order is kept: the reader appends, it never sorts.

#include <cstdint>

#include "collections/List.h"
#include "core/Milliseconds.h"
#include "core/Path.h"
#include "core/Rect.h"
#include "core/String.h"
#include "platform/FileAccess.h"

// One hotspot: an id, a rectangle kept in 16-bit edges and its stretch of time.
class HotspotRecord {
public:
    static constexpr uint32_t kStoredSize = 20;

    HotspotRecord() = default;
    HotspotRecord(int32_t id, const Rect& rect, const Milliseconds& start, const Milliseconds& end);

    int32_t Id() const { return fId; }
    void SetId(int32_t id) { fId = id; }
    // Each edge keeps its low 16 bits.
    void SetRect(const Rect& rect);
    void SetTimes(const Milliseconds& start, const Milliseconds& end);
    void SetStart(const Milliseconds& start) { fStart = start; }
    void SetEnd(const Milliseconds& end) { fEnd = end; }
    void Clear() { *this = HotspotRecord(); }

    // The edges widened without sign: 0..65535.
    Rect ToRect() const;
    Milliseconds Start() const { return fStart; }
    Milliseconds End() const { return fEnd; }
    bool IsEmpty() const { return *this == HotspotRecord(); }

    // Earlier start, or the same start and an earlier end; both unsigned.
    bool Precedes(const HotspotRecord& other) const;

    // The stored 20 bytes, and back.
    void ToBytes(uint8_t* out) const;
    static HotspotRecord FromBytes(const uint8_t* bytes);

    friend bool operator==(const HotspotRecord& a, const HotspotRecord& b) {
        return a.fId == b.fId && a.fLeft == b.fLeft && a.fTop == b.fTop && a.fRight == b.fRight &&
               a.fBottom == b.fBottom && a.fStart == b.fStart && a.fEnd == b.fEnd;
    }

private:
    int32_t fId = 0;
    uint16_t fLeft = 0;
    uint16_t fTop = 0;
    uint16_t fRight = 0;
    uint16_t fBottom = 0;
    Milliseconds fStart;
    Milliseconds fEnd;
};

// Hotspots held by copy. Add keeps the list in time order; AddTail keeps the
// order of whoever appends (the file reader).
class HotspotList : public List<HotspotRecord> {
public:
    HotspotList() = default;
    ~HotspotList() override { RemoveAll(); }

    // Refuses an empty record. Otherwise inserts it before the first stored
    // record it precedes, so that equal records keep the order they came in;
    // a list found out of order is sorted first.
    bool Add(const HotspotRecord& record) override;

    bool ElementsEqual(const HotspotRecord* a, const HotspotRecord* b) const override { return *a == *b; }
    bool ElementGreater(const HotspotRecord* a, const HotspotRecord* b) const override { return b->Precedes(*a); }
};

class HotspotFile {
public:
    static constexpr uint32_t kHeaderSize = 8;

    HotspotFile() = default;
    virtual ~HotspotFile();
    HotspotFile(const HotspotFile&) = delete;
    HotspotFile& operator=(const HotspotFile&) = delete;

    // The movie's path with its extension replaced by ".HOT".
    static Path PathForMovie(const Path& moviePath);
    bool OpenForMovie(const Path& moviePath, int32_t mode);
    // Closes and empties the list first; the modes are FileAccess's.
    bool OpenPath(const Path& path, int32_t mode);
    void Close();
    bool IsOpen() const { return fFile.IsOpen(); }

    bool Read() { return ReadHotspotFile(fFile, fHotspots); }
    bool Write() { return WriteHotspotFile(fHotspots, fFile); }
    HotspotList* HotspotsIfOpen() { return IsOpen() ? &fHotspots : nullptr; }
    static SafeString TypeName();

    // Appends the file's records to the list, in file order. False for a closed
    // file or one not starting with the magic; the list is then untouched.
    static bool ReadHotspotFile(FileAccess& file, HotspotList& list);
    // Writes the list from offset 0. False for a closed file or when any byte
    // could not be written.
    static bool WriteHotspotFile(HotspotList& list, FileAccess& file);

private:
    FileAccess fFile;
    HotspotList fHotspots;
};
