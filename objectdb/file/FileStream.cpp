/*
 * Joins the typed stream to a file through fPager, and turns the pager's errors into failures that
 * carry a Windows error code and a message. Open takes the path from the location and sets both
 * lengths from the file. After that, transfers go through the pager's buffers at fMark; Flush,
 * CommitFile and Close first push those buffers out, while RollbackFile drops them. Creator and
 * type come from the open database behind the location when there is one, and from the stream's
 * own fields otherwise.
 */
#include "objectdb/file/FileStream.h"

#include <algorithm>

#include "core/CoreEnvironment.h"
#include "objectdb/base/FailureFrame.h"

using kestro::host::FileError;
using kestro::host::FileMode;

namespace {

// Null means that the files of the core environment are used. The pointer is borrowed, so the file
// system must stay alive while it is set.
kestro::host::FileSystem* gDatabaseFiles = nullptr;

// Windows error codes the file failures report where the host names no error.
constexpr int32_t kErrorInvalidHandle = 6;
constexpr int32_t kErrorSharingViolation = 32;
constexpr int32_t kErrorHandleEof = 38;
constexpr int32_t kErrorDiskFull = 112;
constexpr int32_t kErrorFileTooLarge = 223;
constexpr int32_t kErrorIoDevice = 1117;

}  // namespace

kestro::host::FileSystem& DatabaseFileSystem() {
    return gDatabaseFiles != nullptr ? *gDatabaseFiles : GetCoreEnvironment().Files();
}

kestro::host::FileSystem* SetDatabaseFileSystem(kestro::host::FileSystem* files) {
    kestro::host::FileSystem* previous = gDatabaseFiles;
    gDatabaseFiles = files;
    return previous;
}

int32_t WindowsErrorCode(FileError error) {
    switch (error) {
        case FileError::None: return 0;
        case FileError::NotFound: return 2;        // ERROR_FILE_NOT_FOUND
        case FileError::NotADirectory: return 3;   // ERROR_PATH_NOT_FOUND
        case FileError::AccessDenied: return 5;    // ERROR_ACCESS_DENIED
        case FileError::IsADirectory: return 5;
        case FileError::Exists: return 80;         // ERROR_FILE_EXISTS
        case FileError::NoSpace: return kErrorDiskFull;
        case FileError::Refused: return 123;       // ERROR_INVALID_NAME
        case FileError::IoError: return kErrorIoDevice;
        case FileError::InUse: return kErrorSharingViolation;
    }
    // Reached only by a value outside the cases above; it is reported as a device error.
    return kErrorIoDevice;
}

CNeoFileStream::CNeoFileStream(StreamDatabase* database) : CNeoContainerStream(database) {
    // The pager works on this stream's own mark through the pointer, so typed reads and writes and
    // the pager share one position.
    fPager.Serve(&fMark, this);
}

CNeoFileStream::~CNeoFileStream() {
    // Close flushes and can fail, and a failure must not leave a destructor. Whatever a failed
    // Close left in the buffers is dropped below, before the pager is closed.
    if (IsOpen()) CNeoFailure::Try([&] { Close(); });
    fPager.DiscardBuffers();
    fPager.Close();
}

void CNeoFileStream::FailFile(FileError error, int32_t fallback, const char* message) {
    // The fallback counts only when the pager names no error of its own.
    CNeoFailure::FailWithMessage(error != FileError::None ? WindowsErrorCode(error) : fallback, message);
}

uint32_t CNeoFileStream::GetFileCreator() {
    StreamDatabase* database = GetLocationDatabase();
    return database != nullptr ? database->GetFileCreator() : fCreator;
}

uint32_t CNeoFileStream::GetFileType() {
    StreamDatabase* database = GetLocationDatabase();
    return database != nullptr ? database->GetFileType() : fType;
}

void CNeoFileStream::SetFileCreator(uint32_t code) {
    if (StreamDatabase* database = GetLocationDatabase(); database != nullptr) database->SetFileCreator(code);
}

