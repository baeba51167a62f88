#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/FileSystem.h"
#include "objectdb/file/ContainerStream.h"
#include "objectdb/file/Pager.h"

// The file system that database files are opened in: the core environment's,
// unless another has been installed (tests install an in-memory one). Returns
// the one installed before; null brings back the environment's.
kestro::host::FileSystem& DatabaseFileSystem();
kestro::host::FileSystem* SetDatabaseFileSystem(kestro::host::FileSystem* files);

// The Windows error code (what GetLastError would answer) that stands for a
// host file error; reported with the file failures.
int32_t WindowsErrorCode(kestro::host::FileError error);

// The stream over one database file, the only stream the database makes. The
// file is the location's Windows path, opened through DatabaseFileSystem(),
// and every byte of it passes through the stream's pager (Pager.h), which
// holds the read window and the write buffer at the stream's mark and makes
// the changes between two commits all-or-nothing. Every file failure
// goes to the failure frames with a Windows error code and one of the
// messages below.
class CNeoFileStream : public CNeoContainerStream, private Pager::Failures {
public:
    static constexpr const char* kOpenFailed = "File open failed!";
    static constexpr const char* kLengthFailed = "Get file length failed!";
    static constexpr const char* kMarkFailed = "Set file mark failed!";
    static constexpr const char* kReadFailed = "File read failed!";
    static constexpr const char* kWriteFailed = "File write failed!";
    static constexpr const char* kSetLengthFailed = "Set file length failed!";
    static constexpr const char* kFlushFailed = "File flush failed!";
    static constexpr const char* kCloseFailed = "File close failed!";
    static constexpr const char* kCommitFailed = "File commit failed!";
    static constexpr const char* kRollbackFailed = "File rollback failed!";
    // A journal left behind could not be rolled back (for a read-only open:
    // one lies beside the file, and a reader never rolls back).
    static constexpr const char* kRecoveryFailed = "File recovery failed!";

    explicit CNeoFileStream(StreamDatabase* database);
    // An open stream is closed first (its buffered bytes are written); a
    // failure then is dropped, as nothing can take it from a destructor.
    ~CNeoFileStream() override;

    uint32_t GetFileCreator() override;
    uint32_t GetStreamKind() override { return NeoCode("file"); }
    uint32_t GetFileType() override;
    bool IsOpen() override { return fPager.IsOpen(); }
    void SetFileCreator(uint32_t code) override;
    void SetLength(uint32_t length, bool physically) override;
    void SetFileType(uint32_t code) override;
    // Writes the buffered bytes and commits what the pager holds.
    void Close() override;
    void Create() override;
    // With toDisk the pager writes its pages out and syncs the file; nothing
    // is committed.
    void Flush(bool toDisk) override;
    // Opens the location's file for the Win32 access mask; read-only without
    // kGenericWrite. A journal left behind is rolled back first, or refuses a
    // read-only open (Pager.h (5)). The logical and physical lengths become
    // the file's.
    void Open(uint32_t access) override;
    // Writes the buffered bytes and makes every change since the last commit
    // part of the file, all at once; a failure leaves the file as the last
    // commit left it.
    void CommitFile();
    // Drops the buffered bytes and every change since the last commit.
    void RollbackFile();
    // Until CommitFile or RollbackFile, what is written reaches the file in
    // file order, in few large writes (Pager::OrderWrites).
    void OrderWrites() { fPager.OrderWrites(); }
    // Works on a file that no path names: without a journal, changes go
    // straight to it. For streams over memory files in tests.
    void AttachFile(std::unique_ptr<kestro::host::File> file);
    // Whether a rollback brings back the last commit: a journal keeps it.
    bool RollsBack() const { return fPager.IsOpen() && fPager.Journaled(); }

    // 256 when the file is not open.
    uint32_t GetFileLength() override;
    std::string GetFilePath() override;
    std::string GetLocationName() override;
    std::string GetLocationPath() override;
    void SetFileName(const char* name) override;
    void AttachFileName(const char* name) override;
    bool LocationExists() override;
    void DeleteLocation() override;
    void SetMark(uint32_t mark) override { fPager.SetMark(mark); }
    // With a count, the bytes of one record: the read window serves them when
    // it holds them and is kept for the records after them; else a record
    // read alone is read at its length, and one of a walk over neighbouring
    // records (the third in a row that lies at most kWalkReach bytes after
    // the one before) brings in a whole window.
    // After kReadAheadRun such records in a row the file's blocks are read
    // ahead too (Pager::ReadAhead): a find may meet two or three close
    // records on its way down an index, a walk meets them all along.
    void Prefetch(uint32_t mark, uint32_t count) override;
    void KeepLonger(uint32_t mark) override { fPager.MarkInner(mark); }
    static constexpr uint32_t kWalkReach = 4096;
    static constexpr uint32_t kReadAheadRun = 8;
    void ReadBuffered(void* buffer, uint32_t count) override { fPager.ReadBuffered(buffer, count); }
    void WriteBuffered(const void* buffer, uint32_t count) override { fPager.WriteBuffered(buffer, count); }
    void DiscardBuffers() override { fPager.DiscardBuffers(); }

    Pager fPager;

protected:
    bool IsWriting() const override { return fPager.IsWriting(); }

private:
    void TransferFailed(bool writing) override;
    [[noreturn]] void FailFile(kestro::host::FileError error, int32_t fallback, const char* message);

    // The last record asked for, and how many records in a row (up to 2) lay
    // close after the one before.
    uint32_t fLastRecord = 0;
    uint32_t fCloseRecords = 0;
    // How many records in a row (up to kReadAheadRun) lay close after the one before.
    uint32_t fCloseRun = 0;
};
