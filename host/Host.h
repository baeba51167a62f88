#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/AudioMixer.h"
#include "host/Clock.h"
#include "host/CommandLine.h"
#include "host/Dialogs.h"
#include "host/Display.h"
#include "host/EventSource.h"
#include "host/FileSystem.h"
#include "host/FontService.h"
#include "host/Machine.h"
#include "host/MciService.h"
#include "host/SettingsStore.h"
#include "host/TimerService.h"

namespace kestro::host {

// A game disc, given as a folder that stands for a CD-ROM drive.
struct DiscFolder {
    std::filesystem::path folder;
    std::string volumeLabel;
};

// Where the program's files are. Each folder becomes one drive of the
// FileSystem: the install folder C:, the discs D:, E:, ... in order, the user's
// data folder (saved games, reports) U:, the folder standing for the Windows
// folder W: (its SYSTEM subfolder is the system folder) and the user's desktop K:.
struct HostPaths {
    std::filesystem::path installFolder;
    std::vector<DiscFolder> discs;
    std::filesystem::path userDataFolder;
    std::filesystem::path settingsFile;  // empty: settings are kept in memory only
    std::filesystem::path windowsFolder;  // empty: no Windows folder
    std::filesystem::path desktopFolder;  // empty or missing: no desktop

    // The install folder is the executable's folder; the user's folders follow the
    // XDG base-directory rules ($XDG_DATA_HOME/kestro, $XDG_CONFIG_HOME/kestro),
    // the Windows folder is $XDG_DATA_HOME/kestro/windows and the desktop is
    // $XDG_DESKTOP_DIR when that is an absolute path, else HOME/Desktop. HOME
    // is $HOME, or when that is unset the account's home folder, the one the
    // settings file's default path starts from too.
    static HostPaths Defaults();

    // The command-line options that set the paths: "--install FOLDER", "--disc
    // FOLDER" (the disc's label is the folder's own name, as a mounted disc's
    // mount point has it) and "--disc LABEL=FOLDER", once for each disc.
    static std::vector<ProgramOption> Options();

    // Takes those of options that Options() names, in order; others are left to
    // the caller. False, with *error, for an empty value, a second --install,
    // a disc label given twice (labels compare without regard to case), more
    // discs than drives for them (kMaxDiscs), or a folder the label can't be
    // told from.
    bool TakeOptions(const std::vector<GivenOption>& options, std::string* error);
};

constexpr char kInstallDrive = 'C';
constexpr char kFirstDiscDrive = 'D';
constexpr char kDesktopDrive = 'K';  // the discs stop before it
constexpr int kMaxDiscs = kDesktopDrive - kFirstDiscDrive;
constexpr char kUserDataDrive = 'U';
constexpr char kWindowsDrive = 'W';
constexpr const char* kSystemFolderName = "SYSTEM";

// The file name of the running executable ("kestro"); empty when the system
// does not tell it.
std::string ExecutableFileName();
// The running executable's folder; the current folder when the system does
// not tell it.
std::filesystem::path ExecutableFolder();

// The user's home folder: $HOME, else the account's own from the password
// database; empty when neither tells one.
std::filesystem::path HomeFolder();

// The one object through which the program reaches the machine. Subsystems take
// the services they need from it; nothing above the host layer sees SDL or the OS.
class Host {
public:
    virtual ~Host() = default;
    virtual Clock& GetClock() = 0;
    virtual TimerService& GetTimers() = 0;
    virtual Display& GetDisplay() = 0;
    virtual EventSource& GetEvents() = 0;
    virtual FileSystem& GetFiles() = 0;
    virtual SettingsStore& GetSettings() = 0;
    virtual Dialogs& GetDialogs() = 0;
    virtual FontService& GetFonts() = 0;
    virtual Machine& GetMachine() = 0;
    // Where movies and sounds play.
    virtual AudioMixer& GetAudio() = 0;
    // The media control interface: the trays of the disc drives.
    virtual MciService& GetMci() = 0;
    // The one wait that every busy wait of the program goes through: on a
    // screen it sleeps that long while the window keeps answering the system;
    // headless it moves the clock that far, firing the timers that fall due
    // on the way, and returns at once. Once the system asked the program to
    // end (EventSource::EndRequested) it returns false, at once or as soon as
    // the request comes, and the caller stops what it waits for; true when
    // the whole time passed.
    virtual bool WaitFor(uint32_t milliseconds) = 0;
};

}  // namespace kestro::host

namespace kestro::host {

class MountedFileSystem;

// Mounts the folders of paths as the drives named above, creating the user's
// data folder and the Windows folder with its SYSTEM subfolder when they are
// missing. The desktop is mounted only when it exists: the user's desktop is
// never created. False, with *error naming the folder and why, when a folder
// can't be used.
bool MountHostFolders(MountedFileSystem& files, const HostPaths& paths, std::string* error);

}  // namespace kestro::host
