#pragma once

#include <cstdint>

#include "collections/Sequence.h"
#include "core/String.h"

// The game's discs, each known by its volume label. A disc is a drive of the
// host's file system of the CD-ROM type: a folder or a mounted disc that the
// player named with the disc's label when starting the program.
//
// (1) The set of CD-ROM drives is gathered once per run, at the first call of
//     any operation here; labels are asked for afresh on every call.
// (2) Drives are visited in letter order: among discs of one label the first
//     (holding the file, when a file is named) wins.
// (3) Drive texts are a lower-case letter and a colon ("d:"), indexes 0..31 from 'a'.

void BuildCdromDriveSet();
// Gathers the set again at the next call: a new file system was installed.
void ForgetCdromDriveSet();

String DriveText(uint32_t index);
// The label of the disc in a drive; "" when there is none or it cannot be read.
String VolumeLabel(uint32_t index);
// The lower-case letter of the first CD-ROM drive whose label equals volumeName,
// ignoring case, and, when fileName is not empty, that holds fileName in its
// root. 0 when volumeName is empty or no drive qualifies. A file name that is
// absolute or climbs out with ".." is found on no drive.
char FindDiscDrive(const String& volumeName, const String& fileName);
bool AnyDiscPresent();
int CountDiscsPresent();
// Appends each non-empty label in drive order; the list is not cleared first.
void CollectVolumeLabels(Sequence<String>& list);

// Opening a drive's tray through a "cdaudio" device of the platform's media
// control interface: open on the drive, set the door open, close. True when
// the door command succeeded. A drive whose tray cannot move (a folder
// standing for a disc, a busy drive) answers false and shows nothing; the
// player changes discs by hand.
bool EjectDrive(const String& driveText);
// The last ejection's result, false when no drive has a labelled disc.
bool EjectLabelledDiscs();
// The drive FindDiscDrive answers; false when there is none.
bool EjectDiscNamed(const String& volumeName, const String& fileName);
// Every labelled disc but the named one (all of them when it is in no drive);
// true when at least one tray opened.
bool EjectOtherDiscs(const String& volumeName, const String& fileName);

// One disc the game needs, by its label.
class DiscVolume {
public:
    explicit DiscVolume(const String& label);
    virtual ~DiscVolume() = default;

    String Label() const { return fLabel; }
    void SetLabel(const String& label);
    bool IsPresent() const { return DriveLetter() != 0; }
    char DriveLetter() const { return FindDiscDrive(fLabel, String("")); }
    bool EjectDrive() const;

private:
    String fLabel;
};
