// The save and load screen and the game's own services behind it.
#include "game/SaveLoadScreen.h"

#include <algorithm>
#include <cstdio>

#include "content/GameDatabase.h"
#include "content/KVAction.h"
#include "content/KVIFaceLayout.h"
#include "core/Color.h"
#include "game/PlayerPreferences.h"
#include "game/SavedGameFiles.h"
#include "host/FileSystem.h"
#include "objectdb/file/FileStream.h"
#include "platform/Settings.h"
#include "runtime/ActionRunner.h"
#include "runtime/CalloutServices.h"
#include "runtime/GameControl.h"
#include "runtime/InterfaceItemOperations.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObject.h"
#include "runtime/RuntimeKinds.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/TextEntry.h"
#include "runtime/TextEntryServices.h"
#include "screens/EventQueue.h"
#include "screens/MessageNumbers.h"
#include "screens/ScreenEvent.h"

namespace {

constexpr int32_t kTabKey = 9;
constexpr int32_t kReturnKey = 13;
constexpr int32_t kEscapeKey = 27;
constexpr int32_t kUpKey = 38;
constexpr int32_t kDownKey = 40;
// Keys the screen never hands to the name: ')', ',' and '.'.
constexpr int32_t kIgnoredKeys[] = {41, 44, 46};

constexpr int32_t kSlotFontSize = 18;
// These are the places for slot 0. PlaceCaret adds the text's width to the x, and both placing
// methods add 58 to the y for each further slot, so the caret of slot 2 stands at y 2 * 58 + 166 =
// 282.
constexpr int32_t kCaretX = 200;
constexpr int32_t kCaretY = 166;
constexpr int32_t kMarkerX = 194;
constexpr int32_t kMarkerY = 164;
constexpr int32_t kSlotSpacing = 58;


// Slot texts are laid out as plain text: no word breaks, one line, left.
constexpr int32_t kTextLayout1 = 0;
constexpr int32_t kTextLayout2 = 1;
constexpr int32_t kTextLayout3 = 0;

// SelectSlot needs this test because its slot comes from a callout argument. The private methods
// index the three-element arrays without a test and rely on callers passing 0 to 2.
bool IsSlotIndex(int32_t slot) { return slot >= 0 && slot < SaveLoadScreen::kSlotCount; }

// Null when no preferences are set or the object is of another type, so callers test the result
// before using it.
PlayerPreferences* GamePreferences() {
    return dynamic_cast<PlayerPreferences*>(CurrentRuntimeContext().fPreferences);
}

// With no session there is nobody to ask and the answer counts as no, which makes CommitSave leave
// an existing save alone.
bool AskPlayer(uint32_t message) {
    GameSession* const session = CurrentGameSession();
    return session != nullptr && session->Ask(message);
}

// The verb is 0 to open the layout and 1 to close it; CloseLayout passes the 1. The action goes
// through the queue, so its place among the other posts of the caller matters.
void OpenLayout(int32_t layout, int32_t verb, EventQueue& queue) {
    auto* const runner = new ActionRunner();
    runner->SetInterfaceAction(layout, verb);
    queue.PostAttach(runner);
}

RuntimeObject* LiveMenu() {
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    return table != nullptr ? table->FirstOfKind(kMainMenuKind) : nullptr;
}

// The main menu goes off the screen while a save screen shows.
void TakeMenuAway(EventQueue& queue) {
    RuntimeObject* const menu = LiveMenu();
    if (menu == nullptr) return;
    queue.PostShowState(0, menu);
    queue.PostDetach(menu);
}

// A live object of the node kind is taken as the sign that a game stands behind the screen. Commit
// asks this when a load is given up.
bool GameBehind() {
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    return table != nullptr && table->FirstOfKind(kNodeKind) != nullptr;
}

// The resume object: a new main menu, from which the player resumes the
// game paused behind the screen or starts one. One menu at a time: a menu
// still live is the one the player goes back to.
void PostResumeObject(EventQueue& queue) {
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table != nullptr && table->FirstOfKind(kMainMenuKind) != nullptr) return;
    // The maker may be unset or may return null; either way nothing is posted.
    const auto& makeMenu = CurrentCalloutServices().fMakeMainMenu;
    if (RuntimeObject* const menu = makeMenu ? makeMenu() : nullptr) queue.PostAttach(menu);
}

