// The database file header, and the conversion of a file stored in another
// layout when it is opened for writing.

#include <memory>
#include <new>

#include "core/SavedValue.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/classes/ClassIndex.h"
#include "objectdb/indexes/FreeList.h"
#include "objectdb/indexes/IndexNode.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/store/ObjectStore.h"

namespace {

// Headers from this version on go past fver with msiz, dbid and the format extension. ReadHeader
// and WriteHeader test the same bound, so 0x400 ends at fver while 0x500 and 0x501 carry the rest.
constexpr uint32_t kExtendedLayout = 0x500;
constexpr uint32_t kMarkSizeInFiles = 4;
constexpr int32_t kConversionStarts = 256;
constexpr int32_t kConversionEnds = 257;

// The record layouts this storage layer knows, one per format version.
struct KnownLayout {
    uint32_t fFormatVersion;
    bool fPartKeyStored;
    bool fPartElementStored;
    uint16_t fSlotsPerClassEntry;
};

// ReadHeader refuses a version without a row here, so a new format needs its row before such a
// file can be opened. 0x301 differs from 0x300 just in the stored part element; 0x400 adds the
// stored part key and goes from 4 to 6 slots.
constexpr KnownLayout kKnownLayouts[] = {
    {0x200, false, false, 4}, {0x300, false, false, 4}, {0x301, false, true, 4},
    {0x400, true, true, 6},   {0x500, true, true, 6},   {0x501, true, true, 6},
};

const KnownLayout* FindKnownLayout(uint32_t formatVersion) {
    for (const KnownLayout& layout : kKnownLayouts) {
        if (layout.fFormatVersion == formatVersion) return &layout;
    }
    return nullptr;
}

// A descriptor of its own for one file: the known layout of its format with
// its versions. The shared descriptors of the application are never changed
// by what a file's header says.
std::unique_ptr<CNeoFormat> MakeFileFormat(const KnownLayout& layout, uint32_t dataVersion) {
    return std::unique_ptr<CNeoFormat>(new CNeoFormat(dataVersion, layout.fFormatVersion, true, true,
                                                      layout.fPartKeyStored, layout.fPartElementStored, 16,
                                                      layout.fSlotsPerClassEntry, 4, 4, 4));
}

// Whether what a header extension said is the layout its format describes.
bool MatchesLayout(const CNeoFormat& read, const KnownLayout& layout) {
    return read.fHeaderLength == static_cast<int32_t>(CNeoObjectStore::kHeaderLength) && read.fVersionsStored &&
           read.fPartClassStored && read.fPartKeyStored == layout.fPartKeyStored &&
           read.fPartElementStored == layout.fPartElementStored && read.fClassEntriesPerNode == 16 &&
           read.fSlotsPerClassEntry == layout.fSlotsPerClassEntry && read.fIDSize == 4 && read.fTagSize == 4;
}

}  // namespace

