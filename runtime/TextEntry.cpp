// The login screen, the password book and the lookup line: their typed
// texts, fields, caret and comparisons, and the key filter they share.
#include "runtime/TextEntry.h"

#include <array>
#include <optional>

#include "content/EventArgs.h"
#include "content/GameDatabase.h"
#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVInterfaceItem.h"
#include "content/KVVariable.h"
#include "core/Color.h"
#include "core/Font.h"
#include "host/TextEncoding.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObject.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/TextEntryServices.h"
#include "runtime/Triggers.h"

namespace {

// Turns key and click events into edited text for two name-and-password screens and a lookup line,
// and checks what was typed against texts from the content. An Init function fills the shared text
// state, draws both fields and selects one, so it has to run before keys arrive. Keys then go from
// TextEntryKey to the field or the lookup line, through FilterTypedKey, and a field is redrawn
// with its caret. The return key runs an action list instead. The two Check functions compare the
// state with the content, show a message item and set the screen up again, except after a
// successful login.
constexpr int32_t kBackspaceKey = 8;
constexpr int32_t kTabKey = 9;
constexpr int32_t kReturnKey = 13;
// The full stop deletes just as backspace does, so it can never be typed into a text.
constexpr int32_t kDeleteDotKey = '.';
// A key that the filter refuses before it looks at anything else.
constexpr int32_t kRefusedKey = 229;

// The longest text the caret follows.
constexpr uint32_t kLongestCaretText = 23;
constexpr int32_t kFieldFontSize = 14;
constexpr uint32_t kLongestLookup = 50;
constexpr char kMaskCharacter = '*';

// One field of the two screens.
struct FieldRow {
    // Where the caret stands while the field is empty; the width of the shown text is added to x.
    int32_t fOriginX;
    int32_t fOriginY;
    int32_t fTextObject;
    // Both fields of a screen name the same caret object, so selecting a field moves the caret
    // instead of showing a second one.
    int32_t fCaretObject;
    int32_t fFocusItem;
    // The most characters typing can reach. No row goes above kLongestCaretText, so the caret can
    // follow any typed text.
    uint32_t fLongest;
    // When set, keys edit fPassword and the field shows fMasked in its place.
    bool fMasked;
};

// By field state: login name, login password, book name, book password.
constexpr std::array<FieldRow, 4> kFields{{
    {260, 227, 50811, 64485, 50747, 23, false},
    {260, 288, 50828, 64485, 50748, 23, true},
    {264, 134, 51351, 64489, 50749, 21, false},
    {293, 160, 51352, 64489, 50750, 17, true},
}};

// The script each screen runs on the return key: (trigger, action list).
constexpr int32_t kLoginReturnTrigger = 39477;
constexpr int32_t kLoginReturnList = 39475;
constexpr int32_t kBookReturnTrigger = 39586;
constexpr int32_t kBookReturnList = 39584;

// Content the comparisons read.
constexpr int32_t kRememberNameVariable = 4946;
constexpr int32_t kLoginNameAsset = 57905;
constexpr int32_t kLoginPasswordAsset = 68915;
constexpr int32_t kLoginFailuresVariable = 5327;
constexpr int32_t kBookNameAsset = 68913;
constexpr int32_t kBookPasswordAsset = 68910;
constexpr int32_t kBookAttemptsVariable = 5326;

// The message items of the two screens' answers.
constexpr int32_t kBookLockedItem = 89627;
constexpr int32_t kWrongEntryItem = 67487;
constexpr int32_t kLoginLockedItem = 67500;
// Compared after the count has gone up, so from a count of 0 the fourth check is the first to show
// the locked item.
constexpr uint32_t kBookAttemptsBeforeLock = 3;
// Only failures with the right name are counted; from 0, the third of them is the first to show
// the locked item.
constexpr uint32_t kLoginFailuresBeforeLock = 2;

// The alternative logins the content answers with a message of their own.
constexpr int32_t kAlternativeNames[4] = {92074, 92078, 92083, 92085};
constexpr int32_t kAlternativePasswords[2] = {92076, 92087};
// A name and password pair, given as asset ids whose texts are compared, and the item shown for
// it. The ids must also stand in kAlternativeNames and kAlternativePasswords, as CheckLogin loads
// only those texts.
struct AlternativeLogin {
    int32_t fName;
    int32_t fPassword;
    int32_t fItem;
};
constexpr std::array<AlternativeLogin, 4> kAlternativeLogins{{
    {92074, 92076, 92089},
    {92078, 92087, 92097},
    {92083, 92087, 92105},
    {92085, 92087, 92113},
}};

// The lookup line: the item whose assets are the known words, and the script
// of each word by its position (action list, trigger).
constexpr int32_t kLookupWordsItem = 71949;
// The action list comes first here, while RunActionList takes the trigger first.
struct LookupRow {
    int32_t fActionList;
    int32_t fTrigger;
};
// Matched by position alone: the word at position 2, counted from 0, runs list 65501 with trigger
// 65503. A word inserted into the item's assets shifts all rows after it.
constexpr std::array<LookupRow, 26> kLookupRows{{
    {71960, 71961}, {74704, 74706}, {65501, 65503}, {82108, 82109}, {83057, 84102}, {65506, 65508}, {84564, 84566},
    {84569, 84570}, {84572, 84573}, {84577, 84578}, {84580, 84581}, {84583, 84584}, {84586, 84587}, {84589, 84590},
    {85523, 85524}, {85538, 85539}, {85590, 85591}, {85593, 85594}, {85596, 85597}, {85599, 85600}, {85602, 85603},
    {85605, 85606}, {85611, 85612}, {58704, 58706}, {86353, 86354}, {86642, 86643},
}};

// What the screens keep beside the texts.
struct EntryExtras {
    // Empty until FieldFont is first called, then kept for the rest of the program.
    std::optional<Font> fFieldFont;
    // The remember-name value the login screen read when it opened.
    bool fRememberName = false;
    // Set once a success has written the remember-name value in this run.
    bool fRememberWritten = false;
};

EntryExtras& Extras()
{
    static EntryExtras extras;
    return extras;
}

// Fields are drawn and their widths measured with this one font; a different font in either place
// would move the caret away from the end of the text.
const Font& FieldFont()
{
    std::optional<Font>& font = Extras().fFieldFont;
    if (!font.has_value()) {
        font.emplace();
        font->SetKind(Font::kCourierNewKind, kFieldFontSize, false, false, 0);
    }
    return *font;
}

Color FieldColour()
{
    Color colour;
    return Color::FromStandardIndex(colour, Color::kBlack);
}

// Works on a copy, byte by byte in Windows-1252, so the length stays the same and accented letters
// change too: 0xE9 becomes 0xC9.
SafeString UpperCased(const String& text)
{
    SafeString upper(text);
    for (uint32_t index = 0; index < upper.Length(); ++index) {
        const auto byte = static_cast<uint8_t>(*upper.CharAt(static_cast<int32_t>(index)));
        upper.SetCharAt(index, static_cast<char>(kestro::host::Windows1252UpperCase(byte)));
    }
    return upper;
}

// Relies on the values of TextField running from 0 to 3 in the order of kFields; a new field needs
// its row at the matching place.
const FieldRow& Row(TextField field) { return kFields[static_cast<size_t>(field)]; }

Point OriginOf(TextField field) { return Point(Row(field).fOriginX, Row(field).fOriginY); }

// The text a field shows: the name, or the mask of the password.
const SafeString& ShownText(TextField field)
{
    const TextEntryState& state = CurrentTextEntry();
    switch (field) {
    case TextField::kLoginPassword:
    case TextField::kBookPassword: return state.fMasked;
    default: return state.fName;
    }
}

// The text that keys change, as opposed to the one ShownText gives: for a password it is the real
// text, never the mask.
SafeString& EditedText(TextField field)
{
    TextEntryState& state = CurrentTextEntry();
    return Row(field).fMasked ? state.fPassword : state.fName;
}

void ShowFieldText(int32_t object, const String& text, EventQueue& queue)
{
    CurrentTextEntryServices().ShowText(object, text, queue, FieldColour(), FieldFont(), 0, 1, 0);
}

void SelectField(TextField field, EventQueue& queue)
{
    TextEntryState& state = CurrentTextEntry();
    state.fField = field;
    // Has to be set before ShowTextCaret, which reads the origin from the state and not from the
    // field.
    state.fCaretOrigin = OriginOf(field);
    ShowTextCaret(ShownText(field), Row(field).fCaretObject, queue);
    SetFocusedItem(Row(field).fFocusItem);
}

// The other field of the same screen, used by the tab key to switch and by clicks to decide
// whether a switch is allowed.
TextField Partner(TextField field)
{
    switch (field) {
    case TextField::kLoginName: return TextField::kLoginPassword;
    case TextField::kLoginPassword: return TextField::kLoginName;
    case TextField::kBookName: return TextField::kBookPassword;
    default: return TextField::kBookName;
    }
}

bool IsLoginField(TextField field) { return field == TextField::kLoginName || field == TextField::kLoginPassword; }

int32_t TypedKey(const EventParamRef& argument, const KVAction* action)
{
    return GetTriggerEventValue(argument, action != nullptr ? action->GetTrigger() : nullptr);
}

// Makes the mask anew from the length of the password, so it fits after an added, a deleted or a
// refused key alike: a password of five characters gives five asterisks.
void RebuildMask()
{
    TextEntryState& state = CurrentTextEntry();
    state.fMasked = SafeString("");
    state.fMasked.AppendChars(kMaskCharacter, state.fPassword.Length());
}

void FieldKey(TextField field, const EventParamRef& key, EventQueue& queue, const KVAction* action)
{
    const int32_t typed = TypedKey(key, action);
    // Return leaves the text as it is and only runs the screen's action list.
    if (typed == kReturnKey) {
        const bool login = IsLoginField(field);
        CurrentTextEntryServices().RunActionList(login ? kLoginReturnTrigger : kBookReturnTrigger,
                                                 login ? kLoginReturnList : kBookReturnList, queue);
        return;
    }
    if (typed == kTabKey) {
        SelectField(Partner(field), queue);
        return;
    }
    const FieldRow& row = Row(field);
    // The result is not looked at: after a refused key the field is simply redrawn unchanged. The
    // mask has to be rebuilt after this edit and before the text is shown, or the field would lag
    // one key behind.
    FilterTypedKey(key, action, EditedText(field), row.fLongest);
    if (row.fMasked) RebuildMask();
    ShowFieldText(row.fTextObject, ShownText(field), queue);
    ShowTextCaret(ShownText(field), row.fCaretObject, queue);
}

// The row of the known word at position, or none past the table.
const LookupRow* LookupRowAt(size_t position)
{
    // The content may list more words than the table has rows; such a word is recognised but runs
    // nothing.
    return position < kLookupRows.size() ? &kLookupRows[position] : nullptr;
}

void LookupKey(const EventParamRef& key, EventQueue& queue, const KVAction* action)
{
    TextEntryState& state = CurrentTextEntry();
    if (TypedKey(key, action) == kReturnKey) {
        TextEntryServices& services = CurrentTextEntryServices();
        const LookupRow* row = nullptr;
        {
            // The inner block lets go of the collected references before the action list runs;
            // only the row, which points into a constant table, outlives it.
            std::vector<ObjectRef<KVAssetRef>> words;
            services.CollectAssets(words, kLookupWordsItem);
            for (size_t position = 0; position < words.size(); ++position) {
                // Empty entries are skipped but still count as positions, which keeps the later
                // words on their own rows. The first match ends the search.
                if (words[position].IsNull()
                    || !SameTextNoCase(services.TextOf(*words[position].Get()), state.fLookup)) {
                    continue;
                }
                row = LookupRowAt(position);
                break;
            }
        }
        if (row != nullptr) services.RunActionList(row->fTrigger, row->fActionList, queue);
        // Cleared whether or not a word matched, and only after the action list was started, so
        // the typed word is still in the state during that call.
        state.fLookup = SafeString("");
    }
    // The return key gets here too but adds nothing: 13 is not an allowed character and its high
    // bit is clear, so the filter refuses it.
    FilterTypedKey(key, action, state.fLookup, kLongestLookup);
}

ObjectRef<KVVariable> Variable(int32_t id) { return FindContent<KVVariable>(id); }

}  // namespace

