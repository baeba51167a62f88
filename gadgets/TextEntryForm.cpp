// The ING search terminal: its entry, its caret, its three searches, the
// record it shows and the attachments that record forwards.
#include "gadgets/TextEntryForm.h"

#include "content/GameDatabase.h"
#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVVariable.h"
#include "core/ObjectRef.h"
#include "gadgets/MediaSearchScreen.h"
#include "gadgets/NotePad.h"
#include "runtime/GameStateHolder.h"
#include "runtime/RuntimeContext.h"
#include "runtime/SubliminalMessages.h"
#include "runtime/TextEntry.h"
#include "runtime/TextEntryServices.h"

namespace {

// Runs a search form whose kept state is one static State holding the typed entry, the font and
// the record last shown. Key presses edit the entry, and Search sends it by mode letter to the
// code, name or phone search. A hit shows a record or a message and empties the entry, while a
// miss shows a failure text and gives back what was typed. ShowRecord remembers the id of the
// record's first value, which AttachRecordAssets later uses to find the attachments to pass on.
// Text and items are reached through the current TextEntryServices.
constexpr int32_t kFormFontSize = 14;
constexpr int32_t kCodeMessageFontSize = 16;
constexpr uint32_t kCodeMessageColour = 6;
constexpr uint8_t kValueTextKind = 4;

Font FormFontOfSize(int32_t size)
{
    Font font;
    font.SetKind(Font::kCourierNewKind, size, false, false, 0);
    return font;
}

ObjectRef<KVVariable> FormVariable(int32_t id) { return FindContent<KVVariable>(id); }

// The last count characters of text, or all of a shorter one.
SafeString LastCharacters(const String& text, uint32_t count)
{
    // The length is tested first so that a shorter text is returned whole. With a count of 4,
    // "5551234" gives "1234" and "12" stays "12".
    const uint32_t length = text.Length();
    return SafeString(length <= count ? text : text.Right(count));
}

// Compares one character at a time, ignoring case. A zero letter, meaning none was given, matches
// nothing.
bool HoldsLetter(const String& text, char letter)
{
    if (letter == 0) return false;
    const SafeString wanted(letter, 1);
    for (uint32_t index = 0; index < text.Length(); ++index) {
        if (SameTextNoCase(SafeString(*text.CharPtr(index), 1), wanted)) return true;
    }
    return false;
}

}  // namespace

// clang-format off
const std::array<TextEntryForm::RecordRow, 60> TextEntryForm::kRecords{{
    {60627, 79934, 15286, 15124, 0},     {60628, 79936, 17337, 15122, 0},     {60629, 79937, 17339, 15124, 81304},
    {60630, 79938, 17341, 15122, 81305}, {60631, 79939, 17343, 15124, 0},     {60632, 79940, 17345, 15122, 0},
    {60633, 79941, 17347, 15124, 81321}, {60634, 79942, 17349, 15122, 81308}, {60635, 79943, 17351, 15124, 81320},
    {60636, 79944, 17353, 15122, 0},     {60637, 79945, 17355, 15124, 0},     {60638, 79946, 17357, 15122, 0},
    {60639, 79947, 17359, 15124, 81310}, {60640, 79948, 17361, 15122, 81311}, {60641, 79949, 17363, 15124, 0},
    {60642, 79950, 50591, 15124, 81306}, {60643, 79951, 50589, 15122, 81307}, {60644, 79952, 50587, 15124, 81309},
    {80008, 79994, 79806, 15122, 69917}, {88599, 88600, 79818, 15124, 88643}, {89079, 89080, 79830, 15122, 89077},
    {80011, 79972, 79810, 15124, 70043}, {80025, 79986, 79840, 15124, 70007}, {80015, 79976, 79822, 15124, 82206},
    {80019, 79980, 79836, 15122, 70061}, {80009, 79970, 80362, 15124, 69935}, {80027, 79988, 79844, 15122, 70099},
    {80010, 79971, 79846, 15122, 69953}, {80013, 79974, 79814, 15122, 69971}, {80014, 79975, 79816, 15124, 69989},
    {80016, 79977, 79820, 15122, 70117}, {80018, 79979, 79826, 15124, 70025}, {80022, 79983, 79832, 15124, 70080},
    {80024, 79985, 79838, 15122, 70135}, {88597, 88598, 79828, 15122, 88637}, {89596, 89597, 79824, 15124, 89578},
    {89598, 89599, 79848, 15122, 89594}, {80017, 79978, 80366, 15122, 86076}, {80020, 79981, 79852, 15124, 86106},
    {80021, 79982, 79933, 15122, 86094}, {80023, 79984, 79919, 15124, 86096}, {80026, 79987, 79896, 15122, 86090},
    {80030, 79993, 79929, 15124, 86112}, {80031, 79991, 79911, 15122, 86098}, {80032, 79992, 79892, 15124, 86100},
    {87503, 87504, 79915, 15122, 86078}, {87505, 87506, 79900, 15124, 86092}, {87507, 87508, 79894, 15122, 86086},
    {87515, 87516, 79906, 15124, 86080}, {87517, 87518, 79925, 15124, 86088}, {87523, 87524, 79898, 15122, 86082},
    {87525, 87526, 79902, 15124, 86108}, {87527, 87528, 79913, 15122, 86084}, {87535, 87536, 79927, 15124, 86102},
    {87537, 87538, 79921, 15122, 86074}, {87539, 87540, 79904, 15124, 86072}, {87541, 87542, 79917, 15122, 86110},
    {87543, 87544, 79931, 15124, 86104}, {90721, 90722, 80368, 15122, 90727}, {91148, 91149, 79923, 15124, 91154},
}};

