/*
 * Keeps a bit mask of the host's CD-ROM drives and answers questions about the discs in them:
 * which drive holds a label, how many are present, which trays to open. The mask is built on first
 * use and kept until it is forgotten, while labels are read from the host on each query, so a
 * changed disc is noticed but a new drive is not. Searches walk the mask in letter order and pass
 * drive texts such as "d:" to the eject code.
 */
#include "platform/DiscVolume.h"

#include <cctype>
#include <string>

#include "core/CoreEnvironment.h"
#include "core/Path.h"
#include "host/FileSystem.h"
#include "platform/FileAccess.h"
#include "platform/MciDevice.h"
#include "platform/PlatformHost.h"

namespace {

constexpr uint32_t kDriveCount = 32;

// Bit n stands for the drive with letter 'a' + n: a CD-ROM at D: sets 1 << 3, which is 8.
uint32_t gCdromDriveSet = 0;
bool gCdromDriveSetReady = false;

// The range test must come first, since shifting a 32-bit value by 32 or more is undefined.
bool IsCdrom(uint32_t index) { return index < kDriveCount && (gCdromDriveSet & (1u << index)) != 0; }

const char* TextOrEmpty(const String& text) { return text.Text() != nullptr ? text.Text() : ""; }

}  // namespace

void BuildCdromDriveSet() {
    // Readiness has its own flag because a mask of 0 is a valid result: a host without CD-ROM
    // drives is not asked again.
    if (gCdromDriveSetReady) return;
    gCdromDriveSet = 0;
    for (const kestro::host::DriveInfo& drive : GetCoreEnvironment().Files().Drives()) {
        // The cast matters: tolower is undefined for a negative char other than EOF.
        const int letter = std::tolower(static_cast<unsigned char>(drive.letter));
        if (letter < 'a' || letter > 'z' || drive.type != kestro::host::DriveType::CdRom) continue;
        gCdromDriveSet |= 1u << (letter - 'a');
    }
    gCdromDriveSetReady = true;
}

void ForgetCdromDriveSet() {
    gCdromDriveSet = 0;
    gCdromDriveSetReady = false;
}

String DriveText(uint32_t index) {
    const char text[3] = {static_cast<char>('a' + index), ':', '\0'};
    return String(text);
}

String VolumeLabel(uint32_t index) {
    BuildCdromDriveSet();
    // Letters end at index 25 ('Z'), although the mask has room for 32 drives.
    if (index >= 26) return String("");
    std::optional<kestro::host::DriveInfo> drive =
        GetCoreEnvironment().Files().Drive(static_cast<char>('A' + index));
    return String(drive ? drive->volumeLabel.c_str() : "");
}

char FindDiscDrive(const String& volumeName, const String& fileName) {
    BuildCdromDriveSet();
    // VolumeLabel gives "" for an unreadable drive, so an empty name would otherwise match it.
    if (volumeName.IsEmpty()) return 0;
    for (uint32_t index = 0; index < kDriveCount; ++index) {
        if (!IsCdrom(index)) continue;
        if (CompareTextNoCase(TextOrEmpty(VolumeLabel(index)), TextOrEmpty(volumeName)) != 0) continue;
        if (fileName.IsEmpty()) return static_cast<char>('a' + index);
        std::string root = TextOrEmpty(DriveText(index));
        root += '\\';
        Path file;
        // A drive with the right label but without the file is passed over, and the search goes on
        // to the next letter.
        if (JoinStoredName(Path(String(root.c_str())), fileName, file) && FileExists(file)) {
            return static_cast<char>('a' + index);
        }
    }
    return 0;
}

int CountDiscsPresent() {
    BuildCdromDriveSet();
    int count = 0;
    for (uint32_t index = 0; index < kDriveCount; ++index) {
        if (IsCdrom(index) && !VolumeLabel(index).IsEmpty()) ++count;
    }
    return count;
}

bool AnyDiscPresent() { return CountDiscsPresent() > 0; }

void CollectVolumeLabels(Sequence<String>& list) {
    BuildCdromDriveSet();
    for (uint32_t index = 0; index < kDriveCount; ++index) {
        if (!IsCdrom(index)) continue;
        const String label = VolumeLabel(index);
        if (!label.IsEmpty()) list.Add(label);
    }
}

bool EjectDrive(const String& driveText) {
    using namespace kestro::host;
    BuildCdromDriveSet();
    MciDevice device(PlatformMci());
    MciOpenParms open;
    open.lpstrDeviceType = "cdaudio";
    open.lpstrElementName = TextOrEmpty(driveText);
    open.lpstrAlias = "cd";
    // A failed open leaves no device, so the door command fails and tells it.
    device.OpenDevice(MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_OPEN_ALIAS | MCI_WAIT, &open);
    MciSetParms set;
    // The result is kept before closing, so the close cannot change the answer.
    const uint32_t result = device.Set(MCI_SET_DOOR_OPEN | MCI_WAIT, &set);
    device.CloseDevice(MCI_WAIT, nullptr);
    return result == 0;
}

bool EjectLabelledDiscs() {
    BuildCdromDriveSet();
    bool result = false;
    for (uint32_t index = 0; index < kDriveCount; ++index) {
        if (IsCdrom(index) && !VolumeLabel(index).IsEmpty()) result = EjectDrive(DriveText(index));
    }
    return result;
}

bool EjectDiscNamed(const String& volumeName, const String& fileName) {
    const char letter = FindDiscDrive(volumeName, fileName);
    // The test for 0 comes first, as 0 - 'a' would wrap to a huge index.
    return letter != 0 && EjectDrive(DriveText(static_cast<uint32_t>(letter - 'a')));
}

bool EjectOtherDiscs(const String& volumeName, const String& fileName) {
    const char keep = FindDiscDrive(volumeName, fileName);
    bool any = false;
    for (uint32_t index = 0; index < kDriveCount; ++index) {
        if (!IsCdrom(index) || static_cast<char>('a' + index) == keep) continue;
        // EjectDrive runs whatever any already holds, so one success doesn't stop the remaining
        // trays from being tried.
        if (!VolumeLabel(index).IsEmpty() && EjectDrive(DriveText(index))) any = true;
    }
    return any;
}

DiscVolume::DiscVolume(const String& label) : fLabel(label.IsEmpty() ? String("") : label) {}

void DiscVolume::SetLabel(const String& label) { fLabel = label.IsEmpty() ? String("") : label; }

bool DiscVolume::EjectDrive() const {
    const char letter = DriveLetter();
    // The :: is needed: inside the class the plain name finds this member, which takes no
    // argument.
    return letter != 0 && ::EjectDrive(DriveText(static_cast<uint32_t>(letter - 'a')));
}