void CNeoObjectStore::ReadHeader(bool create) {
    CNeoContainerStream* stream = fStream;
    // Three cases: a stream at least a header long is read, a shorter or unopened one is set up as
    // an empty database if create is set, and the rest, a null stream included, is bad data.
    if (stream != nullptr && stream->IsOpen() && stream->GetLength() >= kHeaderLength) {
        // Read into locals: a header that fails half-way changes nothing.
        stream->SetMark(0);
        // WriteHeader puts out the same fields in the same order, so a change to this sequence has
        // to be made there too.
        const uint32_t dataVersion = stream->ReadULong(NeoCode("dver"));
        const uint32_t freeListRoot = stream->ReadULong(NeoCode("free"));
        const uint32_t classIndexRoot = stream->ReadULong(NeoCode("clas"));
        const int32_t classCount = stream->ReadLong(NeoCode("ccnt"));
        const int32_t nextID = stream->ReadInteger(NeoCode("next"));
        uint32_t formatVersion = stream->ReadULong(NeoCode("fver"));
        // A version whose upper half is 0x0301 is taken as 0x301 whatever its lower half:
        // 0x03010002 >> 16 gives 0x0301. A plain 0x301 shifts to 0 and passes through unchanged.
        if ((formatVersion >> 16) == 0x0301) formatVersion = 0x301;

        const KnownLayout* layout = FindKnownLayout(formatVersion);
        if (layout == nullptr) CNeoFailure::Fail(CNeoFailure::kNoFormat);
        std::unique_ptr<CNeoFormat> format = MakeFileFormat(*layout, dataVersion);
        uint32_t databaseID = fDatabaseID;
        if (formatVersion >= kExtendedLayout) {
            const uint16_t markSize = stream->ReadUShort(NeoCode("msiz"));
            if (markSize > kMarkSizeInFiles) {
                if (stream->GetLength() == 0xFFFFFFFF) CNeoFailure::FailBadData();
                // Wider marks put two more words ahead of dbid. They are read just to move the
                // stream past them; a file with a mark size of 8 still ends in kNoFormat below.
                stream->ReadULong(kNeoNullTag);
                stream->ReadULong(kNeoNullTag);
            }
            databaseID = static_cast<uint32_t>(stream->ReadInteger(NeoCode("dbid")));
            format->ReadExtension(stream);
            if (static_cast<int32_t>(stream->GetMark()) > format->fHeaderLength) {
                CNeoFailure::FailBadData();
            }
            // Every record of a file with wider marks or another layout would
            // be misread: such a file is refused, not guessed at.
            if (markSize != kMarkSizeInFiles || !MatchesLayout(*format, *layout)) {
                CNeoFailure::Fail(CNeoFailure::kNoFormat);
            }
        }
        fDataVersion = dataVersion;
        fFreeListRootMark = freeListRoot;
        fClassIndexRootMark = classIndexRoot;
        fClassCount = classCount;
        fNextID = nextID;
        fFormatVersion = formatVersion;
        fDatabaseID = databaseID;
        // The move assignment below destroys the old format. The stream's write pointer to it is
        // cleared and its read pointer moved to the new one first, so neither is left dangling.
        // The pointer from get stays valid, as the move hands over the same object.
        if (stream->GetWriteFormat() == fFileFormat.get()) stream->SetWriteFormat(nullptr);
        stream->SetReadFormat(format.get());
        fFileFormat = std::move(format);
    } else if (create && stream != nullptr) {
        const uint32_t dataVersion =
            TheNeoApp != nullptr ? TheNeoApp->CurrentDataVersion(this) : fCurrentDataVersion;
        if (stream->GetReadFormat() == nullptr) {
            CNeoFormat* made =
                TheNeoApp != nullptr ? TheNeoApp->MakeFormat(stream, false, fFormatVersion, dataVersion) : nullptr;
            if (made == nullptr) CNeoFailure::Fail(CNeoFailure::kNoFormat);
            stream->SetReadFormat(made);
        }
        fDataVersion = dataVersion;
        fCurrentDataVersion = dataVersion;
        // Mark 0 stands for an index without a stored root, which Apply and RemoveTemporaryObjects
        // test for. IDs start at 1 because AddObject takes 0 as no ID given.
        fFreeListRootMark = 0;
        fClassIndexRootMark = 0;
        fClassCount = 0;
        fNextID = 1;
        SetLength(stream->GetReadFormat()->fHeaderLength);
    } else {
        CNeoFailure::FailBadData();
    }
    // Roots loaded under the previous header do not belong to the marks just set.
    fFreeListRoot = nullptr;
    fClassIndexRoot = nullptr;
    fHeaderChanged = 0;
}

void CNeoObjectStore::KeepNewerFileLayout() {
    if (fStream == nullptr || fFileFormat == nullptr || fStream->GetReadFormat() != fFileFormat.get()) return;
    const CNeoFormat* write = fStream->GetWriteFormat();
    // With a file at 0x501 and a write format at 0x400, writing goes on in 0x501. A missing write
    // format, or one at least as new as the file's, is left alone.
    if (write != nullptr && write->fFormatVersion < fFileFormat->fFormatVersion) {
        fStream->SetWriteFormat(fFileFormat.get());
    }
}