// One state for both screens and the lookup line, made at the first call. The screens share fName,
// fPassword and fMasked, so opening one overwrites what was typed in the other.
TextEntryState& CurrentTextEntry()
{
    static TextEntryState state;
    return state;
}

// Lets the first successful login of a new run write the remember-name variable again. The typed
// texts and the field font are left as they are.
void BeginTextEntryRun()
{
    Extras().fRememberName = false;
    Extras().fRememberWritten = false;
}

// Returns true when the key was handed to the filter, even if the filter refused it. False means
// either that there is no trigger or that the return key ran the action list; the text is
// unchanged in both cases.
bool EntryKey(const EventParamRef& argument, const KVAction* action, SafeString& text, uint32_t longest,
              int32_t returnTrigger, int32_t returnList, EventQueue& queue)
{
    KVTrigger* const trigger = action != nullptr ? action->GetTrigger() : nullptr;
    if (trigger == nullptr) return false;
    if (GetTriggerEventValue(argument, trigger) == kReturnKey) {
        CurrentTextEntryServices().RunActionList(returnTrigger, returnList, queue);
        return false;
    }
    FilterTypedKey(argument, action, text, longest);
    return true;
}

void PlaceEntryCaret(const String& text, uint32_t longest, const Font& font, int32_t caretItem, const Point& origin,
                     EventQueue& queue)
{
    // A longer text leaves the caret where it was. Otherwise it goes to the end of the text:
    // origin (260, 227) and a width of 40 place it at (300, 227).
    if (text.Length() > longest) return;
    TextEntryServices& services = CurrentTextEntryServices();
    const int32_t width = services.TextWidth(text, font);
    services.PlaceItem(caretItem, Point(origin.x + width, origin.y), queue);
}

