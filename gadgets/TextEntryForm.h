#pragma once

// The ING search terminal: one entry field where the player types a query,
// and a search by name ('N'), ten-digit telephone number ('P') or code ('L')
// that shows one of 60 person records (a picture, a layout, eight labelled
// values and a text) or a failure message. The screen's items are laid out
// by the script; this form fills, shows and hides them by their ids.
// (1) The typed entry never grows past kLongestEntry characters; a search
//     that fails gives it back as typed, one that succeeds empties it.
// (2) A search compares the lower-cased entry with content texts, without
//     case; nothing typed is compared with a text of the program.
// (3) fRecordAsset names the result list of the record shown last, or 0
//     after a code or telephone special case; only it decides what
//     AttachRecordAssets attaches.
// (4) The first-time script of the cook's record runs once a run.
// (5) The state lasts the whole run: closing the screen releases only the
//     font, and the form holds nothing of a store.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/Color.h"
#include "core/Font.h"
#include "core/String.h"

class EventParamRef;
class EventQueue;
class KVAction;

class TextEntryForm {
public:
    static constexpr int32_t kEntryItem = 50742;
    static constexpr int32_t kCaretItem = 64481;
    static constexpr int32_t kMessageItem = 58344;
    static constexpr int32_t kRecordButton = 36320;
    static constexpr std::array<int32_t, 8> kLabelItems{35551, 35553, 35554, 35555, 35556, 35557, 35558, 35559};
    static constexpr std::array<int32_t, 8> kValueItems{35560, 35562, 35563, 35564, 35565, 35566, 35567, 35568};
    // What the return key runs: (trigger, action list).
    static constexpr int32_t kReturnTrigger = 40395;
    static constexpr int32_t kReturnList = 40838;
    static constexpr int32_t kNotFoundText = 58348;
    static constexpr int32_t kLockedText = 91191;
    static constexpr int32_t kDefaultRecordText = 38133;
    // The name search finds kLockedRow only while kUnlockVariable is true.
    static constexpr int32_t kLockedRow = 13;
    static constexpr int32_t kUnlockVariable = 2107;
    static constexpr uint32_t kLongestEntry = 30;
    static constexpr uint32_t kPhoneDigits = 10;
    static constexpr int32_t kCaretLeft = 332;
    static constexpr int32_t kCaretTop = 252;

    // The cook's record and what shows it.
    static constexpr int32_t kCookRow = 3;
    static constexpr int32_t kCookVariable = 5095;
    static constexpr int32_t kCookTrigger = 90359;
    static constexpr int32_t kCookList = 90360;
    static constexpr int32_t kCookMessage = 58350;

    // The two codes of the code search, their letters and what they show.
    static constexpr int32_t kFirstCodeText = 88648;
    static constexpr char kFirstCodeLetter = 'G';
    static constexpr int32_t kFirstCodeMessage = 58350;
    static constexpr int32_t kFirstCodeNote = 63294;
    static constexpr int32_t kFirstCodeVariable = 4713;
    static constexpr int32_t kFirstCodeParanoia = 2;
    static constexpr int32_t kSecondCodeText = 88650;
    static constexpr char kSecondCodeLetter = 'Z';
    static constexpr int32_t kSecondCodeMessage = 88652;

    // The telephone search's two special numbers.
    static constexpr int32_t kSpecialCall = -1;
    static constexpr int32_t kSpecialCallMessage = 42225;
    static constexpr int32_t kSpecialCallTrigger = 75766;
    static constexpr int32_t kSpecialCallList = 75767;
    static constexpr int32_t kSpecialCallVariable = 5051;
    static constexpr int32_t kSpecialLine = -2;
    static constexpr int32_t kSpecialLineMessage = 89863;

    // One person record.
    struct RecordRow {
        // Asset 0: the letters under which the record may be shown; assets
        // 1..: the names that find it.
        int32_t fNameListItem;
        // Asset i goes to value item i.
        int32_t fResultListItem;
        int32_t fRecordItem;
        int32_t fLayoutItem;
        // 0 stands for kDefaultRecordText.
        int32_t fTextAsset;
    };
    static const std::array<RecordRow, 60> kRecords;
    // A telephone number's text asset and what it finds: a record index, or
    // kSpecialCall or kSpecialLine.
    struct PhoneRow {
        int32_t fNumberAsset;
        int32_t fOutcome;
    };
    static const std::array<PhoneRow, 12> kPhoneNumbers;
    // The first asset of a record's result list and the item whose assets
    // are the record's attachments.
    struct AttachmentRow {
        int32_t fRecordAsset;
        int32_t fAttachmentsItem;
    };
    static const std::array<AttachmentRow, 18> kAttachments;

    // Makes the font, hides the record button, blanks the entry field and
    // gives it the focus.
    static void Init(EventQueue& queue);
    // The key of the action's trigger event named by argument: the return key
    // runs the screen's script, any other edits the entry.
    static void KeyPress(const EventParamRef& argument, const KVAction* action, EventQueue& queue);
    // Clears the record and the message, empties the entry and places the
    // caret; the record shown last stays what AttachRecordAssets attaches.
    static void Reset(EventQueue& queue);
    // Releases the font; the next use makes it again.
    static void Release();
    // Hides every record and blanks its values, text and labels.
    static void Clear(EventQueue& queue);
    static void ShowRecord(size_t index, EventQueue& queue);
    // Searches the entry by the mode letter; the code search also needs the
    // code's letter. Neither letter is changed.
    static void Search(char& mode, char& letter, EventQueue& queue);
    // Shows the cook's record, or the cook's message once the cook's
    // variable is true.
    static void DisplayCook(EventQueue& queue);
    // Attaches every attachment of the record shown last to the mail being
    // written, in list order. The recipients chosen in the address book do
    // not select among them.
    static void AttachRecordAssets(const std::vector<int32_t>& recipientIndexes, EventQueue* queue);
    static void PlaceCaret(EventQueue& queue);
    // Removes every ' ', '(', ')' and '-'.
    static void StripPhonePunctuation(SafeString& text);

    // What the form holds, for its callers' checks.
    static const SafeString& Entry();
    static int32_t RecordAsset();
    static bool RecordShown();
    static bool CookShown();
    // Puts the whole state back as a run starts.
    static void ResetKeptState();

private:
    struct State {
        SafeString fEntry;
        std::optional<Font> fFont;
        int32_t fRecordAsset = 0;
        bool fRecordShown = false;
        bool fCookShown = false;
    };
    static State& Form();
    static const Font& FormFont();
    static Color FormColour();

    static void ShowEmptyText(int32_t itemId, EventQueue& queue);
    static void ShowMessage(int32_t textAsset, EventQueue& queue, const Color& colour, const Font& font);
    static void ShowMessage(int32_t textAsset, EventQueue& queue);
    static void HideRecords(EventQueue& queue);
    // Ends a code or telephone special case: no record is shown.
    static void ForgetRecord(EventQueue& queue);
    static bool SearchCode(char letter, EventQueue& queue);
    // Answers false with locked set for the locked record; ends with none
    // when the search must stop without any answer.
    static std::optional<bool> SearchName(char letter, bool& locked, EventQueue& queue);
    static bool SearchPhone(EventQueue& queue);
};
