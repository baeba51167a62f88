/*
 * Works out which host folders the program uses and turns them into drives. HostPaths::Defaults()
 * builds a set from the executable's location, the environment and the home folder; TakeOptions()
 * changes such a set in place from the command line; MountHostFolders() reads it, makes the
 * program's own folders where they are missing, and mounts each usable one under its letter. An
 * empty path in the set means the folder is unknown, which the optional drives take as a reason to
 * be left out. Failures come back as false with a text for the user, and the error pointer may be
 * null.
 */
#include "host/Host.h"


#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "host/FileSettingsStore.h"
#include "host/MountedFileSystem.h"
#include "host/PathProblems.h"

namespace kestro::host {

namespace {

// An empty result means the link could not be read; ExecutableFolder() tests for that before
// falling back.
std::filesystem::path ExecutablePath() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe;
}

// Empty when there is no home to put it in.
std::filesystem::path XdgFolder(const char* variable, const char* fallbackUnderHome) {
    const char* value = std::getenv(variable);
    // Only an absolute value counts, as the XDG rules ask: /srv/data gives /srv/data/kestro, while
    // "data", an empty value or none falls through to the folder under home.
    if (value != nullptr && value[0] == '/') return std::filesystem::path(value) / "kestro";
    const std::filesystem::path home = HomeFolder();
    if (home.empty()) return {};
    return home / fallbackUnderHome / "kestro";
}

// The desktop of the XDG user-dirs convention; empty when there is no home.
std::filesystem::path DesktopFolder() {
    const char* value = std::getenv("XDG_DESKTOP_DIR");
    // Unlike XdgFolder(), nothing is appended: this is the user's own folder, not one of the
    // program's.
    if (value != nullptr && value[0] == '/') return value;
    const std::filesystem::path home = HomeFolder();
    if (home.empty()) return {};
    return home / "Desktop";
}

bool SameLabel(std::string_view a, std::string_view b) {
    // Folds ASCII letters only, whatever the locale, so other bytes of a label must match exactly.
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return std::ranges::equal(a, b, {}, upper, upper);
}

}  // namespace

std::string ExecutableFileName() { return ExecutablePath().filename().string(); }

std::filesystem::path ExecutableFolder() {
    std::filesystem::path exe = ExecutablePath();
    std::error_code ec;
    // The error_code overload gives an empty path instead of throwing when the current folder
    // can't be told.
    if (exe.empty()) return std::filesystem::current_path(ec);
    return exe.parent_path();
}

std::filesystem::path HomeFolder() {
    const char* home = std::getenv("HOME");
    // A HOME that is set but empty counts as unset. The returned path copies the text, so it does
    // not depend on the storage getpwuid() reuses.
    if (home != nullptr && home[0] != '\0') return home;
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) return user->pw_dir;
    return {};
}

HostPaths HostPaths::Defaults() {
    HostPaths paths;
    paths.installFolder = ExecutableFolder();
    paths.userDataFolder = XdgFolder("XDG_DATA_HOME", ".local/share");
    paths.settingsFile = FileSettingsStore::DefaultPath();
    // Lies inside the data folder, so without a home both stay empty and MountHostFolders() mounts
    // neither U: nor W:.
    if (!paths.userDataFolder.empty()) paths.windowsFolder = paths.userDataFolder / "windows";
    paths.desktopFolder = DesktopFolder();
    return paths;
}

std::vector<ProgramOption> HostPaths::Options() { return {{"install", true}, {"disc", true}}; }