// Flag 1 suspends when a screen opens, and FinishClosing passes 0 to give play back. The two must
// stay paired on the paths that return to play.
void SuspendEverything(int32_t flag, EventQueue& queue) {
    if (RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects) {
        SuspendRuntimeObjects(*table, flag, queue);
    }
}

}  // namespace

SafeString SaveLoadScreenServices::SlotName(int32_t slot) {
    const PlayerPreferences* const preferences = GamePreferences();
    return preferences != nullptr ? preferences->GameSaveName(slot) : SafeString();
}

void SaveLoadScreenServices::SetSlotName(int32_t slot, const String& name) {
    if (PlayerPreferences* const preferences = GamePreferences()) preferences->SetGameSaveName(slot, name);
}

// Having no preferences counts as success, since there is nothing to keep; false is left for a
// write that failed.
bool SaveLoadScreenServices::RecordSlotNames() {
    const PlayerPreferences* const preferences = GamePreferences();
    return preferences == nullptr || preferences->SaveGameSaveNames();
}

std::vector<SafeString> SaveLoadScreenServices::SavedGameNames() {
    std::vector<SafeString> names;
    const std::string pattern = "*" + std::string(kSavedGameExtension);
    for (const kestro::host::DirectoryEntry& entry : DatabaseFileSystem().List(UserDataFolder(), pattern)) {
        // The pattern's extension is matched without regard to case; a saved
        // game's is ".k" exactly.
        if (entry.isDirectory || SavedGameNameExtension(entry.name) != kSavedGameExtension) continue;
        // The test above guarantees that the name ends in the extension, so the subtraction can't
        // run below zero. "Cave.k" gives "Cave"; a file named just ".k" gives an empty name and is
        // left out, as is a name longer than the preferences' text limit.
        const std::string name = entry.name.substr(0, entry.name.size() - kSavedGameExtension.size());
        if (!name.empty() && name.size() <= PlayerPreferences::kMaxTextLength) names.emplace_back(name.c_str());
    }
    return names;
}

// This compares the stored format number only and does not walk the file's contents, so a file can
// pass here when the screen opens and still prove damaged when it is loaded.
bool SaveLoadScreenServices::IsSavedGameFile(const std::string& path) {
    return CheckDatabaseFile(path, kSavedGameFormat);
}

bool SaveLoadScreenServices::FileExists(const std::string& path) { return DatabaseFileSystem().Stat(path).has_value(); }

void SaveLoadScreenServices::PlayClick() { PlayInterfaceSequence(SaveLoadScreen::kClickSequence); }

bool SaveLoadScreenServices::SaveGame(const String& name, EventQueue& queue) { return SaveGameToFile(name, queue); }

LoadOutcome SaveLoadScreenServices::LoadGame(const Path& path, EventQueue& queue) {
    return LoadGameFile(path, queue);
}

void SaveLoadScreenServices::DeleteFile(const std::string& path) { DatabaseFileSystem().Delete(path); }

bool SaveLoadScreenServices::HasLayout(int32_t layout) { return !FindContent<KVIFaceLayout>(layout).IsNull(); }

// A screen the title lacks would leave the player before an empty screen
// with nothing to close: nothing opens, play or the menu stays as it is, and
// the log says why.
bool SaveLoadScreen::TitleHasLayout(int32_t layout) {
    if (fServices.HasLayout(layout)) return true;
    std::fprintf(stderr, "kestro: the %s screen's interface layout %d is not in the title; nothing opens\n",
                 layout == kLoadLayout ? "load" : "save", static_cast<int>(layout));
    return false;
}

void SaveLoadScreen::OpenSaveScreen(EventQueue& queue, int32_t type) {
    // The test comes before any flag is set or event posted, so a refused opening leaves the
    // screen's state as it was.
    if (!TitleHasLayout(kSaveLayout)) return;
    fLoadMode = false;
    // The menu draws over every screen: a save screen asked for while it is
    // up (Alt+S over the menu) would take the keys unseen. The menu goes,
    // and closing the screen brings it back, as its own Save button does.
    const bool overMenu = LiveMenu() != nullptr;
    // A player's save returns to the menu only if the menu was up, which is why overMenu is read
    // before TakeMenuAway. Types 3 and 4 go on to a new game or to quitting instead, and any other
    // value, such as 1, brings a menu.
    fResumeOnClose = type == kPlayerSave ? overMenu : type != kSaveBeforeNewGame && type != kSaveBeforeQuit;
    fDefaultGameAfter = type == kSaveBeforeNewGame;
    fQuitAfter = type == kSaveBeforeQuit;
    TakeMenuAway(queue);
    SuspendEverything(1, queue);
    OpenLayout(kSaveLayout, 0, queue);
}