// An outcome of 0 or more is an index into kRecords: 10 shows the row that starts with 60637.
// Reordering kRecords therefore changes what these numbers find. A negative outcome leads to a
// message instead of a record.
const std::array<TextEntryForm::PhoneRow, 12> TextEntryForm::kPhoneNumbers{{
    {67269, 0}, {67271, 1}, {67273, 2}, {67275, 10}, {67279, 3}, {67281, 17},
    {67283, 7}, {67287, 12}, {89560, 15}, {89562, 16}, {67441, kSpecialCall}, {83868, kSpecialLine},
}};

// Pairs the id of a record's first value asset with the item that lists its attachments. The keys
// are all different, so the order of the rows has no effect.
const std::array<TextEntryForm::AttachmentRow, 18> TextEntryForm::kAttachments{{
    {37564, 63666}, {37568, 63668}, {37572, 63674}, {37576, 63678}, {37578, 63684}, {37582, 63686},
    {37586, 63688}, {37590, 63690}, {37594, 63692}, {37598, 63694}, {37602, 63696}, {37606, 63698},
    {37610, 63700}, {37614, 63702}, {37618, 63704}, {50608, 64582}, {50592, 64583}, {50624, 64584},
}};
// clang-format on

TextEntryForm::State& TextEntryForm::Form()
{
    static State form;
    return form;
}

// Builds the font on first use and again after Release. The reference points into the kept state,
// so it must not be held across Release or ResetKeptState.
const Font& TextEntryForm::FormFont()
{
    std::optional<Font>& font = Form().fFont;
    if (!font.has_value()) font.emplace(FormFontOfSize(kFormFontSize));
    return *font;
}

Color TextEntryForm::FormColour() { return Color::FromStandard(Color::kBlack); }

const SafeString& TextEntryForm::Entry() { return Form().fEntry; }
int32_t TextEntryForm::RecordAsset() { return Form().fRecordAsset; }
bool TextEntryForm::RecordShown() { return Form().fRecordShown; }
bool TextEntryForm::CookShown() { return Form().fCookShown; }

// Also drops the font and the flag that DisplayCook has run its action list, so that list can run
// once more. Reset, by contrast, leaves that flag alone.
void TextEntryForm::ResetKeptState() { Form() = State(); }

void TextEntryForm::ShowEmptyText(int32_t itemId, EventQueue& queue)
{
    CurrentTextEntryServices().ShowText(itemId, SafeString(""), queue, FormColour(), FormFontOfSize(0), 0, 1, 0);
}

void TextEntryForm::ShowMessage(int32_t textAsset, EventQueue& queue, const Color& colour, const Font& font)
{
    TextEntryServices& services = CurrentTextEntryServices();
    // A missing text asset shows as an empty message.
    const SafeString text = services.AssetText(textAsset).value_or(SafeString(""));
    services.ShowText(kMessageItem, text, queue, colour, font, 0, 1, 0);
}

void TextEntryForm::ShowMessage(int32_t textAsset, EventQueue& queue)
{
    ShowMessage(textAsset, queue, FormColour(), FormFont());
}

void TextEntryForm::Init(EventQueue& queue)
{
    // Called for its effect: the font is built here instead of at the first key press.
    FormFont();
    CurrentTextEntryServices().EnableItem(kRecordButton, false, queue);
    ShowEmptyText(kEntryItem, queue);
    SetFocusedItem(kEntryItem);
}

