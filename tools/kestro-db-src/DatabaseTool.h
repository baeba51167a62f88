#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/MountedFileSystem.h"
#include "objectdb/lists/DatabaseClasses.h"

class CNeoObjectStore;

// What every program that works on database files outside the game needs: the
// stored classes of the object database registered, an application object for
// the format descriptors, and host files reachable through the database's file
// system.


// A host folder mounted as drive C: and installed as the database file system
// while the object lives; the earlier file system comes back afterwards.
class HostDatabaseFolder {
public:
    explicit HostDatabaseFolder(const std::filesystem::path& folder);
    ~HostDatabaseFolder();
    HostDatabaseFolder(const HostDatabaseFolder&) = delete;
    HostDatabaseFolder& operator=(const HostDatabaseFolder&) = delete;

    bool Mounted() const { return fMounted; }
    // The Windows path under which a file of the folder is opened.
    static std::string WindowsPath(const std::string& name) { return "C:\\" + name; }

private:
    kestro::host::MountedFileSystem fFiles;
    kestro::host::FileSystem* fPrevious = nullptr;
    bool fMounted = false;
};

// A host file's folder and its name as the database file system sees it.
struct HostFileName {
    std::filesystem::path fFolder;
    std::string fName;
};
HostFileName SplitHostPath(const std::filesystem::path& path);

// Opens the database file at a host path (created first when create is set,
// opened for writing then, else for reading) and runs body on it inside a
// failure frame; the store is closed afterwards without a commit. openCode
// receives the open's answer, and body runs only when it is 0. Answers the
// failure code, 0 when all went through; a folder that can't be reached
// answers 28787 with message set.
int32_t WithHostDatabase(const std::filesystem::path& path, bool create, int16_t& openCode, std::string& message,
                         const std::function<void(CNeoObjectStore&)>& body);

// Opens a database made of bytes, in memory, for reading, and runs body on it
// inside a failure frame, as WithHostDatabase does.
int32_t WithDatabaseBytes(std::vector<uint8_t> bytes, int16_t& openCode,
                          const std::function<void(CNeoObjectStore&)>& body);

// A failure code of the object database in words ("bad data", "out of
// memory"); for the last failure's bad data, where it was found when the build
// keeps that.
std::string DescribeFailure(int32_t code);