void SaveLoadScreen::OpenLoadScreen(EventQueue& queue) {
    if (!TitleHasLayout(kLoadLayout)) return;
    fLoadMode = true;
    // The flags are set afresh at each opening because the one screen object is reused; a quit or
    // new game left over from an earlier save would otherwise follow the closing of this screen.
    fResumeOnClose = true;
    fDefaultGameAfter = false;
    fQuitAfter = false;
    SuspendEverything(1, queue);
    OpenLayout(kLoadLayout, 0, queue);
    TakeMenuAway(queue);
}

// The font is built on first use and kept. Drawing and measuring share it, so the caret's place
// agrees with the width of the text shown.
const Font& SaveLoadScreen::SlotFont() {
    if (!fFont.has_value()) {
        fFont.emplace();
        fFont->SetKind(Font::kCourierNewKind, kSlotFontSize, false, false, 0);
    }
    return *fFont;
}

void SaveLoadScreen::ShowSlotText(int32_t slot, const String& text, EventQueue& queue) {
    Color colour;
    Color::FromStandardIndex(colour, 0);
    CurrentTextEntryServices().ShowText(SlotTexts()[static_cast<size_t>(slot)], text, queue, colour, SlotFont(),
                                        kTextLayout1, kTextLayout2, kTextLayout3);
}

void SaveLoadScreen::ShowSlot(int32_t slot, EventQueue& queue) {
    const auto index = static_cast<size_t>(slot);
    if (!fDamaged[index]) {
        ShowSlotText(slot, fSlotNames[index], queue);
        return;
    }
    // The mark goes into the displayed text only. fSlotNames keeps the plain name, from which the
    // file's path is still made.
    const std::string label = StandardText(fSlotNames[index]) + kDamagedMark;
    ShowSlotText(slot, String(label.c_str()), queue);
}

void SaveLoadScreen::PlaceCaret(int32_t slot, const String& text, EventQueue& queue) {
    TextEntryServices& services = CurrentTextEntryServices();
    // Empty text is not measured and puts the caret at the left edge. A text 35 wide in slot 1
    // puts it at x 235, y 224.
    const int32_t width = text.Length() == 0 ? 0 : services.TextWidth(text, SlotFont());
    services.PlaceItem(kCaret, Point(width + kCaretX, slot * kSlotSpacing + kCaretY), queue);
}

void SaveLoadScreen::PlaceMarker(int32_t slot, EventQueue& queue) {
    CurrentTextEntryServices().PlaceItem(fLoadMode ? kLoadMarker : kSaveMarker,
                                         Point(kMarkerX, slot * kSlotSpacing + kMarkerY), queue);
}

// Runs after OpenSaveScreen or OpenLoadScreen, whose fLoadMode decides which items are used here.
// Names are read and checked first, then empty slots are filled, then the slots are shown, so the
// player sees the settled list.
void SaveLoadScreen::Init(EventQueue& queue) {
    SlotFont();
    fSelectedSlot = 0;
    fTypedName = SafeString();
    fNamedSlots = 0;
    SetOpen(true);
    if (!fLoadMode) PlaceCaret(0, fTypedName, queue);
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        SafeString& name = fSlotNames[static_cast<size_t>(slot)];
        bool& damaged = fDamaged[static_cast<size_t>(slot)];
        name = fServices.SlotName(slot);
        damaged = false;
        if (!name.IsEmpty()) {
            const std::string path = SlotSavedGamePath(StandardText(name));
            // Three cases follow: a name with a separator or colon gives an empty path and is
            // dropped, a name whose file is absent is dropped too, and a file that is there but
            // fails the check keeps its slot as damaged.
            if (path.empty() || !fServices.IsSavedGameFile(path)) {
                // A damaged save may still be worth something to the player:
                // only a name that names nothing goes.
                damaged = !path.empty() && fServices.FileExists(path);
                if (!damaged) {
                    fServices.SetSlotName(slot, SafeString());
                    name = SafeString();
                }
            }
        }
    }
    // This must follow the loop above, so that slots emptied there can take a found game, and
    // precede the showing and counting below, so that found games are included.
    ListUnnamedSavedGames();
    for (int32_t slot = 0; slot < kSlotCount; ++slot) ShowSlot(slot, queue);
    if (!fLoadMode) return;
    for (const SafeString& name : fSlotNames) {
        if (!name.IsEmpty()) ++fNamedSlots;
    }
    // Going from the last slot down leaves the lowest named one selected: with slots 1 and 2
    // named, 2 is set first and then 1. With no names the selection stays 0.
    for (int32_t slot = kSlotCount - 1; slot >= 0; --slot) {
        if (!fSlotNames[static_cast<size_t>(slot)].IsEmpty()) fSelectedSlot = slot;
    }
    PlaceMarker(fSelectedSlot, queue);
}

