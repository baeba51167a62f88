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

bool HostPaths::TakeOption(const std::vector<std::string>& args, size_t& at, std::string* error) {
    auto fail = [&](const std::string& text) {
        if (error != nullptr) *error = text;
        return false;
    };
    const std::string& option = args[at];
    if (option != "--install" && option != "--disc") return fail("unknown option " + option);
    if (at + 1 >= args.size() || args[at + 1].empty()) return fail(option + " needs a folder");
    const std::string& value = args[at + 1];
    at += 2;
    if (option == "--install") {
        installFolder = value;
        return true;
    }
    DiscFolder disc;
    const size_t equals = value.find('=');
    // A '/' before the '=' makes it part of the folder's name, not a label.
    if (equals != std::string::npos && value.find('/') > equals) {
        disc.volumeLabel = value.substr(0, equals);
        disc.folder = value.substr(equals + 1);
        if (disc.volumeLabel.empty() || disc.folder.empty()) return fail("--disc " + value + ": a label and a folder");
    } else {
        disc.folder = value;
        const std::filesystem::path normal = std::filesystem::path(value).lexically_normal();
        disc.volumeLabel = (normal.has_filename() ? normal : normal.parent_path()).filename().string();
        if (disc.volumeLabel.empty() || disc.volumeLabel == "." || disc.volumeLabel == "..") {
            return fail("--disc " + value + ": give the disc's label as LABEL=FOLDER");
        }
    }
    discs.push_back(disc);
    return true;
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