void CNeoFileStream::SetFileType(uint32_t code) {
    if (fLocation != nullptr) {
        fLocation->SetType(code);
        if (StreamDatabase* database = GetLocationDatabase(); database != nullptr) database->SetFileType(code);
        return;
    }
    StreamLocation* location = StreamLocation::NewFileLocation(code);
    if (location == nullptr) return;
    SetLocation(location);
    // SetLocation keeps a copy of its own, so the reference that came with the new location is
    // given up here.
    location->ReleaseLocation();
}

void CNeoFileStream::SetLength(uint32_t length, bool physically) {
    fLength = length;
    if (!physically) return;
    if (!fPager.IsOpen()) FailFile(FileError::None, kErrorInvalidHandle, kMarkFailed);
    if (!fPager.SetLength(length)) FailFile(fPager.LastError(), kErrorIoDevice, kSetLengthFailed);
    // Set only after the pager has changed the file, so a failure leaves the old physical length
    // standing.
    fPhysicalLength = length;
}

// Loads the window for a record and watches whether records are visited in rising order, close
// together. A step forward of at most kWalkReach raises both counters, and any other jump sets
// them to 0. If 1000 follows a far jump and 1200 and 1400 lie within reach, fCloseRecords goes 0,
// 1, 2, and the third record loads a full window instead of just its own length.
void CNeoFileStream::Prefetch(uint32_t mark, uint32_t count) {
    if (count == 0) {
        fPager.Prefetch(mark, 0, fPhysicalLength);
        return;
    }
    // Asking for the same record again is no step and leaves the counters as they are.
    if (mark != fLastRecord) {
        const bool close = mark > fLastRecord && mark - fLastRecord <= kWalkReach;
        // Capped at the value the test below needs, so a long walk can't overflow the counter.
        fCloseRecords = close ? std::min(fCloseRecords + 1, 2u) : 0;
        fCloseRun = close ? std::min(fCloseRun + 1, kReadAheadRun) : 0;
        fLastRecord = mark;
        fPager.ReadAhead(fCloseRun >= kReadAheadRun ? Pager::kReadAheadBlocks : 1);
    }
    // Loading the window anew would cut it down to the record or move its end.
    fPager.SetMark(mark);
    const IoBuffer* window = fPager.ReadWindow();
    // The position is tested first because the subtraction must not go below zero. A window with
    // count bytes left is kept as it is.
    if (window != nullptr && window->fPosition < IoBuffer::kSize && IoBuffer::kSize - window->fPosition >= count) return;
    fPager.Prefetch(mark, fCloseRecords >= 2 ? 0 : count, fPhysicalLength);
}

void CNeoFileStream::Close() {
    if (!IsOpen()) return;
    // Comes before the pager is closed, since buffered writes still need the open file.
    Flush(false);
    const FileError error = fPager.Close();
    if (error != FileError::None) FailFile(error, kErrorIoDevice, kCloseFailed);
}

void CNeoFileStream::Create() {
    if (fLocation != nullptr) fLocation->Create(fCreator);
}

// Without toDisk the buffers are only handed on; the pager's Sync is left out.
void CNeoFileStream::Flush(bool toDisk) {
    fPager.FlushBuffers();
    if (!toDisk) return;
    if (!fPager.IsOpen()) {
        FailFile(FileError::None, kErrorInvalidHandle, kFlushFailed);
    } else if (!fPager.Sync()) {
        FailFile(fPager.LastError(), kErrorIoDevice, kFlushFailed);
    }
}

void CNeoFileStream::CommitFile() {
    // The order matters: buffered bytes go to the pager first, then the writes it holds back, and
    // only then the commit that is to cover them both.
    fPager.FlushBuffers();
    // Held writes that fail are write failures, as they would have been unheld.
    if (fPager.IsOpen() && !fPager.WriteHeld()) TransferFailed(true);
    if (!fPager.IsOpen()) {
        FailFile(FileError::None, kErrorInvalidHandle, kCommitFailed);
    } else if (!fPager.Commit()) {
        FailFile(fPager.LastError(), kErrorIoDevice, kCommitFailed);
    }
}

