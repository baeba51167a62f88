#pragma once

// The media of the test title's conversations: the conversation box's seven
// dialog graphics, each a picture of upright stripes in colours of its own at
// the asset id start-up loads it by, and the spoken clips of the harbour
// master's topics, tones as long as their assets' ranges. The box draws its
// two backgrounds by their own alpha, so those two are pictures of pixels
// with alpha: see-through inside, a solid edge round them. The others are
// painted rectangles, drawn as they are.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "host/raster/PixelBuffer.h"

struct DialogPicture {
    int32_t fAssetId;
    const char* fName;
    int32_t fWidth;
    int32_t fHeight;
    std::array<kestro::host::Quad, 2> fStripes;  // left, right
    bool fTranslucent;  // pixels with alpha (DialogPicturePixel); else painted stripes
};

// A translucent picture's alpha inside, and on its edge of that many pixels.
inline constexpr uint8_t kDialogInsideAlpha = 160;
inline constexpr uint8_t kDialogEdgeAlpha = 255;
inline constexpr int32_t kDialogEdge = 2;

// In the order of the graphics' numbers 3, 4, 6 to 10: the backgrounds of the
// new and the raised topics (the box's size), the scroll track and thumb,
// the up and down arrows, and the marker.
inline constexpr std::array<DialogPicture, 7> kDialogPictures{{
    {34761, "dialog-new.pic", 250, 130,
     {kestro::host::MakeQuad(30, 50, 90), kestro::host::MakeQuad(50, 70, 110)}, true},
    {34760, "dialog-raised.pic", 250, 130,
     {kestro::host::MakeQuad(90, 50, 30), kestro::host::MakeQuad(110, 70, 50)}, true},
    {34762, "dialog-track.pic", 12, 68,
     {kestro::host::MakeQuad(80, 80, 80), kestro::host::MakeQuad(100, 100, 100)}, false},
    {34763, "dialog-thumb.pic", 12, 12,
     {kestro::host::MakeQuad(220, 220, 60), kestro::host::MakeQuad(240, 240, 80)}, false},
    {34759, "dialog-up.pic", 12, 10,
     {kestro::host::MakeQuad(60, 220, 60), kestro::host::MakeQuad(80, 240, 80)}, false},
    {34764, "dialog-down.pic", 12, 10,
     {kestro::host::MakeQuad(220, 60, 60), kestro::host::MakeQuad(240, 80, 80)}, false},
    {85383, "dialog-mark.pic", 20, 12,
     {kestro::host::MakeQuad(250, 150, 30), kestro::host::MakeQuad(250, 190, 30)}, false},
}};

// A translucent picture's pixel: its stripe's colour, its alpha in the extra
// byte.
kestro::host::Quad DialogPicturePixel(const DialogPicture& picture, int32_t x, int32_t y);
// The picture file's bytes.
std::string DialogPictureFile(const DialogPicture& picture);

// A topic's clip: its file, the tone's pitch (Hz) and length (seconds).
struct TopicClipFile {
    const char* fName;
    int32_t fFrequency;
    const char* fSeconds;
};

inline constexpr std::array<TopicClipFile, 3> kTopicClipFiles{{
    {"ships.amv", 440, "1"},
    {"greeting.amv", 660, "1.5"},
    {"lamp-story.amv", 550, "4"},
}};

// Writes the dialog graphics and the topics' clips into the folder, replacing
// them; false with message set when one cannot be written.
bool WriteConversationMedia(const std::filesystem::path& folder, std::string& message);