// Compares upper-case copies, so neither argument changes. Spaces and punctuation still have to
// match exactly.
bool SameTextNoCase(const String& a, const String& b) { return UpperCased(a).Equals(UpperCased(b)); }

// Changes the text in place, one Windows-1252 byte for one, so its length stays the same.
void LowerCaseText(SafeString& text)
{
    for (uint32_t index = 0; index < text.Length(); ++index) {
        const auto byte = static_cast<uint8_t>(*text.CharPtr(index));
        text.SetCharAt(index, static_cast<char>(kestro::host::Windows1252LowerCase(byte)));
    }
}

// Applies one key to the text and returns 1 when the key was accepted, 0 when it was refused or
// there is no trigger. A delete on an empty text changes nothing but still returns 1.
int32_t FilterTypedKey(const EventParamRef& argument, const KVAction* action, SafeString& text, uint32_t maximum)
{
    KVTrigger* const trigger = action != nullptr ? action->GetTrigger() : nullptr;
    if (trigger == nullptr) return 0;
    const int32_t key = GetTriggerEventValue(argument, trigger);
    const bool deletes = key == kBackspaceKey || key == kDeleteDotKey;
    // A full text still takes deletes; without that exception, a text that had reached its maximum
    // could not be corrected.
    if (text.Length() >= maximum && !deletes) return 0;
    if (deletes) {
        if (text.Length() > 0) text.Truncate(text.Length() - 1);
        return 1;
    }
    // Has to come before the character tests: 229 is 0xE5, whose high bit is set, so it would
    // otherwise be added as the upper-case letter 0xC5.
    if (key == kRefusedKey) return 0;
    // Only the low byte counts, so a key value of 0x141 is taken as 0x41, the letter A.
    auto byte = static_cast<uint8_t>(key & 0xFF);
    // Letters are stored in upper case: 'a' is 97 and becomes 97 - 97 + 65 = 65, 'A'.
    if (byte >= 'a' && byte <= 'z') byte = static_cast<uint8_t>(byte - 'a' + 'A');
    const bool plain = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || byte == ' ' || byte == '('
                       || byte == ')' || byte == ',' || byte == '-';
    if (!plain) {
        // Of the lower 128 codes only the characters listed above pass, so '!' is refused. Codes
        // from 128 up are accepted and put in upper case.
        if ((byte & 0x80) == 0) return 0;
        byte = kestro::host::Windows1252UpperCase(byte);
    }
    text.AppendChar(static_cast<char>(byte));
    return 1;
}