void CNeoFileStream::RollbackFile() {
    // Dropped before the rollback, or changes that are being undone could still be written
    // afterwards.
    DiscardBuffers();
    if (fPager.IsOpen() && !fPager.Rollback()) FailFile(fPager.LastError(), kErrorIoDevice, kRollbackFailed);
    // Undoing changes can alter the file's length, so it is read again.
    if (fPager.IsOpen()) fPhysicalLength = static_cast<uint32_t>(fPager.Length());
}

void CNeoFileStream::AttachFile(std::unique_ptr<kestro::host::File> file) {
    // Ownership of the file passes to the pager.
    fPager.Attach(std::move(file));
    fLength = static_cast<uint32_t>(fPager.Length());
    fPhysicalLength = fLength;
}

void CNeoFileStream::Open(uint32_t access) {
    // The stream counts as read-only unless write access is asked for, and the pager is opened to
    // match.
    fReadOnly = (access & kGenericWrite) == 0 ? 1 : 0;
    const std::string path = fLocation != nullptr ? fLocation->GetPath() : std::string();
    const FileError error = fPager.Open(DatabaseFileSystem(), path, fReadOnly == 0);
    if (error != FileError::None) FailFile(error, 2, fPager.RecoveryFailed() ? kRecoveryFailed : kOpenFailed);
    const uint64_t length = fPager.Length();
    if (length > UINT32_MAX) {
        // Marks are 32-bit: such a file can't be a database of this format.
        FailFile(FileError::None, kErrorFileTooLarge, kLengthFailed);
    }
    fLength = static_cast<uint32_t>(length);
    fPhysicalLength = fLength;
}

uint32_t CNeoFileStream::GetFileLength() {
    if (!fPager.IsOpen()) return 256;
    const uint64_t length = fPager.Length();
    // Checked before narrowing: a length of 4294967296 would otherwise come out as 0.
    if (length > UINT32_MAX) FailFile(FileError::None, kErrorFileTooLarge, kLengthFailed);
    return static_cast<uint32_t>(length);
}

std::string CNeoFileStream::GetFilePath() { return fLocation != nullptr ? fLocation->GetPath() : std::string(); }

std::string CNeoFileStream::GetLocationName() {
    return fLocation != nullptr ? fLocation->GetName() : std::string();
}

std::string CNeoFileStream::GetLocationPath() {
    return fLocation != nullptr ? fLocation->GetPath() : std::string();
}

void CNeoFileStream::SetFileName(const char* name) {
    // Takes over the maker's reference directly, so nothing is released here, unlike in
    // AttachFileName, where SetLocation makes a copy.
    if (fLocation == nullptr) fLocation = StreamLocation::NewFileLocation(fType);
    if (fLocation != nullptr) fLocation->SetName(name);
}

void CNeoFileStream::AttachFileName(const char* name) {
    if (fLocation == nullptr) {
        StreamLocation* location = StreamLocation::NewFileLocation(fType);
        if (location == nullptr) return;
        SetLocation(location);
        location->ReleaseLocation();
    }
    if (fLocation != nullptr) fLocation->SetName(name);
}

bool CNeoFileStream::LocationExists() { return fLocation != nullptr && fLocation->Exists(); }

void CNeoFileStream::DeleteLocation() {
    if (fLocation != nullptr) fLocation->Delete();
}

// Chooses the code for a failed transfer. When the pager names no error, a write is reported as a
// full disk and a read as reaching the end of the file; a pager that isn't open gives an invalid
// handle for both.
void CNeoFileStream::TransferFailed(bool writing) {
    if (!fPager.IsOpen()) {
        FailFile(FileError::None, kErrorInvalidHandle, writing ? kWriteFailed : kReadFailed);
    } else if (writing) {
        FailFile(fPager.LastError(), kErrorDiskFull, kWriteFailed);
    } else {
        FailFile(fPager.LastError(), kErrorHandleEof, kReadFailed);
    }
}