void SaveLoadScreen::ListUnnamedSavedGames() {
    std::vector<SafeString> found;
    for (const SafeString& name : fServices.SavedGameNames()) {
        // Names are compared without regard to case, so a slot named "cave" already covers the
        // file "Cave.k" and the game is not listed twice.
        const bool named = std::any_of(fSlotNames.begin(), fSlotNames.end(),
                                       [&name](const SafeString& slot) { return slot.CompareNoCase(name) == 0; });
        if (!named) found.push_back(name);
    }
    auto next = found.begin();
    // The slot loop and next move together: named slots are passed over without using up a found
    // game, and an unreadable file is passed over without using up a slot. With "Cave" in slot 0
    // and "Lake" and "Mine" found, these go to slots 1 and 2.
    for (int32_t slot = 0; slot < kSlotCount && next != found.end(); ++slot) {
        if (!fSlotNames[static_cast<size_t>(slot)].IsEmpty()) continue;
        // Only a saved game the game reads takes a slot.
        while (next != found.end() && !fServices.IsSavedGameFile(SlotSavedGamePath(StandardText(*next)))) ++next;
        if (next == found.end()) break;
        fSlotNames[static_cast<size_t>(slot)] = *next;
        ++next;
    }
}

void SaveLoadScreen::ItemActivated(int32_t itemId, EventQueue& queue) {
    if (!fOpen) return;
    if (itemId == (fLoadMode ? kLoadMarker : kSaveMarker)) {
        PlaceMarker(fSelectedSlot, queue);
        return;
    }
    if (!fLoadMode && itemId == kCaret) {
        PlaceCaret(fSelectedSlot, fTypedName, queue);
        return;
    }
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        if (SlotTexts()[static_cast<size_t>(slot)] != itemId) continue;
        // Typed text is not in fSlotNames until the save succeeds, so the selected slot must be
        // shown from fTypedName or the player's typing would vanish from view.
        if (!fLoadMode && slot == fSelectedSlot && !fTypedName.IsEmpty()) {
            ShowSlotText(slot, fTypedName, queue);
        } else {
            ShowSlot(slot, queue);
        }
        return;
    }
}

void SaveLoadScreen::StartTypingIn(int32_t slot, EventQueue& queue) {
    // Showing the listed names again wipes text half typed into the slot being left. As fTypedName
    // is then cleared, Return without further typing saves under the new slot's listed name.
    for (int32_t i = 0; i < kSlotCount; ++i) ShowSlot(i, queue);
    fSelectedSlot = slot;
    fTypedName = SafeString();
    PlaceCaret(slot, fTypedName, queue);
    PlaceMarker(slot, queue);
}

std::optional<int32_t> SaveLoadScreen::NextNamedSlot(bool forward) const {
    if (fNamedSlots < 2) return std::nullopt;
    // Going back adds 2 instead of subtracting 1, so the remainder is not negative: from slot 0,
    // (0 + 2) % 3 = 2.
    const int32_t step = forward ? 1 : kSlotCount - 1;
    int32_t candidate = (fSelectedSlot + step) % kSlotCount;
    // With at least two of three slots named, at most one is empty, so a single extra step is
    // enough. With slots 0 and 2 named, forward from 0 meets the empty 1 and goes on to 2.
    if (fNamedSlots < kSlotCount && fSlotNames[static_cast<size_t>(candidate)].IsEmpty()) {
        candidate = (candidate + step) % kSlotCount;
    }
    if (fSlotNames[static_cast<size_t>(candidate)].IsEmpty()) return std::nullopt;
    return candidate;
}

