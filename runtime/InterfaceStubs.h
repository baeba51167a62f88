#pragma once

// Stand-ins for the interface item operations and the text entry operations
// that other work builds; they do nothing until it lands.

#include <cstdint>

#include "core/Rect.h"

class Color;
class EventParamRef;
class EventQueue;
class Font;
class KVAction;

void SetFocusedItem(int32_t itemId);
void OpenSBaseEntry();
void SBaseEntryKeyPress(const EventParamRef& argument, KVAction* action, EventQueue& queue);
void RelocateInterfaceItem(EventQueue& queue, int32_t itemId, const Rect& rect);
void ShowAssetInNamedObject(int32_t itemId, int32_t assetId, EventQueue& queue, const Color& colour, const Font& font,
                            int32_t word1, int32_t word2, int32_t word3);
void ShowAssetTextInItemArea(int32_t itemId, int32_t assetId, EventQueue& queue, const Color& colour,
                             const Font& font);
