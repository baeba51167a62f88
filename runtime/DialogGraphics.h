#pragma once

// The dialog graphics: the seven program-wide pictures the conversation box
// is framed with, numbered 3, 4 and 6 to 10, loaded once for the whole run.
// (1) A picture that cannot be had shows message 15 of the string library,
//     naming "dialog graphics" or the picture's file, and the pictures made
//     before it stay.

#include <cstdint>

class AssetPlayers;
class DisplayElement;
class ResourceModule;
struct MediaSettings;

// The asset ids of the pictures, in the order of their numbers.
inline constexpr int32_t kDialogGraphicNumbers[] = {3, 4, 6, 7, 8, 9, 10};
inline constexpr int32_t kDialogGraphicAssets[] = {34761, 34760, 34762, 34763, 34759, 34764, 85383};

// Makes every picture not yet made; true when all seven are there. A failure
// shows its message through the string library, when one is given.
bool LoadDialogGraphics(const MediaSettings& settings, AssetPlayers& players, const ResourceModule* strings);
// Loads through the running context and the application's string library.
bool LoadDialogGraphics();
// The picture of that number; null before it is made or for another number.
DisplayElement* DialogGraphic(int32_t number);
DisplayElement* GetDialogGraphic8();
// Deletes every picture made.
void DeleteDialogGraphics();
