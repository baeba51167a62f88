#pragma once

// The in-game save and load screen: three named slots, the name typed into a
// slot, the choice of a slot by key or click, and the commit that saves into
// the slot or loads the slot's game.
// (1) A slot index outside 0 to 2 is ignored.
// (2) A slot whose name names no file (a name with a folder part names
//     none) is emptied when the screen opens. A slot whose file is there but
//     is no saved game the game can load keeps its name, in the preferences
//     too, and is shown marked damaged; loading it tells the player why it
//     can't be loaded, and saving into it replaces the file.
// (3) A save into a slot changes the slot names only once the file holds the
//     new save; the file of the slot's old name goes only then, and only when
//     its name differs from the new one's. The preferences and the names
//     are written together, once, after the save.
// (4) The saved games in the data folder are what the slots list: the
//     names in the preferences only name and order them. A saved game there
//     that no slot names (its name was never written, or was lost with the
//     settings) takes an empty slot under its file name when the screen
//     opens, in the order of the names, as many as there are empty slots.
// (5) Opening the screen writes nothing: a name emptied or found there is
//     written with the next save.
// (6) The screen counts as open from its set-up until it is closed, also
//     while it stays shown after a declined question or a load that did not
//     start; while it is open the keyboard hands it Escape and the arrows.
// (7) Closing the load screen or the menu's save screen brings a new main
//     menu, never a bare screen; a load given up while a game stands behind
//     it leaves that game to be resumed from there.
// (8) The slot names, the marker and the caret stand where the screen's
//     state puts them whatever order the layout lists its items in: the
//     set-up shows them on the items already up, and an item that comes up
//     while the screen is open is given its part at once.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/EventArgs.h"
#include "core/Font.h"
#include "core/String.h"
#include "game/SavedGames.h"

class EventQueue;
class KVAction;
class Path;

// What the screen asks of the game beyond its items and questions; the
// game's own by default, a test's overrides where it records.
class SaveLoadScreenServices {
public:
    virtual ~SaveLoadScreenServices() = default;
    // The slot names kept in the player's preferences; setting one makes its
    // slot the previous game, in memory: RecordSlotNames writes them to the
    // settings, false when they could not be kept.
    virtual SafeString SlotName(int32_t slot);
    virtual void SetSlotName(int32_t slot, const String& name);
    virtual bool RecordSlotNames();
    // The names of the saved games in the user's data folder: each file
    // "NAME.k" that is no folder, as NAME, in the order of their names.
    virtual std::vector<SafeString> SavedGameNames();
    // Whether the file is a database of the saved-game format.
    virtual bool IsSavedGameFile(const std::string& path);
    // Whether anything is there under the path.
    virtual bool FileExists(const std::string& path);
    // The click sequence every commit plays.
    virtual void PlayClick();
    virtual bool SaveGame(const String& name, EventQueue& queue);
    virtual LoadOutcome LoadGame(const Path& path, EventQueue& queue);
    virtual void DeleteFile(const std::string& path);
    // Whether the title holds the interface layout.
    virtual bool HasLayout(int32_t layout);
};

class SaveLoadScreen {
public:
    static constexpr int32_t kSlotCount = 3;
    // The longest name typed into a slot.
    static constexpr uint32_t kLongestName = 21;

    // The screens' layouts, slot texts, caret, markers and click sequence.
    static constexpr int32_t kSaveLayout = 82537;
    static constexpr int32_t kLoadLayout = 82634;
    static constexpr std::array<int32_t, kSlotCount> kSaveSlotTexts{82556, 82557, 82558};
    static constexpr std::array<int32_t, kSlotCount> kLoadSlotTexts{82826, 82827, 82828};
    static constexpr int32_t kCaret = 82561;
    static constexpr int32_t kSaveMarker = 83314;
    static constexpr int32_t kLoadMarker = 83320;
    static constexpr int32_t kClickSequence = 67518;
    // What follows the name of a slot whose file is damaged.
    static constexpr const char* kDamagedMark = " (DAMAGED)";

