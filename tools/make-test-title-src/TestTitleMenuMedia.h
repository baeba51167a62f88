#pragma once

// The media of the test title's main menu, in the sizes of the menu's areas:
// a striped left picture and resume overlay, a still centre movie long enough
// for the intro and a title movie, each framed inside its edges, a
// button-column movie that draws the seven buttons and lights each one over
// its rollover segment, a background sound and the click sound; and the two
// screens the menu opens, the options and the second screen: each a striped
// picture over the whole frame with a button that leads back to the menu.

#include <array>
#include <filesystem>
#include <string>

#include "host/PixelRect.h"
#include "host/raster/PixelBuffer.h"

struct MenuScreenMedia {
    int32_t fLayout;                           // the interface layout's id
    int32_t fBackItem;                         // the back button's item id
    const char* fPicture;                      // over the whole frame
    std::array<kestro::host::Quad, 3> fStripes;
    const char* fBackPicture;                  // the back button's
    kestro::host::PixelRect fBack;             // where the back button stands
    std::array<kestro::host::Quad, 2> fBackStripes;
};

inline constexpr std::array<MenuScreenMedia, 2> kMenuScreens{{
    {49738, 49841, "options-screen.pic",
     {kestro::host::MakeQuad(40, 90, 60), kestro::host::MakeQuad(70, 120, 80), kestro::host::MakeQuad(30, 60, 50)},
     "options-back.pic", {40, 410, 200, 450},
     {kestro::host::MakeQuad(200, 200, 90), kestro::host::MakeQuad(150, 150, 60)}},
    {50460, 50464, "second-screen.pic",
     {kestro::host::MakeQuad(90, 40, 60), kestro::host::MakeQuad(120, 70, 90), kestro::host::MakeQuad(60, 30, 40)},
     "second-back.pic", {440, 410, 600, 450},
     {kestro::host::MakeQuad(90, 200, 200), kestro::host::MakeQuad(60, 150, 150)}},
}};

// The bytes of a menu screen's picture and of its back button's.
std::string MenuScreenPictureFile(const MenuScreenMedia& screen);
std::string MenuScreenBackFile(const MenuScreenMedia& screen);

// Writes every menu file into the folder, replacing it; false with message set
// when one cannot be written.
bool WriteMenuMedia(const std::filesystem::path& folder, std::string& message);
