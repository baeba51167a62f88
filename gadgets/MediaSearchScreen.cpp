// The media search screen: its search text, its caret and the lookup of the
// typed word among the record items' keywords.
#include "gadgets/MediaSearchScreen.h"

#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "runtime/ActionRunner.h"
#include "runtime/PendingEmailQueue.h"
#include "runtime/TextEntry.h"
#include "runtime/TextEntryServices.h"
#include "screens/EventQueue.h"

namespace {

constexpr int32_t kScreenFontSize = 14;

}  // namespace

// The one State is a function-local static, built at the first call and shared by the class's
// static methods, so the typed text outlives any single visit to the screen.
MediaSearchScreen::State& MediaSearchScreen::Screen()
{
    static State screen;
    return screen;
}

const Font& MediaSearchScreen::ScreenFont()
{
    // The font is built on demand. A drawing call that comes after Release therefore makes a new
    // one by itself and does not depend on Init having run.
    std::optional<Font>& font = Screen().fFont;
    if (!font.has_value()) {
        font.emplace();
        font->SetKind(Font::kCourierNewKind, kScreenFontSize, false, false, 0);
    }
    return *font;
}

Color MediaSearchScreen::ScreenColour() { return Color::FromStandard(Color::kBlack); }

const SafeString& MediaSearchScreen::SearchText() { return Screen().fSearchText; }

void MediaSearchScreen::ResetKeptState()
{
    Screen().fSearchText = SafeString("");
    Release();
}

void MediaSearchScreen::Init(EventQueue& queue)
{
    SetCurrentForwardedObject(0);
    ScreenFont();
    CurrentTextEntryServices().EnableItem(kRecordButton, false, queue);
    // Init does not touch the search text, so the caret is placed for whatever text the last visit
    // left behind, which need not be empty.
    PlaceCaret(queue);
    SetFocusedItem(kEntryItem);
}

void MediaSearchScreen::KeyPress(const EventParamRef& argument, const KVAction* action, EventQueue& queue)
{
    State& screen = Screen();
    // EntryKey edits the kept text in place through the reference. When it answers false, the
    // method leaves before the redraw and the caret stays where it was.
    if (!EntryKey(argument, action, screen.fSearchText, kLongestText, kReturnTrigger, kReturnList, queue)) return;
    CurrentTextEntryServices().ShowText(kEntryItem, screen.fSearchText, queue, ScreenColour(), ScreenFont(), 0, 1, 0);
    PlaceCaret(queue);
}

void MediaSearchScreen::Search(EventQueue& queue)
{
    State& screen = Screen();
    TextEntryServices& services = CurrentTextEntryServices();
    // The echo has to come before LowerCaseText, which changes the kept text itself: "Paris" is
    // echoed as typed but looked up as "paris". The text may be emptied only after Find, which
    // reads it from the shared state and not from a parameter.
    services.ShowText(kEchoItem, screen.fSearchText, queue, ScreenColour(), ScreenFont(), 0, 1, 0);
    LowerCaseText(screen.fSearchText);
    Find(queue);
    screen.fSearchText = SafeString("");
    services.ShowText(kEntryItem, screen.fSearchText, queue, ScreenColour(), ScreenFont(), 0, 1, 0);
    PlaceCaret(queue);
}

// References handed out by ScreenFont are dead after this call, so callers fetch the font again
// for each use.
void MediaSearchScreen::Release() { Screen().fFont.reset(); }

void MediaSearchScreen::Find(EventQueue& queue)
{
    TextEntryServices& services = CurrentTextEntryServices();
    bool found = false;
    for (const int32_t record : kRecordItems) {
        std::vector<ObjectRef<KVAssetRef>> assets;
        services.CollectAssets(assets, record);
        // The order of the two tests matters: a match proves that the list has at least two
        // assets, which makes front() valid. A record whose first asset is null is passed over
        // even when a keyword matches, and the search goes on with the next item.
        if (!MatchKeywordAssets(Screen().fSearchText, assets) || assets.front().IsNull()) continue;
        services.ShowTextInReadout(assets.front()->fID, queue, ScreenColour(), ScreenFont());
        SetCurrentForwardedObject(assets.front()->fID);
        services.EnableItem(kRecordButton, true, queue);
        found = true;
        break;
    }
    if (found) {
        services.RunActionList(kFoundTrigger, kFoundList, queue);
        // The forwarded object is read back after the found list has run, so the comparison uses
        // the value current at that moment.
        if (CurrentForwardedObject() == kRecordWithExtra) {
            auto* const enable = new ActionRunner();
            enable->SetEnableAction(KVAssetRef::kClassId, kRecordExtraAsset, true);
            queue.PostAttach(enable);
        }
        return;
    }
    services.RunActionList(kFailedTrigger, kFailedList, queue);
    services.ShowTextInReadout(kNotFoundText, queue, ScreenColour(), ScreenFont());
    // A miss drops the record forwarded by an earlier search and disables its button, so an old
    // result is not left selectable beside the not-found text.
    SetCurrentForwardedObject(0);
    services.EnableItem(kRecordButton, false, queue);
}

void MediaSearchScreen::PlaceCaret(EventQueue& queue)
{
    PlaceEntryCaret(Screen().fSearchText, kLongestText, ScreenFont(), kCaretItem, Point(kCaretLeft, kCaretTop), queue);
}

bool MatchKeywordAssets(const String& text, const std::vector<ObjectRef<KVAssetRef>>& assets)
{
    if (assets.size() < 2) return false;
    TextEntryServices& services = CurrentTextEntryServices();
    // Null keywords are skipped without ending the search: for {record, null, keyword}, index 1 is
    // passed over and index 2 is still compared.
    for (size_t index = 1; index < assets.size(); ++index) {
        if (assets[index].IsNull()) continue;
        if (SameTextNoCase(services.TextOf(*assets[index].Get()), text)) return true;
    }
    return false;
}
