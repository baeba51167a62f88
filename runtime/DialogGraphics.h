#pragma once

// The dialog graphics: the seven program-wide pictures the conversation box
// is framed with, numbered 3, 4 and 6 to 10, loaded once for the whole run.
// (1) A picture that cannot be had shows message 15 of the string library,
//     naming "dialog graphics" or the picture's file, and the pictures made
//     before it stay.

#include <cstdint>
#include <functional>

#include "core/String.h"

class AssetPlayers;
class DisplayElement;
class ScreenManager;
struct MediaSettings;

// The asset ids of the pictures, in the order of their numbers.
inline constexpr int32_t kDialogGraphicNumbers[] = {3, 4, 6, 7, 8, 9, 10};
inline constexpr int32_t kDialogGraphicAssets[] = {34761, 34760, 34762, 34763, 34759, 34764, 85383};

// Told the name a failed load shows: "dialog graphics" or a file name.
using DialogGraphicsFailure = std::function<void(const String& name)>;

// Makes every picture not yet made; true when all seven are there, with the
// two backgrounds (3 and 4) blended. A failure tells its name.
bool LoadDialogGraphics(const MediaSettings& settings, AssetPlayers& players, const DialogGraphicsFailure& failed);
// Loads through the running context and shows a failure as message 15 of
// the application's string library; told, when given, says whether it was
// shown.
bool LoadDialogGraphics(bool* told = nullptr);
// The picture of that number; null before it is made or for another number.
DisplayElement* DialogGraphic(int32_t number);
DisplayElement* GetDialogGraphic8();
// The two panel elements the runtime keeps, whose fill follows the player's
// translucency: the shared one is the new topics' background (graphic 3),
// the second the raised topics' (graphic 4). Null before they are made.
DisplayElement* SharedPanelElement();
DisplayElement* SecondPanelElement();
// Deletes every picture made, after the two topic lists have let go of
// them and of their lines.
void DeleteDialogGraphics();
// The conversation box's set-up at start-up: loads the dialog graphics
// through the running context, gives the screen's hit test the frames of
// the box (graphic 3) and of its scroll track (graphic 6), then gives both
// topic lists their font and colours; false when a graphic cannot be made or
// the font cannot be set, the player told why in one message: the graphic's
// file, or else the screen's set-up failure.
bool SetupPanelTextGroups(ScreenManager& screen);
