// The test title's save and load screen media.
#include "tools/make-test-title-src/TestTitleSaveScreenMedia.h"

#include <vector>

#include "host/quickdraw/PictWriter.h"
#include "tools/make-test-title-src/TestTitlePictures.h"

namespace {

// Picture files start with a header that readers skip.
constexpr size_t kHeaderSize = 512;

// Finish hands over the picture's bytes, which go behind 512 zero bytes, so the picture data
// starts at offset 512 of the file.
std::string PictureFile(kestro::host::PictWriter& writer) {
    const std::vector<uint8_t> data = writer.Finish();
    std::string file(kHeaderSize, '\0');
    file.append(data.begin(), data.end());
    return file;
}

}  // namespace

// Only the top and bottom edges move with the slot. Slot 2 lies 2 * 58 = 116 lower than slot 0,
// which gives {186, 274, 470, 308}.
kestro::host::PixelRect SlotRow(int32_t slot) {
    const int32_t down = slot * kSlotRowSpacing;
    return {kFirstSlotRow.left, kFirstSlotRow.top + down, kFirstSlotRow.right, kFirstSlotRow.bottom + down};
}

std::string SlotScreenPictureFile(const SlotScreenPicture& picture) {
    const int32_t width = kSlotScreenArea.Width();
    const int32_t height = kSlotScreenArea.Height();
    kestro::host::PictWriter writer({0, 0, width, height});
    writer.PaintRect({0, 0, width, height}, picture.fBackground);
    for (int32_t slot = 0; slot < kSlotRows; ++slot) {
        const kestro::host::PixelRect row = SlotRow(slot);
        // SlotRow answers in frame coordinates, but the picture starts at its own 0, 0, so the
        // area's corner is taken off. Slot 0 becomes {36, 28, 320, 62}.
        writer.PaintRect({row.left - kSlotScreenArea.left, row.top - kSlotScreenArea.top,
                          row.right - kSlotScreenArea.left, row.bottom - kSlotScreenArea.top},
                         picture.fRow);
    }
    return PictureFile(writer);
}

bool WriteSaveScreenMedia(const std::filesystem::path& folder, std::string& message) {
    for (const SlotScreenPicture& picture : kSlotScreenPictures) {
        // The first failure ends the work. Pictures written before it stay in the folder.
        if (!WriteTitleFile(folder / picture.fName, SlotScreenPictureFile(picture), message)) return false;
    }
    // A list of one stripe makes the whole picture one colour.
    const std::array caret{kCaretColour};
    const std::array marker{kMarkerColour};
    return WriteTitleFile(folder / kCaretPictureName,
                          StripedPictureFile(kCaretPictureWidth, kCaretPictureHeight, caret), message) &&
           WriteTitleFile(folder / kMarkerPictureName,
                          StripedPictureFile(kMarkerPictureWidth, kMarkerPictureHeight, marker), message);
}
