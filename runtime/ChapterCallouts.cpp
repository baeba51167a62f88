// The forwarding callout bodies.
#include "runtime/ChapterCallouts.h"

#include <iostream>
#include <optional>

#include "core/Color.h"
#include "core/Font.h"
#include "runtime/InterfaceItemOperations.h"
#include "runtime/TextEntryServices.h"

void BreakPoint() { std::clog << "kestro: script break point reached; play goes on\n"; }

void ScrollTextInit(int32_t itemId, EventQueue& queue)
{
    // Only the colour and the font are prepared here; the first 0 in the call below is the asset
    // id and stands for no asset.
    Color colour;
    Color::FromStandardIndex(colour, Color::kBlack);
    Font font;
    font.SetKind(Font::kCourierNewKind, 0, false, false, 0);
    ShowAssetTextInItemArea(itemId, 0, queue, colour, font);
}

void AssetTextInto(int32_t assetId, SafeString& text)
{
    // An unknown id yields an empty optional, which must be tested before it is dereferenced.
    const std::optional<SafeString> found = CurrentTextEntryServices().AssetText(assetId);
    if (found.has_value()) text = *found;
}