void SaveLoadScreen::KeyPress(const EventParamRef& key, const KVAction* action, EventQueue& queue) {
    // The key's value is read from the action's trigger, so without one there is nothing to
    // handle.
    KVTrigger* const trigger = action != nullptr ? action->GetTrigger() : nullptr;
    if (trigger == nullptr) return;
    const int32_t code = GetTriggerEventValue(key, trigger);
    switch (code) {
        case kTabKey:
        case kDownKey:
        case kUpKey: {
            const bool forward = code != kUpKey;
            if (fLoadMode) {
                if (const std::optional<int32_t> next = NextNamedSlot(forward)) {
                    fSelectedSlot = *next;
                    PlaceMarker(fSelectedSlot, queue);
                }
            } else {
                // In save mode empty slots are stops as well, since a new save may go into one;
                // the step wraps round as in NextNamedSlot.
                StartTypingIn((fSelectedSlot + (forward ? 1 : kSlotCount - 1)) % kSlotCount, queue);
            }
            return;
        }
        case kReturnKey:
            Commit(true, queue);
            return;
        case kEscapeKey:
            Commit(false, queue);
            return;
        default:
            break;
    }
    for (const int32_t ignored : kIgnoredKeys) {
        if (code == ignored) return;
    }
    if (fLoadMode) return;
    // The filter edits fTypedName in place with a limit of 21 characters. If the text should be
    // longer, the caret keeps its last place.
    FilterTypedKey(key, action, fTypedName, kLongestName);
    ShowSlotText(fSelectedSlot, fTypedName, queue);
    if (fTypedName.Length() <= kLongestName) PlaceCaret(fSelectedSlot, fTypedName, queue);
}

void SaveLoadScreen::SelectSlot(int32_t slot, EventQueue& queue) {
    if (!IsSlotIndex(slot)) return;
    if (fLoadMode) {
        // An empty slot has nothing to load, so a click there leaves the selection unchanged. In
        // save mode a click starts the typing over, even in the slot already selected.
        if (fSlotNames[static_cast<size_t>(slot)].IsEmpty()) return;
        fSelectedSlot = slot;
        PlaceMarker(slot, queue);
        return;
    }
    StartTypingIn(slot, queue);
}

void SaveLoadScreen::Commit(bool ok, EventQueue& queue) {
    fServices.PlayClick();
    if (!ok) {
        CloseLayout(fLoadMode ? kLoadLayout : kSaveLayout, queue);
        FinishClosing(queue);
        // A load given up with a game behind the screen leaves that game to
        // be resumed from the menu.
        if (fLoadMode && GameBehind()) SetResumeAvailable(1);
        return;
    }
    if (!fLoadMode) {
        CommitSave(queue);
        return;
    }
    const std::string path = SlotSavedGamePath(StandardText(fSlotNames[static_cast<size_t>(fSelectedSlot)]));
    const LoadOutcome outcome = fServices.LoadGame(Path(String(path.c_str())), queue);
    // The player has been told; a file that is no saved game or does not
    // hold together keeps its slot's name, listed as damaged.
    if (outcome == LoadOutcome::kNotSavedGame || outcome == LoadOutcome::kDamaged) {
        fDamaged[static_cast<size_t>(fSelectedSlot)] = true;
        ShowSlot(fSelectedSlot, queue);
    }
    // A started load replaces the scene; any other stays on the screen.
    if (outcome == LoadOutcome::kStarted) SetOpen(false);
}

