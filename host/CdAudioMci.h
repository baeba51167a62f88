#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "host/FileSystem.h"
#include "host/MciService.h"
#include "host/MountTable.h"

namespace kestro::host {

// The media control interface of the program: one device type, "cdaudio",
// whose only command is the tray. A device is opened on a drive ("d:"); the
// drive's folder leads through the mount table to the block device the disc
// is mounted from, and MCI_SET with MCI_SET_DOOR_OPEN or MCI_SET_DOOR_CLOSED
// ejects or closes that device's tray.
//
// (1) A drive that is no disc, a folder on no block device, a device that is
//     no CD-ROM drive, busy (a mounted disc is held by the kernel) or closed to
//     this user answers an error; no tray moves and nothing is shown.
// (2) Only MCI_OPEN, MCI_SET and MCI_CLOSE are carried out; every other
//     command answers MCIERR_UNSUPPORTED_FUNCTION.
// (3) The device is opened read-only and without waiting for a disc, for one
//     command at a time; the mount table is read at each MCI_OPEN.
class CdAudioMci final : public MciService {
public:
    // The host folder of a disc drive (letter upper case); nothing when the
    // letter names no disc.
    using DiscFolder = std::function<std::optional<std::filesystem::path>(char letter)>;

    explicit CdAudioMci(DiscFolder discFolder, std::filesystem::path mountTable = kProcessMountTable);

    uint32_t SendCommand(uint32_t deviceId, uint32_t command, uint32_t flags, MciParms* parms) override;
    std::string ErrorText(uint32_t error, size_t maxLength) override;

    // The block device a device id was opened on; nothing for an id not open.
    std::optional<std::filesystem::path> DeviceOf(uint32_t deviceId) const;

private:
    uint32_t Open(uint32_t flags, MciOpenParms* parms);
    uint32_t Set(uint32_t deviceId, uint32_t flags);

    DiscFolder fDiscFolder;
    std::filesystem::path fMountTable;
    std::map<uint32_t, std::filesystem::path> fDevices;
    uint32_t fNextId = 1;
};

// The host folder of a drive of files that is a CD-ROM drive; nothing for any
// other letter.
std::optional<std::filesystem::path> DiscFolderOf(const FileSystem& files, char letter);

// Moves the tray of a CD-ROM drive's block device: 0, or the MCI error that
// tells why it did not.
uint32_t MoveCdTray(const std::filesystem::path& device, bool open);

}  // namespace kestro::host