void TextEntryForm::KeyPress(const EventParamRef& argument, const KVAction* action, EventQueue& queue)
{
    State& form = Form();
    // When EntryKey answers false there is nothing to redraw, so the shown text and the caret stay
    // as they are.
    if (!EntryKey(argument, action, form.fEntry, kLongestEntry, kReturnTrigger, kReturnList, queue)) return;
    CurrentTextEntryServices().ShowText(kEntryItem, form.fEntry, queue, FormColour(), FormFont(), 0, 1, 0);
    PlaceCaret(queue);
}

void TextEntryForm::Reset(EventQueue& queue)
{
    Clear(queue);
    ShowEmptyText(kMessageItem, queue);
    ShowEmptyText(kEntryItem, queue);
    // The entry is emptied before PlaceCaret, which works out the caret from the kept entry and
    // would otherwise use the old text.
    Form().fEntry = SafeString("");
    PlaceCaret(queue);
    CurrentTextEntryServices().EnableItem(kRecordButton, false, queue);
}

void TextEntryForm::Release() { Form().fFont.reset(); }

// Switches off the items of all the rows, because the form doesn't keep which row is on show.
void TextEntryForm::HideRecords(EventQueue& queue)
{
    TextEntryServices& services = CurrentTextEntryServices();
    for (const RecordRow& row : kRecords) {
        services.EnableItem(row.fRecordItem, false, queue);
        services.EnableItem(row.fLayoutItem, false, queue);
    }
}

// Blanks what a record fills in: its items, value fields, readout and labels. The entry, the
// record button and the remembered record are left to the callers, which is why the searches
// follow it with ForgetRecord where a message replaces a record.
void TextEntryForm::Clear(EventQueue& queue)
{
    HideRecords(queue);
    for (const int32_t value : kValueItems) ShowEmptyText(value, queue);
    TextEntryServices& services = CurrentTextEntryServices();
    services.ShowTextInReadout(0, queue, FormColour(), FormFont());
    for (const int32_t label : kLabelItems) services.EnableItem(label, false, queue);
}

// An index past the table does nothing. The record button isn't enabled here: Search does that
// after a hit, when it finds fRecordShown set.
void TextEntryForm::ShowRecord(size_t index, EventQueue& queue)
{
    if (index >= kRecords.size()) return;
    const RecordRow& row = kRecords[index];
    TextEntryServices& services = CurrentTextEntryServices();
    ShowEmptyText(kMessageItem, queue);
    // Must come before the two enables below, since it turns off the items of every row, this
    // one's included.
    HideRecords(queue);
    services.EnableItem(row.fRecordItem, true, queue);
    services.EnableItem(row.fLayoutItem, true, queue);
    services.ShowTextInReadout(row.fTextAsset != 0 ? row.fTextAsset : kDefaultRecordText, queue, FormColour(),
                               FormFont());
    std::vector<ObjectRef<KVAssetRef>> values;
    services.CollectAssets(values, row.fResultListItem);
    // A value's place in the list decides its field. A value that isn't text leaves its field
    // untouched and the next ones don't move up: with a picture at index 1, the value at index 2
    // still goes to field 2. Values beyond the last field are ignored.
    for (size_t field = 0; field < kValueItems.size() && field < values.size(); ++field) {
        KVAssetRef* const value = values[field].Get();
        // Only text assets are shown in a value field.
        if (value == nullptr || value->GetKind() != kValueTextKind) continue;
        services.ShowAsset(kValueItems[field], value, queue, FormColour(), FormFont(), 0, 1, 0);
    }
    for (const int32_t label : kLabelItems) services.EnableItem(label, true, queue);
    State& form = Form();
    // Taken from the first value whatever its kind, or 0 when the list is empty or starts with a
    // null. Zero tells AttachRecordAssets that there is nothing to attach.
    form.fRecordAsset = !values.empty() && !values.front().IsNull() ? values.front()->fID : 0;
    form.fRecordShown = true;
}

// Used after a hit that shows a message. With fRecordShown false, Search doesn't turn the record
// button on again afterwards.
void TextEntryForm::ForgetRecord(EventQueue& queue)
{
    State& form = Form();
    form.fRecordAsset = 0;
    CurrentTextEntryServices().EnableItem(kRecordButton, false, queue);
    form.fRecordShown = false;
}