// The letter picks the screen, 'C' for the login and 'P' for the password book; any other letter
// does nothing.
void InitTextEntryScreen(char screen, EventQueue& queue)
{
    if (screen == 'C') InitLoginScreen(queue);
    if (screen == 'P') InitPasswordBook(queue);
}

void InitLoginScreen(EventQueue& queue)
{
    TextEntryState& state = CurrentTextEntry();
    // Cleared before anything can return early, so nothing typed earlier remains even when the
    // content is not found.
    state.fName = SafeString("");
    state.fPassword = SafeString("");
    state.fMasked = SafeString("");
    ObjectRef<KVVariable> remember = Variable(kRememberNameVariable);
    if (remember.IsNull()) return;
    Extras().fRememberName = remember->GetBoolean() != 0;
    TextEntryServices& services = CurrentTextEntryServices();
    bool preset = false;
    // Either condition fills in the name from the content, in upper case as typed letters would
    // be, and the selection then starts at the password.
    if (services.HintsOn() || Extras().fRememberName) {
        const std::optional<SafeString> name = services.AssetText(kLoginNameAsset);
        if (!name.has_value()) return;
        state.fName = UpperCased(*name);
        preset = true;
    }
    ShowFieldText(Row(TextField::kLoginName).fTextObject, state.fName, queue);
    ShowFieldText(Row(TextField::kLoginPassword).fTextObject, state.fMasked, queue);
    SelectField(preset ? TextField::kLoginPassword : TextField::kLoginName, queue);
}