void SaveLoadScreen::CommitSave(EventQueue& queue) {
    const size_t selected = static_cast<size_t>(fSelectedSlot);
    // What was typed wins; with nothing typed, the slot is saved again under its listed name. The
    // name is held as a copy because fSlotNames is changed further down.
    const SafeString name = !fTypedName.IsEmpty() ? fTypedName : fSlotNames[selected];
    if (name.IsEmpty()) {
        TellPlayer(kNoSaveNameMessage);
        return;
    }
    std::optional<int32_t> duplicate;
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        // The name isn't empty here, so empty slots don't match. The selected slot is left out, as
        // keeping its own name is a replacement and not a duplicate.
        if (slot != fSelectedSlot && fSlotNames[static_cast<size_t>(slot)].CompareNoCase(name) == 0) duplicate = slot;
    }
    // Taken before the slot is renamed, since afterwards the old file could no longer be found.
    const std::string oldPath = SlotSavedGamePath(StandardText(fSlotNames[selected]));
    // A question comes only when a listed save is at stake, and a duplicate in another slot is the
    // one asked about when both apply. Declining returns with the screen open and the typed name
    // kept.
    if ((!fSlotNames[selected].IsEmpty() || duplicate.has_value()) &&
        !AskPlayer(duplicate.has_value() ? kDuplicateSlotMessage : kReplaceSlotMessage)) {
        return;
    }
    const std::string path = SlotSavedGamePath(StandardText(name));
    // The preferences the save writes and the names are one write of the
    // settings, made once the file holds the save. Were it to fail or never
    // come, the file still takes a slot under its name on the next opening.
    SettingsChanges changes;
    if (!path.empty() && fServices.SaveGame(String(path.c_str()), queue)) {
        if (duplicate.has_value()) {
            // The name moves to the selected slot; left here too, two slots would list the same
            // file. The loop below carries the emptied name into the preferences.
            fSlotNames[static_cast<size_t>(*duplicate)] = SafeString();
            fDamaged[static_cast<size_t>(*duplicate)] = false;
        }
        fSlotNames[selected] = name;
        fDamaged[selected] = false;
        // The preferences name what the screen listed, the saved games found
        // unnamed included; the slot saved into is named last, as the
        // previous game.
        for (int32_t slot = 0; slot < kSlotCount; ++slot) {
            const SafeString& listed = fSlotNames[static_cast<size_t>(slot)];
            // Only names that differ are set, because setting a name also makes its slot the
            // previous game.
            if (slot != fSelectedSlot && fServices.SlotName(slot) != listed) fServices.SetSlotName(slot, listed);
        }
        fServices.SetSlotName(fSelectedSlot, name);
        fServices.RecordSlotNames();
        changes.End();
        // The old file goes only after the new names are recorded. Typing "Lake" over "Cave"
        // deletes Cave.k, but saving again under the same name must not delete the file just
        // written, hence the comparison.
        if (!oldPath.empty() && !SameFile(Path(String(oldPath.c_str())), Path(String(path.c_str())))) {
            fServices.DeleteFile(oldPath);
        }
    }
    changes.End();
    CloseLayout(kSaveLayout, queue);
    FinishClosing(queue);
}

void SaveLoadScreen::CloseLayout(int32_t layout, EventQueue& queue) { OpenLayout(layout, 1, queue); }

void SaveLoadScreen::FinishClosing(EventQueue& queue) {
    if (fResumeOnClose) {
        // Both layouts are closed whichever screen was up, and this is posted before the new menu.
        CloseLayout(kSaveLayout, queue);
        CloseLayout(kLoadLayout, queue);
        PostResumeObject(queue);
    }
    if (fQuitAfter) SetPendingRequestFromValue(queue, GameRequest::kQuit);
    if (fDefaultGameAfter) {
        StartDefaultGame(queue);
        if (GameSession* const session = CurrentGameSession()) session->SyncLayers();
    }
    // Play is released when neither a menu nor quitting follows: after a save made in play, and
    // after the default game has been started. With a menu coming up, things stay suspended behind
    // it.
    if (!fQuitAfter && !fResumeOnClose) SuspendEverything(0, queue);
    SetOpen(false);
}

// fOpen and the keyboard's name-entry flag must agree, so the open state is changed only through
// here.
void SaveLoadScreen::SetOpen(bool open) {
    fOpen = open;
    SetNameEntryFlag(open ? 1 : 0);
}

SaveLoadScreen& TheSaveLoadScreen() {
    // The services are declared first because the screen keeps a reference to them; statics are
    // destroyed in reverse order, so they outlive it.
    static SaveLoadScreenServices services;
    static SaveLoadScreen screen(services);
    return screen;
}

bool IsSaveLoadScreenOpen() { return TheSaveLoadScreen().IsOpen(); }