bool TextEntryForm::SearchCode(char letter, EventQueue& queue)
{
    State& form = Form();
    // Changes the kept entry itself, so "12-34 A" is compared as "1234A". Search holds a copy and
    // restores it on a miss.
    StripPhonePunctuation(form.fEntry);
    TextEntryServices& services = CurrentTextEntryServices();
    const std::optional<SafeString> first = services.AssetText(kFirstCodeText);
    // The letter and the whole entry must both fit. An asset without text can't match, and the
    // second code is then still tried.
    if (letter == kFirstCodeLetter && first.has_value() && SameTextNoCase(form.fEntry, *first)) {
        Clear(queue);
        ShowMessage(kFirstCodeMessage, queue, Color::FromStandard(kCodeMessageColour),
                    FormFontOfSize(kCodeMessageFontSize));
        NotePad::EnableNote(kFirstCodeNote);
        ObjectRef<KVVariable> found = FormVariable(kFirstCodeVariable);
        if (found.IsNull()) return false;
        // The variable makes the rise happen once: the first success adds to the value and sets
        // it, and later successes show the message without adding again.
        if (found->GetBoolean() == 0) {
            SetSublimVarB(SublimVarBValue() + kFirstCodeParanoia);
            found->SetBoolean(1);
        }
        ForgetRecord(queue);
        return true;
    }
    const std::optional<SafeString> second = services.AssetText(kSecondCodeText);
    if (letter == kSecondCodeLetter && second.has_value() && SameTextNoCase(form.fEntry, *second)) {
        Clear(queue);
        ShowMessage(kSecondCodeMessage, queue);
        ForgetRecord(queue);
        return true;
    }
    return false;
}

// The first row whose names match settles the search; later rows aren't tried even when the letter
// is wrong. The result is true when a record is shown, false for a miss or a locked record, and
// empty when the unlock variable doesn't exist.
std::optional<bool> TextEntryForm::SearchName(char letter, bool& locked, EventQueue& queue)
{
    TextEntryServices& services = CurrentTextEntryServices();
    for (size_t index = 0; index < kRecords.size(); ++index) {
        std::vector<ObjectRef<KVAssetRef>> names;
        services.CollectAssets(names, kRecords[index].fNameListItem);
        if (!MatchKeywordAssets(Form().fEntry, names)) continue;
        if (index == static_cast<size_t>(kLockedRow)) {
            ObjectRef<KVVariable> unlocked = FormVariable(kUnlockVariable);
            if (unlocked.IsNull()) return std::nullopt;
            // Tested before the letter, so a matching name reports the record as locked whatever
            // letter was chosen. The locked flag is how Search tells this from an ordinary miss.
            if (unlocked->GetBoolean() == 0) {
                locked = true;
                return false;
            }
        }
        // The letter is looked for in the first name asset, even if the entry matched another one
        // in the list.
        if (names.front().IsNull() || !HoldsLetter(services.TextOf(*names.front().Get()), letter)) return false;
        ShowRecord(index, queue);
        return true;
    }
    return false;
}

bool TextEntryForm::SearchPhone(EventQueue& queue)
{
    State& form = Form();
    StripPhonePunctuation(form.fEntry);
    // The stripped entry must have exactly this many characters, so a number typed with a longer
    // prefix fails here.
    if (form.fEntry.Length() != kPhoneDigits) return false;
    TextEntryServices& services = CurrentTextEntryServices();
    const SafeString typed = LastCharacters(form.fEntry, kPhoneDigits);
    for (const PhoneRow& row : kPhoneNumbers) {
        const std::optional<SafeString> number = services.AssetText(row.fNumberAsset);
        // A number asset without text ends the whole search as a miss; the rows after it aren't
        // compared.
        if (!number.has_value()) return false;
        // Just the endings are compared, so a stored number may carry a prefix that the typed one
        // lacks.
        if (!SameTextNoCase(LastCharacters(*number, kPhoneDigits), typed)) continue;
        if (row.fOutcome >= 0) {
            ShowRecord(static_cast<size_t>(row.fOutcome), queue);
            return true;
        }
        Clear(queue);
        if (row.fOutcome == kSpecialLine) {
            ShowMessage(kSpecialLineMessage, queue);
        } else {
            ShowMessage(kSpecialCallMessage, queue);
            services.RunActionList(kSpecialCallTrigger, kSpecialCallList, queue);
            // The call counts as found even when the variable is missing; there is then simply
            // nothing to set.
            if (ObjectRef<KVVariable> called = FormVariable(kSpecialCallVariable); !called.IsNull()) {
                called->SetBoolean(1);
            }
        }
        ForgetRecord(queue);
        return true;
    }
    return false;
}