// Opens with the name from the content filled in and the name field selected. The name is looked
// up first, so when it is not found the state and the screen stay as they were.
void InitPasswordBook(EventQueue& queue)
{
    TextEntryServices& services = CurrentTextEntryServices();
    const std::optional<SafeString> name = services.AssetText(kBookNameAsset);
    if (!name.has_value()) return;
    TextEntryState& state = CurrentTextEntry();
    state.fName = UpperCased(*name);
    state.fPassword = SafeString("");
    state.fMasked = SafeString("");
    // Set ahead of ShowTextCaret below, which adds the width of the name to this origin.
    state.fCaretOrigin = OriginOf(TextField::kBookName);
    state.fField = TextField::kBookName;
    ShowFieldText(Row(TextField::kBookName).fTextObject, state.fName, queue);
    Font maskFont;
    maskFont.SetKind(Font::kCourierNewKind, 0, false, false, 0);
    services.ShowText(Row(TextField::kBookPassword).fTextObject, state.fMasked, queue, FieldColour(), maskFont, 0, 1,
                      0);
    ShowTextCaret(state.fName, Row(TextField::kBookName).fCaretObject, queue);
    SetFocusedItem(Row(TextField::kBookName).fFocusItem);
}

void TextEntryKey(int32_t field, const EventParamRef& key, EventQueue& queue, const KVAction* action)
{
    // Numbers 1 to 4 map to the field values 0 to 3, so 2 is the login password. 5 is the lookup
    // line, and any other number is ignored.
    if (field >= 1 && field <= 4) FieldKey(static_cast<TextField>(field - 1), key, queue, action);
    if (field == 5) LookupKey(key, queue, action);
}

void TextEntryClick(int32_t operation, EventQueue& queue)
{
    if (operation < 1 || operation > 4) return;
    // Uses the numbering of TextEntryKey. A click on the field already selected does nothing,
    // since a field is not its own partner, and neither does one on a field of the other screen.
    const auto field = static_cast<TextField>(operation - 1);
    // Each field is selected only from its partner.
    if (CurrentTextEntry().fField != Partner(field)) return;
    SelectField(field, queue);
}

void CheckPasswordBook(KVVariable* result, EventQueue& queue)
{
    ObjectRef<KVVariable> attempts = Variable(kBookAttemptsVariable);
    if (attempts.IsNull()) return;
    TextEntryServices& services = CurrentTextEntryServices();
    const std::optional<SafeString> name = services.AssetText(kBookNameAsset);
    const std::optional<SafeString> password = services.AssetText(kBookPasswordAsset);
    // Leaves before the count goes up, so a check that could not be made does not count as an
    // attempt.
    if (!name.has_value() || !password.has_value()) return;
    const TextEntryState& state = CurrentTextEntry();
    if (SameTextNoCase(state.fName, *name) && SameTextNoCase(state.fPassword, *password) && result != nullptr) {
        result->SetBoolean(1);
    }
    attempts->Increment(nullptr);
    // The cast makes a negative count very large, so it counts as locked: -1 becomes 4294967295,
    // which is above 3.
    const bool locked = static_cast<uint32_t>(attempts->GetInteger()) > kBookAttemptsBeforeLock;
    services.ShowLayoutAndEnableItem(locked ? kBookLockedItem : kWrongEntryItem, queue);
    InitPasswordBook(queue);
}

