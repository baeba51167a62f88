#pragma once

// The thin callout bodies that pass their arguments on to other game code:
// the debugger stop, the scrolling-text start and the copy of an asset's
// text.
// (1) BreakPoint never stops the process: it only writes a line to the log,
//     so a game run without a debugger goes on.

#include <cstdint>

#include "core/String.h"

class EventQueue;

// The body of BreakPoint: logs that the script reached a break point.
void BreakPoint();
// The body of ScrollTextInit: shows the item's area through the main
// scrolling text list with no asset, in standard colour 18 and Courier New.
void ScrollTextInit(int32_t itemId, EventQueue& queue);
// The body of AssetTextInto: the current-language text of the asset of the
// id goes into text; text stays as it was when there is no such asset.
void AssetTextInto(int32_t assetId, SafeString& text);