void TextEntryForm::Search(char& mode, char& letter, EventQueue& queue)
{
    State& form = Form();
    // Copied before anything touches the entry, since lower-casing and the stripping in two of the
    // searches both change it in place.
    const SafeString typed(form.fEntry);
    LowerCaseText(form.fEntry);
    bool result = false;
    bool locked = false;
    // A mode other than these three leaves result false and takes the failure path below.
    if (mode == 'L') {
        result = SearchCode(letter, queue);
    } else if (mode == 'N') {
        const std::optional<bool> found = SearchName(letter, locked, queue);
        // Without the unlock variable the search ends with no answer at all.
        if (!found.has_value()) return;
        result = *found;
    } else if (mode == 'P') {
        result = SearchPhone(queue);
    }
    TextEntryServices& services = CurrentTextEntryServices();
    if (result) {
        services.RunActionList(MediaSearchScreen::kFoundTrigger, MediaSearchScreen::kFoundList, queue);
        // The flag separates the two kinds of hit: ShowRecord sets it, while codes and special
        // numbers clear it through ForgetRecord, so their messages come without the button.
        if (form.fRecordShown) services.EnableItem(kRecordButton, true, queue);
        ShowEmptyText(kEntryItem, queue);
        form.fEntry = SafeString("");
        PlaceCaret(queue);
        return;
    }
    services.RunActionList(MediaSearchScreen::kFailedTrigger, MediaSearchScreen::kFailedList, queue);
    Clear(queue);
    ShowMessage(locked ? kLockedText : kNotFoundText, queue);
    services.EnableItem(kRecordButton, false, queue);
    // Gives back the text with its capitals and punctuation, ready for editing. After a miss on
    // "Ab-12" the entry is "Ab-12" again, not "ab12".
    form.fEntry = typed;
}

// Does nothing without the variable. While it is zero, each call shows the record, but the action
// list runs on the first such call alone. Once it is set, a message takes the record's place. The
// variable is read here and not changed.
void TextEntryForm::DisplayCook(EventQueue& queue)
{
    ObjectRef<KVVariable> cook = FormVariable(kCookVariable);
    if (cook.IsNull()) return;
    if (cook->GetBoolean() != 0) {
        ShowMessage(kCookMessage, queue, Color::FromStandard(kCodeMessageColour), FormFontOfSize(kCodeMessageFontSize));
        return;
    }
    ShowRecord(static_cast<size_t>(kCookRow), queue);
    State& form = Form();
    if (form.fCookShown) return;
    CurrentTextEntryServices().RunActionList(kCookTrigger, kCookList, queue);
    form.fCookShown = true;
}

// Works from the remembered record and ignores both arguments. Nothing happens without a record, a
// matching row or a game state holder. The remembered id stays, so a second call passes the same
// attachments again.
void TextEntryForm::AttachRecordAssets(const std::vector<int32_t>&, EventQueue*)
{
    const int32_t record = Form().fRecordAsset;
    int32_t attachmentsItem = 0;
    for (const AttachmentRow& row : kAttachments) {
        if (row.fRecordAsset == record) {
            attachmentsItem = row.fAttachmentsItem;
            break;
        }
    }
    if (record == 0 || attachmentsItem == 0) return;
    GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder;
    if (holder == nullptr) return;
    std::vector<ObjectRef<KVAssetRef>> attachments;
    CurrentTextEntryServices().CollectAssets(attachments, attachmentsItem);
    for (const ObjectRef<KVAssetRef>& attachment : attachments) {
        if (!attachment.IsNull()) holder->AddEmailPendingObject(attachment.Get());
    }
}

// Uses the font that KeyPress draws the entry with, so the caret lines up with the text. Call it
// after each change to the entry.
void TextEntryForm::PlaceCaret(EventQueue& queue)
{
    PlaceEntryCaret(Form().fEntry, kLongestEntry, FormFont(), kCaretItem, Point(kCaretLeft, kCaretTop), queue);
}

// Drops spaces, round brackets and hyphens and keeps everything else, full stops and letters
// included. "(020) 12-34" becomes "0201234", and an entry of nothing but these marks becomes
// empty.
void TextEntryForm::StripPhonePunctuation(SafeString& text)
{
    if (text.IsEmpty()) return;
    SafeString kept("");
    for (uint32_t index = 0; index < text.Length(); ++index) {
        const char character = *text.CharPtr(index);
        if (character == ' ' || character == '(' || character == ')' || character == '-') continue;
        kept.AppendChar(character);
    }
    text = kept;
}