// Options take effect one by one, so after a failure those before the bad one have already changed
// the paths. Discs are appended to what discs holds, and their order decides their drive letters.
bool HostPaths::TakeOptions(const std::vector<GivenOption>& options, std::string* error) {
    auto fail = [&](const std::string& text) {
        if (error != nullptr) *error = text;
        return false;
    };
    bool installGiven = false;
    for (const GivenOption& option : options) {
        if (option.name != "install" && option.name != "disc") continue;
        const std::string& value = option.value;
        if (value.empty()) return fail("--" + option.name + " needs a folder");
        if (option.name == "install") {
            if (installGiven) return fail("--install given twice");
            installGiven = true;
            installFolder = value;
            continue;
        }
        DiscFolder disc;
        const size_t equals = value.find('=');
        // A '/' before the '=' makes it part of the folder's name, not a label.
        if (equals != std::string::npos && value.find('/') > equals) {
            disc.volumeLabel = value.substr(0, equals);
            disc.folder = value.substr(equals + 1);
            if (disc.volumeLabel.empty() || disc.folder.empty()) {
                return fail("--disc " + value + ": a label and a folder");
            }
        } else {
            disc.folder = value;
            // Normalizing keeps a trailing slash, which leaves no file name: "/mnt/CD1/" takes its
            // label from the parent path, "/mnt/CD1", and gets CD1. "/", "." and ".." yield no
            // usable name and need an explicit label.
            const std::filesystem::path normal = std::filesystem::path(value).lexically_normal();
            disc.volumeLabel = (normal.has_filename() ? normal : normal.parent_path()).filename().string();
            if (disc.volumeLabel.empty() || disc.volumeLabel == "." || disc.volumeLabel == "..") {
                return fail("--disc " + value + ": give the disc's label as LABEL=FOLDER");
            }
        }
        for (const DiscFolder& earlier : discs) {
            if (SameLabel(earlier.volumeLabel, disc.volumeLabel)) {
                return fail("--disc " + value + ": the label " + disc.volumeLabel + " is given twice");
            }
        }
        // kMaxDiscs is 'K' - 'D' = 7, so the discs fill D: to J: at most.
        if (discs.size() >= static_cast<size_t>(kMaxDiscs)) {
            return fail("too many game discs: at most " + std::to_string(kMaxDiscs));
        }
        discs.push_back(disc);
    }
    return true;
}