void CNeoObjectStore::WriteHeader() {
    if (fHeaderChanged == 0) return;
    CNeoContainerStream* stream = fStream;
    if (stream == nullptr) return;
    // The stream's own write format goes before the store's. Both dver and fver are taken from the
    // format chosen here, not from fDataVersion and fFormatVersion, so the header names the layout
    // the records are written in.
    const CNeoFormat* format = stream->GetWriteFormat() != nullptr ? stream->GetWriteFormat() : GetWriteFormat();
    if (format == nullptr) CNeoFailure::Fail(CNeoFailure::kNoFormat);
    stream->SetMark(0);
    stream->WriteULong(format->fDataVersion, NeoCode("dver"));
    stream->WriteULong(fFreeListRootMark, NeoCode("free"));
    stream->WriteULong(fClassIndexRootMark, NeoCode("clas"));
    stream->WriteLong(fClassCount, NeoCode("ccnt"));
    stream->WriteInteger(fNextID, NeoCode("next"));
    stream->WriteULong(format->fFormatVersion, NeoCode("fver"));
    if (format->fFormatVersion >= kExtendedLayout) {
        const auto markSize = static_cast<uint16_t>(format->fMarkSize);
        stream->WriteUShort(markSize, NeoCode("msiz"));
        if (markSize > kMarkSizeInFiles) {
            stream->WriteULong(0, kNeoNullTag);
            stream->WriteULong(0, kNeoNullTag);
        }
        stream->WriteInteger(static_cast<int32_t>(fDatabaseID), NeoCode("dbid"));
        format->WriteExtension(stream);
    }
    // Cleared last, so a write that fails on the way leaves the header due for the next call.
    fHeaderChanged = 0;
}

void CNeoObjectStore::ConvertFormat() {
    if (fStream == nullptr || !fStream->IsOpen()) return;
    // fAltStream, when set, is the one tested, so a read-only fStream does not by itself stop a
    // conversion.
    CNeoContainerStream* writer = fAltStream != nullptr ? fAltStream : fStream;
    if (writer->IsReadOnly()) return;
    const CNeoFormat* write = GetWriteFormat();
    if (write == nullptr) CNeoFailure::Fail(CNeoFailure::kNoFormat);
    const CNeoFormat* read = fStream->GetReadFormat() != nullptr ? fStream->GetReadFormat() : write;

    bool noticed = false;
    // Failures are caught here so that the application gets kConversionEnds once it has been sent
    // kConversionStarts; the failure is raised again at the end.
    const int32_t failed = CNeoFailure::Try([&] {
        CurrentDatabaseScope scope(this);
        SavedValue<int16_t> mode(&fMode, 2);
        SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoClass::kClassId);
        bool converted = false;

        // The free list is rewritten for fewer differences than the class index. Going from 0x301
        // to 0x400, the change from 4 to 6 slots per class entry passes here and is picked up by
        // the next test.
        if (read->fVersionsStored != write->fVersionsStored || read->fIDSize != write->fIDSize ||
            read->fTagSize != write->fTagSize || read->fMarkSize != write->fMarkSize ||
            read->fNodeEntries != write->fNodeEntries) {
            NotifyNeoApp(kConversionStarts);
            noticed = true;
            if (CNeoIndexNode* root = FreeListRoot(); root != nullptr) {
                CurrentIndexClass = CNeoFreeList::kClassId;
                if (const uint32_t mark = root->Resize(read, write); mark != 0) fFreeListRootMark = mark;
                converted = true;
            }
        }
        if (read->Compare(write) != CNeoFormat::kSame || read->fVersionsStored != write->fVersionsStored ||
            read->fIDSize != write->fIDSize || read->fClassEntriesPerNode != write->fClassEntriesPerNode ||
            read->fSlotsPerClassEntry != write->fSlotsPerClassEntry || read->fTagSize != write->fTagSize ||
            read->fMarkSize != write->fMarkSize || read->fNodeEntries != write->fNodeEntries) {
            if (!noticed) NotifyNeoApp(kConversionStarts);
            noticed = true;
            if (CNeoIndexNode* root = ClassIndexRoot(false); root != nullptr) {
                CurrentIndexClass = CNeoClass::kClassId;
                if (const uint32_t mark = root->Resize(read, write); mark != 0) fClassIndexRootMark = mark;
                converted = true;
            }
        }
        if (read->CompareObjects(write) != CNeoFormat::kSame) {
            ConvertObjects();
            converted = true;
        }
        if (converted) {
            fHeaderChanged = 1;
            Commit(false);
        }
        // The read format changes after Commit, since records fetched during the conversion are
        // still in the old layout. A failure before this line leaves the read format and
        // fFormatVersion as they were.
        fStream->SetReadFormat(write);
        fFormatVersion = write->fFormatVersion;
    });
    // Taken before the notification, since the application's handler may itself go through failure
    // frames.
    const int16_t code = CNeoFailure::LastCode();
    const char* message = CNeoFailure::LastMessage();
    if (noticed) NotifyNeoApp(kConversionEnds);
    if (failed != 0) CNeoFailure::FailWithMessage(code, message);
}
