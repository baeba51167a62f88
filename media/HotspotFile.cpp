/*
 * Converts hotspots between their fields and the stored 20 bytes, keeps a list of them in time
 * order, and moves whole lists to and from a file in one block. The static read and write
 * functions work on a given file and list; Read and Write pass them the object's own pair.
 * OpenPath and Close empty that list, so records must be read after opening and written before
 * closing.
 */
#include "media/HotspotFile.h"

#include <algorithm>
#include <vector>

#include "core/Bytes.h"

namespace {

constexpr uint8_t kMagic[4] = {'H', 'S', 'P', 'T'};

}  // namespace

HotspotRecord::HotspotRecord(int32_t id, const Rect& rect, const Milliseconds& start, const Milliseconds& end)
    : fId(id), fStart(start), fEnd(end) {
    SetRect(rect);
}

void HotspotRecord::SetRect(const Rect& rect) {
    // The casts wrap without a check: -1 is stored as 65535 and 70000 as 4464, and ToRect gives
    // back those values.
    fLeft = uint16_t(rect.left);
    fTop = uint16_t(rect.top);
    fRight = uint16_t(rect.right);
    fBottom = uint16_t(rect.bottom);
}

void HotspotRecord::SetTimes(const Milliseconds& start, const Milliseconds& end) {
    fStart = start;
    fEnd = end;
}

Rect HotspotRecord::ToRect() const { return Rect(fLeft, fTop, fRight, fBottom); }

bool HotspotRecord::Precedes(const HotspotRecord& other) const {
    // The end decides only between equal starts: 1000 to 2000 precedes 1000 to 3000. Of two
    // records with the same times neither precedes the other, which Add relies on to keep their
    // order.
    if (fStart != other.fStart) return fStart < other.fStart;
    return fEnd < other.fEnd;
}

void HotspotRecord::ToBytes(uint8_t* out) const {
    // Written field by field at fixed offsets, so neither padding nor the machine's byte order
    // reaches the file. FromBytes must use the same offsets.
    WriteLe32(out, uint32_t(fId));
    WriteLe16(out + 4, fLeft);
    WriteLe16(out + 6, fTop);
    WriteLe16(out + 8, fRight);
    WriteLe16(out + 10, fBottom);
    WriteLe32(out + 12, fStart.Value());
    WriteLe32(out + 16, fEnd.Value());
}

HotspotRecord HotspotRecord::FromBytes(const uint8_t* bytes) {
    HotspotRecord record;
    record.fId = int32_t(ReadLe32(bytes));
    record.fLeft = ReadLe16(bytes + 4);
    record.fTop = ReadLe16(bytes + 6);
    record.fRight = ReadLe16(bytes + 8);
    record.fBottom = ReadLe16(bytes + 10);
    record.fStart = Milliseconds(ReadLe32(bytes + 12));
    record.fEnd = Milliseconds(ReadLe32(bytes + 16));
    return record;
}

bool HotspotList::Add(const HotspotRecord& record) {
    if (record.IsEmpty()) return false;
    // A list filled by the reader has the file's order, which may not be by time; the scan below
    // finds the right place only in a sorted list.
    if (!IsSorted(false)) Sort(false);
    for (Position p = FirstPosition(); p != EndPosition(); p = NextPosition(p)) {
        if (record.Precedes(*ValueAtPosition(p))) {
            SetCurrentPosition(p);
            return InsertBeforeCurrent(record);
        }
    }
    return AddTail(record);
}

HotspotFile::~HotspotFile() { Close(); }

Path HotspotFile::PathForMovie(const Path& moviePath) {
    return Path(moviePath.Drive(), moviePath.Directory(), moviePath.Name(), String(".HOT"));
}

bool HotspotFile::OpenForMovie(const Path& moviePath, int32_t mode) { return OpenPath(PathForMovie(moviePath), mode); }

bool HotspotFile::OpenPath(const Path& path, int32_t mode) {
    Close();
    return fFile.Open(path, mode);
}

void HotspotFile::Close() {
    fFile.Close();
    fHotspots.RemoveAll();
}

SafeString HotspotFile::TypeName() { return SafeString("HSPT"); }

bool HotspotFile::ReadHotspotFile(FileAccess& file, HotspotList& list) {
    if (!file.IsOpen()) return false;
    uint8_t header[kHeaderSize] = {};
    uint32_t got = 0;
    file.ReadAt(header, kHeaderSize, 0, &got);
    if (got < sizeof kMagic || !std::equal(kMagic, kMagic + sizeof kMagic, header)) return false;
    // The magic without a whole count is still a hotspot file, just one with no records.
    if (got < kHeaderSize) return true;

    // See (1): the count is a claim, the file's size the fact.
    const uint32_t size = file.Size();
    // A file of 70 bytes has room for (70 - 8) / 20 = 3 whole records, so a count of 1000 is cut
    // to 3 before any memory is taken for it. The size test keeps the unsigned subtraction from
    // wrapping.
    const uint32_t present = size > kHeaderSize ? (size - kHeaderSize) / HotspotRecord::kStoredSize : 0;
    const uint32_t wanted = std::min(ReadLe32(header + 4), present);
    if (wanted == 0) return true;
    std::vector<uint8_t> records(size_t(wanted) * HotspotRecord::kStoredSize);
    got = 0;
    file.ReadAt(records.data(), uint32_t(records.size()), kHeaderSize, &got);
    // After a short read only the records that arrived whole are taken: 50 bytes give 2.
    const uint32_t count = std::min(wanted, got / HotspotRecord::kStoredSize);
    for (uint32_t i = 0; i < count; ++i) {
        list.AddTail(HotspotRecord::FromBytes(&records[size_t(i) * HotspotRecord::kStoredSize]));
    }
    return true;
}

bool HotspotFile::WriteHotspotFile(HotspotList& list, FileAccess& file) {
    if (!file.IsOpen()) return false;
    const uint32_t count = list.Count();
    std::vector<uint8_t> bytes(kHeaderSize + size_t(count) * HotspotRecord::kStoredSize);
    std::copy(kMagic, kMagic + sizeof kMagic, bytes.begin());
    WriteLe32(&bytes[4], count);
    uint32_t written = 0;
    for (Position p = list.FirstPosition(); p != list.EndPosition() && written < count; p = list.NextPosition(p)) {
        list.ValueAtPosition(p)->ToBytes(&bytes[kHeaderSize + size_t(written) * HotspotRecord::kStoredSize]);
        ++written;
    }
    // A walk that ends before Count() records fails here, before the file is touched.
    if (written < count) return false;
    // One write: a failure anywhere is reported, not only one of the magic.
    return file.SeekTo(0) && file.Write(bytes.data(), uint32_t(bytes.size()));
}