// Stops at the first folder that fails; drives mounted before it are not unmounted here.
bool MountHostFolders(MountedFileSystem& files, const HostPaths& paths, std::string* error) {
    auto fail = [&](const std::string& text) {
        if (error != nullptr) *error = text;
        return false;
    };
    // Why a folder can't be used, in the words of the path check when it
    // finds a reason, else that mounting it failed.
    auto unusable = [&](const char* what, const std::filesystem::path& folder) {
        const auto problem = FolderProblem(folder);
        return fail("cannot use the " + std::string(what) + " " + folder.string() + ": " +
                    problem.value_or("it cannot be mounted"));
    };
    // The check comes first, so Mount() is not tried on a folder with a known problem. unusable()
    // runs the check again to get its words.
    if (FolderProblem(paths.installFolder) ||
        !files.Mount(DriveInfo{kInstallDrive, DriveType::Fixed, "KESTRO", paths.installFolder})) {
        return unusable("install folder", paths.installFolder);
    }
    // Checked here too because discs is a public field that can be filled without TakeOptions();
    // an eighth disc would get the desktop's letter, K.
    if (paths.discs.size() > static_cast<size_t>(kMaxDiscs)) {
        return fail("too many game discs: at most " + std::to_string(kMaxDiscs));
    }
    char letter = kFirstDiscDrive;
    for (const DiscFolder& disc : paths.discs) {
        if (FolderProblem(disc.folder) ||
            !files.Mount(DriveInfo{letter, DriveType::CdRom, disc.volumeLabel, disc.folder})) {
            return unusable("disc folder", disc.folder);
        }
        ++letter;
    }
    // The program writes in its own folders: one that can't be made or
    // written is told with the reason (permission, a read-only file system).
    auto unwritable = [&](const char* what, const std::filesystem::path& folder) -> std::optional<std::string> {
        std::error_code ec;
        // The error is not looked at: OutputFolderProblem() judges the folder as it then stands,
        // whether it was just made, was there before or is still missing.
        std::filesystem::create_directories(folder, ec);
        if (const auto problem = OutputFolderProblem(folder)) {
            return "cannot use the " + std::string(what) + " " + folder.string() + ": " + *problem;
        }
        return std::nullopt;
    };
    if (!paths.userDataFolder.empty()) {
        if (auto problem = unwritable("data folder", paths.userDataFolder)) return fail(*problem);
        if (!files.Mount(DriveInfo{kUserDataDrive, DriveType::Fixed, "USERDATA", paths.userDataFolder})) {
            return unusable("data folder", paths.userDataFolder);
        }
    }
    // A folder the program keeps inside the data folder is made there without
    // following a link; a link or a file at its name is told, never used, so
    // that nothing in the data folder can send the program's writes elsewhere.
    auto ownFolder = [&](const char* what, const std::filesystem::path& folder) -> std::optional<std::string> {
        const std::string start = "cannot use the " + std::string(what) + " " + folder.string() + ": ";
        std::error_code ec;
        if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
        // mkdir() does not follow a link at the last name, even one that points nowhere: it fails
        // with EEXIST. That case goes on to lstat(), which tells a folder from a link or a file.
        if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return start + std::strerror(errno);
        struct stat info {};
        // stat() would report the link's target, and a link to a folder would pass as a folder.
        if (::lstat(folder.c_str(), &info) != 0) return start + std::strerror(errno);
        if (S_ISLNK(info.st_mode)) {
            return start + "it is a link, where the game keeps a folder of its own; remove the link";
        }
        if (!S_ISDIR(info.st_mode)) {
            return start + "it is a file, where the game keeps a folder of its own; move the file away";
        }
        if (const auto problem = OutputFolderProblem(folder)) return start + *problem;
        return std::nullopt;
    };
    if (!paths.windowsFolder.empty()) {
        if (auto problem = ownFolder("Windows folder", paths.windowsFolder)) return fail(*problem);
        if (!files.Mount(DriveInfo{kWindowsDrive, DriveType::Fixed, "WINDOWS", paths.windowsFolder}, false)) {
            return unusable("Windows folder", paths.windowsFolder);
        }
        // Looked up through the drive, so that a "system" folder already there is used.
        const std::string system = std::string{kWindowsDrive, ':', '\\'} + kSystemFolderName;
        if (!files.IsDirectory(system)) {
            const FileError made = files.CreateDirectory(system);
            if (made != FileError::None) {
                // What stands at the name (a link, a file) is told as the
                // program's own folders are; else the system's reason.
                std::filesystem::path standing = paths.windowsFolder / kSystemFolderName;
                const std::string wanted = kSystemFolderName;
                std::error_code listed;
                for (const auto& entry : std::filesystem::directory_iterator(paths.windowsFolder, listed)) {
                    const std::string name = entry.path().filename().string();
                    // Only the entry's name is raised to upper case, so kSystemFolderName must
                    // itself be in capitals. "system" and "System" both match; a name of another
                    // length does not.
                    if (std::equal(name.begin(), name.end(), wanted.begin(), wanted.end(), [](char a, char b) {
                            return std::toupper(static_cast<unsigned char>(a)) == b;
                        })) {
                        standing = entry.path();
                    }
                }
                // When ownFolder() finds nothing wrong, the call still fails, with the reason
                // CreateDirectory() gave.
                if (auto problem = ownFolder("system folder", standing)) return fail(*problem);
                return fail("cannot make the system folder in " + paths.windowsFolder.string() + ": " +
                            FileErrorText(made));
            }
        }
    }
    // The desktop is optional: one that is missing, or cannot be mounted, is left out.
    std::error_code ec;
    // With an error_code, a path that can't be examined counts as no folder instead of throwing.
    if (!paths.desktopFolder.empty() && std::filesystem::is_directory(paths.desktopFolder, ec)) {
        files.Mount(DriveInfo{kDesktopDrive, DriveType::Fixed, "DESKTOP", paths.desktopFolder});
    }
    return true;
}

}  // namespace kestro::host
