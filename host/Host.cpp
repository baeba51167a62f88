#include "host/Host.h"


#include <cstdlib>
#include <system_error>

#include "host/FileSettingsStore.h"
#include "host/MountedFileSystem.h"

namespace kestro::host {

namespace {

std::filesystem::path ExecutablePath() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe;
}

std::filesystem::path ExecutableFolder() {
    std::filesystem::path exe = ExecutablePath();
    std::error_code ec;
    if (exe.empty()) return std::filesystem::current_path(ec);
    return exe.parent_path();
}

std::filesystem::path XdgFolder(const char* variable, const char* fallbackUnderHome) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return std::filesystem::path(value) / "kestro";
    const char* home = std::getenv("HOME");
    std::filesystem::path base = home != nullptr && home[0] != '\0' ? home : "/tmp";
    return base / fallbackUnderHome / "kestro";
}

// The desktop of the XDG user-dirs convention; empty when there is no home.
std::filesystem::path DesktopFolder() {
    const char* value = std::getenv("XDG_DESKTOP_DIR");
    if (value != nullptr && value[0] == '/') return value;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return {};
    return std::filesystem::path(home) / "Desktop";
}

}  // namespace

std::string ExecutableFileName() { return ExecutablePath().filename().string(); }

HostPaths HostPaths::Defaults() {
    HostPaths paths;
    paths.installFolder = ExecutableFolder();
    paths.userDataFolder = XdgFolder("XDG_DATA_HOME", ".local/share");
    paths.settingsFile = FileSettingsStore::DefaultPath();
    paths.windowsFolder = paths.userDataFolder / "windows";
    paths.desktopFolder = DesktopFolder();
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
        if (letter >= kDesktopDrive) return fail("too many game discs");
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
    if (!paths.windowsFolder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(paths.windowsFolder, ec);
        if (!files.Mount(
                DriveInfo{kWindowsDrive, DriveType::Fixed, "WINDOWS", paths.windowsFolder})) {
            return fail("cannot use the Windows folder " + paths.windowsFolder.string());
        }
        // Looked up through the drive, so that a "system" folder already there is used.
        const std::string system = std::string{kWindowsDrive, ':', '\\'} + kSystemFolderName;
        if (!files.IsDirectory(system) && files.CreateDirectory(system) != FileError::None) {
            return fail("cannot make the system folder in " + paths.windowsFolder.string());
        }
    }
    // The desktop is optional: one that is missing, or cannot be mounted, is left out.
    std::error_code ec;
    if (!paths.desktopFolder.empty() && std::filesystem::is_directory(paths.desktopFolder, ec)) {
        files.Mount(DriveInfo{kDesktopDrive, DriveType::Fixed, "DESKTOP", paths.desktopFolder});
    }
    return true;
}

}  // namespace kestro::host
