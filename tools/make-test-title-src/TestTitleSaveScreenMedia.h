#pragma once

// The media of the test title's save and load screens: each screen's
// background picture over the screen's area, one colour with its three slot
// rows in a second, the typing caret and the slot marker. The slot rows hold
// the slot texts, the marker and the caret where the screens put them, so a
// frame tells which of them stands where.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "host/PixelRect.h"
#include "host/raster/PixelBuffer.h"

struct SlotScreenPicture {
    const char* fName;
    kestro::host::Quad fBackground;
    kestro::host::Quad fRow;
};

// The area both screens cover, in the frame.
inline constexpr kestro::host::PixelRect kSlotScreenArea{150, 130, 490, 350};
// Slot 0's row in the frame; each next slot's lies kSlotRowSpacing lower.
inline constexpr kestro::host::PixelRect kFirstSlotRow{186, 158, 470, 192};
inline constexpr int32_t kSlotRowSpacing = 58;
inline constexpr int32_t kSlotRows = 3;

inline constexpr std::array<SlotScreenPicture, 2> kSlotScreenPictures{{
    {"save-screen.pic", kestro::host::MakeQuad(30, 40, 70), kestro::host::MakeQuad(50, 70, 110)},
    {"load-screen.pic", kestro::host::MakeQuad(30, 60, 40), kestro::host::MakeQuad(50, 100, 70)},
}};

// The caret and the slot marker: a picture each of one colour, in the sizes
// of their items.
inline constexpr const char* kCaretPictureName = "save-caret.pic";
inline constexpr int32_t kCaretPictureWidth = 2;
inline constexpr int32_t kCaretPictureHeight = 18;
inline constexpr kestro::host::Quad kCaretColour = kestro::host::MakeQuad(250, 220, 40);
inline constexpr const char* kMarkerPictureName = "slot-marker.pic";
inline constexpr int32_t kMarkerPictureWidth = 4;
inline constexpr int32_t kMarkerPictureHeight = 22;
inline constexpr kestro::host::Quad kMarkerColour = kestro::host::MakeQuad(240, 110, 40);

// A slot row of the frame.
kestro::host::PixelRect SlotRow(int32_t slot);
// The bytes of a screen's background picture file.
std::string SlotScreenPictureFile(const SlotScreenPicture& picture);

// Writes both screens' pictures, the caret and the marker into the folder,
// replacing them; false with message set when one cannot be written.
bool WriteSaveScreenMedia(const std::filesystem::path& folder, std::string& message);
