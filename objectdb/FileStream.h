#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/FileSystem.h"
#include "objectdb/ContainerStream.h"

// The file system that database files are opened in: the core environment's,
// unless another has been installed (tests install an in-memory one). Returns
// the one installed before; null brings back the environment's.
kestro::host::FileSystem& DatabaseFileSystem();
kestro::host::FileSystem* SetDatabaseFileSystem(kestro::host::FileSystem* files);

// The Windows error code (what GetLastError would answer) that stands for a
// host file error; reported with the file failures.
int32_t WindowsErrorCode(kestro::host::FileError error);

// The stream over one database file, the only stream the database makes. The
// file is the location's Windows path, opened through DatabaseFileSystem().
// Every file failure goes to the failure frames with a Windows error code and
// one of the messages below.
class CNeoFileStream : public CNeoContainerStream {
public:
    static constexpr const char* kOpenFailed = "File open failed!";
    static constexpr const char* kLengthFailed = "Get file length failed!";
    static constexpr const char* kMarkFailed = "Set file mark failed!";
    static constexpr const char* kReadFailed = "File read failed!";
    static constexpr const char* kWriteFailed = "File write failed!";
    static constexpr const char* kSetLengthFailed = "Set file length failed!";
    static constexpr const char* kFlushFailed = "File flush failed!";
    static constexpr const char* kCloseFailed = "File close failed!";

    explicit CNeoFileStream(StreamDatabase* database);
    // An open stream is closed first (its buffered bytes are written); a
    // failure then is dropped, as nothing can take it from a destructor.
    ~CNeoFileStream() override;

    uint32_t GetFileCreator() override;
    uint32_t GetStreamKind() override { return NeoCode("file"); }
    uint32_t GetFileType() override;
    bool IsOpen() override { return fFile != nullptr; }
    void SetFileCreator(uint32_t code) override;
    void SetLength(uint32_t length, bool physically) override;
    void SetFileType(uint32_t code) override;
    void Close() override;
    void Create() override;
    void Flush(bool toDisk) override;
    // Opens the location's file for the Win32 access mask; read-only without
    // kGenericWrite. The logical and physical lengths become the file's.
    void Open(uint32_t access) override;

    // 256 when the file is not open.
    uint32_t GetFileLength() override;
    std::string GetFilePath() override;
    std::string GetLocationName() override;
    std::string GetLocationPath() override;
    void SetFileName(const char* name) override;
    void AttachFileName(const char* name) override;
    bool LocationExists() override;
    void DeleteLocation() override;
    void ReadRaw(void* buffer, uint32_t count) override;
    void WriteRaw(const void* buffer, uint32_t count) override;

    kestro::host::File* GetFile() const { return fFile.get(); }

    std::unique_ptr<kestro::host::File> fFile;

private:
    void FailFile(kestro::host::FileError error, int32_t fallback, const char* message);
};