    // Why the save screen opens: a save the player asked for, saves on
    // leaving for a new game or for quitting; any other value is a save from
    // which play resumes.
    enum OpenType : int32_t { kPlayerSave = 0, kSaveBeforeNewGame = 3, kSaveBeforeQuit = 4 };

    explicit SaveLoadScreen(SaveLoadScreenServices& services) : fServices(services) {}
    const SaveLoadScreenServices& Services() const { return fServices; }

    void OpenSaveScreen(EventQueue& queue, int32_t type);
    void OpenLoadScreen(EventQueue& queue);
    // The set-up the screen's layout runs.
    void Init(EventQueue& queue);
    // The key of the action's trigger event named by key.
    void KeyPress(const EventParamRef& key, const KVAction* action, EventQueue& queue);
    void SelectSlot(int32_t slot, EventQueue& queue);
    // ok: save or load; 0 cancels.
    void Commit(bool ok, EventQueue& queue);
    // An interface item came up: while the screen is open, one of its slot
    // texts shows its slot, its marker stands at the selection and the
    // caret after the typed name.
    void ItemActivated(int32_t itemId, EventQueue& queue);

    bool IsOpen() const { return fOpen; }
    bool LoadMode() const { return fLoadMode; }
    int32_t SelectedSlot() const { return fSelectedSlot; }
    const SafeString& TypedName() const { return fTypedName; }
    const SafeString& SlotNameShown(int32_t slot) const { return fSlotNames[static_cast<size_t>(slot)]; }
    bool SlotDamaged(int32_t slot) const { return fDamaged[static_cast<size_t>(slot)]; }

private:
    bool TitleHasLayout(int32_t layout);
    const std::array<int32_t, kSlotCount>& SlotTexts() const { return fLoadMode ? kLoadSlotTexts : kSaveSlotTexts; }
    const Font& SlotFont();
    void ShowSlotText(int32_t slot, const String& text, EventQueue& queue);
    // The slot's name as listed: marked when its file is damaged.
    void ShowSlot(int32_t slot, EventQueue& queue);
    void PlaceCaret(int32_t slot, const String& text, EventQueue& queue);
    void PlaceMarker(int32_t slot, EventQueue& queue);
    // Save mode: the slot texts as named, slot selected, nothing typed.
    void StartTypingIn(int32_t slot, EventQueue& queue);
    // Empty slots take the saved games of the data folder that no slot names.
    void ListUnnamedSavedGames();
    // Load mode: the next named slot after the selected one, forward or back.
    std::optional<int32_t> NextNamedSlot(bool forward) const;
    void CommitSave(EventQueue& queue);
    void CloseLayout(int32_t layout, EventQueue& queue);
    // The closing steps: the load screen and a save screen opened over the
    // menu post the resume object (a new menu); the save screen of Alt+S in
    // play gives play back; a save before quitting or a new game goes on to
    // that.
    void FinishClosing(EventQueue& queue);
    // The open flag, which the keyboard also reads as the name-entry flag.
    void SetOpen(bool open);

    SaveLoadScreenServices& fServices;
    bool fLoadMode = false;
    bool fResumeOnClose = false;
    bool fDefaultGameAfter = false;
    bool fQuitAfter = false;
    bool fOpen = false;
    int32_t fSelectedSlot = 0;
    int32_t fNamedSlots = 0;
    std::array<SafeString, kSlotCount> fSlotNames;
    std::array<bool, kSlotCount> fDamaged{};
    SafeString fTypedName;
    std::optional<Font> fFont;
};

// The program's one screen, over the game's own services.
SaveLoadScreen& TheSaveLoadScreen();
// Whether the program's screen is open; the keyboard's save and load
// shortcuts ask it first.
bool IsSaveLoadScreenOpen();