// A correct entry sets the result, resets the failures and leaves the screen alone. Any other
// entry clears the result, shows one message item and starts the screen afresh. When content it
// needs is not found it returns early, with neither a message nor a counted failure.
void CheckLogin(KVVariable* result, EventQueue& queue)
{
    ObjectRef<KVVariable> failures = Variable(kLoginFailuresVariable);
    if (failures.IsNull()) return;
    TextEntryServices& services = CurrentTextEntryServices();
    const std::optional<SafeString> name = services.AssetText(kLoginNameAsset);
    const std::optional<SafeString> password = services.AssetText(kLoginPasswordAsset);
    if (!name.has_value() || !password.has_value()) return;
    const TextEntryState& state = CurrentTextEntry();
    const bool rightName = SameTextNoCase(state.fName, *name);
    if (rightName && SameTextNoCase(state.fPassword, *password)) {
        if (result != nullptr) result->SetBoolean(1);
        failures->SetInteger(0);
        EntryExtras& extras = Extras();
        // At most one success in a run writes the variable, and none does when the name was
        // already remembered as the screen opened.
        if (!extras.fRememberWritten && !extras.fRememberName) {
            extras.fRememberWritten = true;
            extras.fRememberName = true;
            if (ObjectRef<KVVariable> remember = Variable(kRememberNameVariable); !remember.IsNull()) {
                remember->SetBoolean(1);
            }
        }
        return;
    }
    // All the alternative texts are loaded before the result or the failure count is touched, so a
    // text that is not found leaves both unchanged.
    std::array<SafeString, 4> names;
    std::array<SafeString, 2> passwords;
    for (size_t index = 0; index < names.size(); ++index) {
        std::optional<SafeString> text = services.AssetText(kAlternativeNames[index]);
        if (!text.has_value()) return;
        names[index] = *text;
    }
    for (size_t index = 0; index < passwords.size(); ++index) {
        std::optional<SafeString> text = services.AssetText(kAlternativePasswords[index]);
        if (!text.has_value()) return;
        passwords[index] = *text;
    }
    if (result != nullptr) result->SetBoolean(0);
    // A wrong name does not count, so only failed passwords for the right name lead to the locked
    // item.
    if (rightName) failures->Increment(nullptr);
    // Gives the loaded text of an asset id by reference into the arrays above. An id that is
    // neither a listed name nor the first password gets the second password's text, so a third
    // password needs a change here as well.
    const auto textOf = [&](int32_t assetId) -> const SafeString& {
        for (size_t index = 0; index < names.size(); ++index) {
            if (kAlternativeNames[index] == assetId) return names[index];
        }
        return assetId == kAlternativePasswords[0] ? passwords[0] : passwords[1];
    };
    // The default answer. The loop below replaces it when an alternative login matches, even when
    // the count has already chosen the locked item.
    int32_t item = static_cast<uint32_t>(failures->GetInteger()) > kLoginFailuresBeforeLock ? kLoginLockedItem
                                                                                              : kWrongEntryItem;
    for (const AlternativeLogin& login : kAlternativeLogins) {
        if (SameTextNoCase(state.fName, textOf(login.fName))
            && SameTextNoCase(state.fPassword, textOf(login.fPassword))) {
            item = login.fItem;
            break;
        }
    }
    services.ShowLayoutAndEnableItem(item, queue);
    // Has to stay behind the comparisons: state refers to the live texts, which this call clears.
    InitLoginScreen(queue);
}

// Moves the focus to the live interface item with the given id, or takes it away for id 0. When no
// live item has the id, the focus stays where it was.
void SetFocusedItem(int32_t itemId)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return;
    if (itemId == 0) {
        table->SetFocusObject(nullptr);
        return;
    }
    for (RuntimeObject* item : table->Snapshot(kInterfaceItemKind)) {
        if (item->GetDefinition() == nullptr) return;
        if (item->GetObjectId() == itemId) {
            table->SetFocusObject(item);
            return;
        }
    }
}

bool CollectItemAssets(std::vector<ObjectRef<KVAssetRef>>& list, int32_t itemId)
{
    ObjectRef<KVInterfaceItem> item = FindContent<KVInterfaceItem>(itemId);
    if (item.IsNull()) return false;
    ObjectRef<KVAssetRefList> assets = item->GetAssetRefList();
    if (assets.IsNull()) return false;
    WalkStoredList(assets->Items(), [&](KVAssetRef& asset) {
        // Added in stored order, which matters because the lookup line picks its row by a word's
        // position in this list.
        list.emplace_back(&asset);
        return true;
    });
    // Tells whether the list holds anything at all; it is not cleared at the start, so entries
    // from before the call count too.
    return !list.empty();
}

void ShowTextCaret(const String& text, int32_t caretObjectId, EventQueue& queue)
{
    // At 23 characters the caret still moves; at 24 it stays where it was last placed.
    if (text.Length() > kLongestCaretText) return;
    const Point origin = CurrentTextEntry().fCaretOrigin;
    CurrentTextEntryServices().PlaceItem(caretObjectId, Point(origin.x + TextEntryWidth(text), origin.y), queue);
}

int32_t TextEntryWidth(const String& text) { return CurrentTextEntryServices().TextWidth(text, FieldFont()); }
