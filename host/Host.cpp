#include "host/Host.h"


#include <cstdlib>
#include <system_error>

#include "host/FileSettingsStore.h"
#include "host/MountedFileSystem.h"

namespace kestro::host {

namespace {

std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path(ec);
    return exe.parent_path();
}

std::filesystem::path XdgFolder(const char* variable, const char* fallbackUnderHome) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return std::filesystem::path(value) / "kestro";
    const char* home = std::getenv("HOME");
    std::filesystem::path base = home != nullptr && home[0] != '\0' ? home : "/tmp";
    return base / fallbackUnderHome / "kestro";
}

}  // namespace

HostPaths HostPaths::Defaults() {
    HostPaths paths;
    paths.installFolder = ExecutableFolder();
    paths.userDataFolder = XdgFolder("XDG_DATA_HOME", ".local/share");
    paths.settingsFile = FileSettingsStore::DefaultPath();
    return paths;
}

bool MountHostFolders(MountedFileSystem& files, const HostPaths& paths, std::string* error) {
    auto fail = [&](const std::string& text) {
        if (error != nullptr) *error = text;
        return false;
    };
    if (!files.Mount(DriveInfo{kInstallDrive, DriveType::Fixed, "KESTRO", paths.installFolder})) {
        return fail("cannot use the install folder " + paths.installFolder.string());
    }
    char letter = kFirstDiscDrive;
    for (const DiscFolder& disc : paths.discs) {
        if (letter >= kUserDataDrive) return fail("too many game discs");
        if (!files.Mount(DriveInfo{letter, DriveType::CdRom, disc.volumeLabel, disc.folder})) {
            return fail("cannot use the disc folder " + disc.folder.string());
        }
        ++letter;
    }
    if (!paths.userDataFolder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(paths.userDataFolder, ec);
        if (!files.Mount(DriveInfo{kUserDataDrive, DriveType::Fixed, "USERDATA", paths.userDataFolder})) {
            return fail("cannot use the data folder " + paths.userDataFolder.string());
        }
    }
    return true;
}

}  // namespace kestro::host
