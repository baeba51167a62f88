/*
 * Carries out MCI commands that move a CD drive's tray on Linux. MCI_OPEN leads from drive letter
 * to folder to block device and stores the device's path under a new id; MCI_SET looks that path
 * up and hands it to MoveCdTray; MCI_CLOSE drops it. An open id is thus just a remembered path,
 * and the device node itself is opened only while a tray command runs.
 */
#include "host/CdAudioMci.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>

#include <string_view>
#include <system_error>
#include <utility>

#include "host/PosixFile.h"

namespace kestro::host {

namespace {

// Compares without regard to ASCII case, folding by hand so that the locale plays no part:
// "CDAudio" matches, "cdaudio1" already fails on its length.
bool IsCdAudio(const std::string& type) {
    static constexpr std::string_view kType = "cdaudio";
    if (type.size() != kType.size()) return false;
    for (size_t i = 0; i < type.size(); ++i) {
        const char c = type[i] >= 'A' && type[i] <= 'Z' ? static_cast<char>(type[i] - 'A' + 'a') : type[i];
        if (c != kType[i]) return false;
    }
    return true;
}

// The upper-case letter of a drive text ("d:", "D:\"); 0 for anything else.
char DriveLetter(const std::string& element) {
    if (element.size() < 2 || element.size() > 3 || element[1] != ':') return 0;
    // A third character may only be a slash of either kind, so "d:/" passes and "d:x" does not.
    if (element.size() == 3 && element[2] != '\\' && element[2] != '/') return 0;
    const char letter = element[0];
    if (letter >= 'a' && letter <= 'z') return static_cast<char>(letter - 'a' + 'A');
    return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

}  // namespace

CdAudioMci::CdAudioMci(DiscFolder discFolder, std::filesystem::path mountTable)
    : fDiscFolder(std::move(discFolder)), fMountTable(std::move(mountTable)) {}

uint32_t CdAudioMci::SendCommand(uint32_t deviceId, uint32_t command, uint32_t flags, MciParms* parms) {
    switch (command) {
    case MCI_OPEN:
        if (deviceId != 0) return MCIERR_UNSUPPORTED_FUNCTION;  // a tray has no elements
        // The cast is unchecked: with MCI_OPEN the caller must pass a MciOpenParms. A null pointer
        // stays null through it and is turned down by Open.
        return Open(flags, static_cast<MciOpenParms*>(parms));
    case MCI_SET: return Set(deviceId, flags);
    // erase returns how many entries it removed, so closing the same id twice answers an error the
    // second time.
    case MCI_CLOSE: return fDevices.erase(deviceId) != 0 ? 0 : MCIERR_INVALID_DEVICE_ID;
    default: return MCIERR_UNSUPPORTED_FUNCTION;
    }
}

uint32_t CdAudioMci::Open(uint32_t flags, MciOpenParms* parms) {
    // This test has to stay first, as the later ones read the device type and the element name
    // from the block.
    if (parms == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
    if ((flags & MCI_OPEN_TYPE) == 0) return MCIERR_DEVICE_TYPE_REQUIRED;
    if (!IsCdAudio(parms->lpstrDeviceType)) return MCIERR_INVALID_DEVICE_NAME;
    if ((flags & MCI_OPEN_ELEMENT) == 0) return MCIERR_MISSING_PARAMETER;
    const char letter = DriveLetter(parms->lpstrElementName);
    // An empty std::function would throw when called, so a missing lookup is treated like a letter
    // without a disc.
    const std::optional<std::filesystem::path> folder =
        letter != 0 && fDiscFolder ? fDiscFolder(letter) : std::nullopt;
    if (!folder) return MCIERR_INVALID_DEVICE_NAME;
    // The table lists mount points as the kernel sees them: no links, no "..".
    std::error_code error;
    // The overload with an error code reports a folder that does not exist or cannot be resolved,
    // where the other would throw.
    const std::filesystem::path canonical = std::filesystem::canonical(*folder, error);
    if (error) return MCIERR_INVALID_DEVICE_NAME;
    std::optional<std::filesystem::path> device = DeviceOfFolder(ReadMountTable(fMountTable), canonical);
    if (!device) return MCIERR_INVALID_DEVICE_NAME;
    // The id is taken only after every check has passed, so a failed open uses up none. Counting
    // starts at 1 because SendCommand accepts MCI_OPEN only with device id 0, which therefore
    // stands for no device.
    const uint32_t id = fNextId++;
    fDevices[id] = std::move(*device);
    parms->wDeviceID = id;
    return 0;
}

uint32_t CdAudioMci::Set(uint32_t deviceId, uint32_t flags) {
    const auto device = fDevices.find(deviceId);
    if (device == fDevices.end()) return MCIERR_INVALID_DEVICE_ID;
    const bool open = (flags & MCI_SET_DOOR_OPEN) != 0;
    const bool closed = (flags & MCI_SET_DOOR_CLOSED) != 0;
    if (open && closed) return MCIERR_FLAGS_NOT_COMPATIBLE;
    // Some door flag is required; once exactly one is present, any other flags are ignored.
    if (!open && !closed) return MCIERR_UNSUPPORTED_FUNCTION;
    return MoveCdTray(device->second, open);
}

std::optional<std::filesystem::path> CdAudioMci::DeviceOf(uint32_t deviceId) const {
    const auto device = fDevices.find(deviceId);
    if (device == fDevices.end()) return std::nullopt;
    return device->second;
}

std::string CdAudioMci::ErrorText(uint32_t error, size_t maxLength) {
    const char* text = "";
    switch (error) {
    case MCIERR_INVALID_DEVICE_ID: text = "The device is not open."; break;
    case MCIERR_UNRECOGNIZED_COMMAND: text = "The command is not known."; break;
    case MCIERR_HARDWARE: text = "The drive's tray could not be moved: the drive is busy or refused."; break;
    case MCIERR_INVALID_DEVICE_NAME: text = "The drive holds no disc that a tray can be moved for."; break;
    case MCIERR_MISSING_PARAMETER: text = "The command needs a drive."; break;
    case MCIERR_UNSUPPORTED_FUNCTION: text = "The device cannot carry out this command."; break;
    case MCIERR_DEVICE_NOT_READY: text = "The drive could not be opened."; break;
    case MCIERR_FLAGS_NOT_COMPATIBLE: text = "The flags of the command contradict each other."; break;
    case MCIERR_DEVICE_TYPE_REQUIRED: text = "The command needs a device type."; break;
    case MCIERR_NULL_PARAMETER_BLOCK: text = "The command needs its parameters."; break;
    default: break;
    }
    // An unknown code gives an empty text. A maxLength beyond the text's end is harmless, since
    // substr stops there; a shorter one cuts the text.
    return std::string(text).substr(0, maxLength);
}

std::optional<std::filesystem::path> DiscFolderOf(const FileSystem& files, char letter) {
    const std::optional<DriveInfo> drive = files.Drive(letter);
    // The type is checked as well as the letter, so the folder of a hard disk is not handed out as
    // a disc.
    if (!drive || drive->type != DriveType::CdRom) return std::nullopt;
    return drive->hostFolder;
}

uint32_t MoveCdTray(const std::filesystem::path& device, bool open) {
    // Without O_NONBLOCK the open waits for a disc, and fails on an empty drive.
    const UniqueFd fd(::open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.IsOpen()) return MCIERR_DEVICE_NOT_READY;
    // Only a CD-ROM driver answers this; other block devices (a hard disk under
    // a folder) must never see an eject.
    const int capabilities = ::ioctl(fd.Get(), CDROM_GET_CAPABILITY, 0);
    if (capabilities < 0) return MCIERR_HARDWARE;
    // The answer is a set of capability bits, and only the bit for the wanted direction counts: a
    // drive that can eject but not pull its tray in accepts open and refuses close.
    if ((capabilities & (open ? CDC_OPEN_TRAY : CDC_CLOSE_TRAY)) == 0) return MCIERR_UNSUPPORTED_FUNCTION;
    // A drive that has the capability can still refuse, for instance while its disc is in use;
    // that counts as a hardware error and not as an unsupported command.
    if (::ioctl(fd.Get(), open ? CDROMEJECT : CDROMCLOSETRAY, 0) < 0) return MCIERR_HARDWARE;
    return 0;
}

}  // namespace kestro::host
