#pragma once

// The media search screen: a terminal page where the player types a word and
// gets the one media record filed under it. Each record item's asset list
// holds the record (its first asset, a text shown in the record text box) and
// then the record's keywords. A found record becomes the object the data
// terminal forwards.
// (1) The first asset of a record item is never a keyword: a record item with
//     one asset is never found, and the record's own text does not find it.
// (2) Records are searched in kRecordItems order and the first match wins.
// (3) The search text never grows past kLongestText characters, is emptied by
//     every search and survives Release; the caret follows it.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/Color.h"
#include "core/Font.h"
#include "core/ObjectRef.h"
#include "core/String.h"

class EventParamRef;
class EventQueue;
class KVAction;
class KVAssetRef;

class MediaSearchScreen {
public:
    static constexpr int32_t kEntryItem = 50746;
    static constexpr int32_t kEchoItem = 55039;
    static constexpr int32_t kCaretItem = 64442;
    static constexpr int32_t kRecordButton = 55036;
    static constexpr int32_t kNotFoundText = 58348;
    // The record whose finding enables kRecordExtraAsset.
    static constexpr int32_t kRecordWithExtra = 55591;
    static constexpr int32_t kRecordExtraAsset = 21068;
    static constexpr std::array<int32_t, 16> kRecordItems{55604, 55574, 55575, 55576, 55577, 55578, 55579, 55580,
                                                          55581, 55582, 91114, 91117, 91118, 91125, 91127, 91131};
    static constexpr uint32_t kLongestText = 25;
    static constexpr int32_t kCaretLeft = 377;
    static constexpr int32_t kCaretTop = 50;
    // What the return key runs: (trigger, action list).
    static constexpr int32_t kReturnTrigger = 59661;
    static constexpr int32_t kReturnList = 59660;
    // What a search runs after it found a record, and after it found none;
    // the ING terminal's searches run the same pairs.
    static constexpr int32_t kFoundTrigger = 90693;
    static constexpr int32_t kFoundList = 90694;
    static constexpr int32_t kFailedTrigger = 90037;
    static constexpr int32_t kFailedList = 90038;

    // Forgets the forwarded object, makes the font, disables the record
    // button, places the caret and gives the entry field the focus.
    static void Init(EventQueue& queue);
    // The key of the action's trigger event named by argument: the return key
    // runs the screen's script, any other edits the search text.
    static void KeyPress(const EventParamRef& argument, const KVAction* action, EventQueue& queue);
    // Echoes the search text, looks it up lower-cased and empties it.
    static void Search(EventQueue& queue);
    // Releases the font; the next Init makes it again.
    static void Release();

    // What the screen holds, for its callers' checks.
    static const SafeString& SearchText();
    // Empties the search text and releases the font.
    static void ResetKeptState();

private:
    struct State {
        SafeString fSearchText;
        std::optional<Font> fFont;
    };
    static State& Screen();
    static const Font& ScreenFont();
    static Color ScreenColour();
    static void Find(EventQueue& queue);
    static void PlaceCaret(EventQueue& queue);
};

// True when the list holds at least two assets and the text of one after the
// first equals text, compared without case.
bool MatchKeywordAssets(const String& text, const std::vector<ObjectRef<KVAssetRef>>& assets);
