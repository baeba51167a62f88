#pragma once

// Text typed into the gadget screens: the login screen ('C') and the
// password book ('P'), each with a name field and a masked password field,
// and the lookup line, whose typed word runs the script of the known word it
// matches. Also the key filter that every typed field shares, the focus of
// the interface items and the collection of an item's assets.
// (1) The masked text holds one '*' per character of the password text.
// (2) No field's text grows past its longest length: the key filter refuses
//     every key but deletion once a text is that long.
// (3) A lookup match only runs a script that the lookup table has a row for;
//     a match past the table's last row runs nothing.

#include <cstdint>
#include <vector>

#include "core/ObjectRef.h"
#include "core/Rect.h"
#include "core/String.h"

class EventParamRef;
class EventQueue;
class Font;
class KVAction;
class KVAssetRef;
class KVVariable;

// The fields: state values and the field numbers of TextEntryKey.
enum class TextField : int32_t { kLoginName = 0, kLoginPassword = 1, kBookName = 2, kBookPassword = 3 };

// The typed texts and the field that has the caret, kept between openings.
struct TextEntryState {
    SafeString fName;
    SafeString fPassword;
    SafeString fMasked;
    SafeString fLookup;
    TextField fField = TextField::kLoginName;
    // The origin of the field that has the caret.
    Point fCaretOrigin;
};

// The one state of the running program.
TextEntryState& CurrentTextEntry();
// Begins a run of the program: what the text entry remembers for the rest of
// a run (that a login has already written the remember-name value) is
// forgotten. Start-up calls it first.
void BeginTextEntryRun();

// Edits text by the key of the action's trigger event named by argument:
// backspace (8) and "." delete the last character, letters (upper-cased),
// digits, space and "(),-" are appended, and so are keys with the top bit
// set, upper-cased. At maximum or more only deletion is taken. Answers 1 when
// the key was applied, 0 without a trigger or for a refused key.
int32_t FilterTypedKey(const EventParamRef& argument, const KVAction* action, SafeString& text, uint32_t maximum);

// The key of a one-line entry, read as FilterTypedKey reads it: the return
// key runs (trigger, list) and answers false, as does an action without a
// trigger; any other key edits text by FilterTypedKey up to longest and
// answers true, the entry to be shown again.
bool EntryKey(const EventParamRef& argument, const KVAction* action, SafeString& text, uint32_t longest,
              int32_t returnTrigger, int32_t returnList, EventQueue& queue);
// Moves the caret item behind text laid out in font, from origin; a text
// longer than longest moves nothing.
void PlaceEntryCaret(const String& text, uint32_t longest, const Font& font, int32_t caretItem, const Point& origin,
                     EventQueue& queue);

// The program's one case rule (Windows-1252): texts equal when they are
// equal once upper-cased, and the text lower-cased in place.
bool SameTextNoCase(const String& a, const String& b);
void LowerCaseText(SafeString& text);

// The body of LoginInit: 'C' opens the login screen, 'P' the password book;
// other letters do nothing.
void InitTextEntryScreen(char screen, EventQueue& queue);
void InitLoginScreen(EventQueue& queue);
void InitPasswordBook(EventQueue& queue);
// The body of LoginKeyPress: field 1 login name, 2 login password, 3 book
// name, 4 book password, 5 the lookup line; others do nothing.
void TextEntryKey(int32_t field, const EventParamRef& key, EventQueue& queue, const KVAction* action);
// The body of LoginClick: operations 1 to 4 select the field of that number,
// each only from its partner field.
void TextEntryClick(int32_t operation, EventQueue& queue);
// The bodies of PwbkOK and PswdConnect: compare the typed texts with the
// expected ones and set result to true on a match.
void CheckPasswordBook(KVVariable* result, EventQueue& queue);
void CheckLogin(KVVariable* result, EventQueue& queue);

// Gives the input focus to the live interface item whose definition has the
// id; 0 clears the focus. Nothing changes when the walk meets an item without
// definition first, or when no item has the id.
void SetFocusedItem(int32_t itemId);
// Appends the members of the interface item's asset list, in order and
// counted; false when the item or its asset list is missing, or nothing was
// appended.
bool CollectItemAssets(std::vector<ObjectRef<KVAssetRef>>& list, int32_t itemId);
// Moves the caret object behind the text in the field font, from the caret
// origin; a text longer than 23 characters moves nothing.
void ShowTextCaret(const String& text, int32_t caretObjectId, EventQueue& queue);

// The width of the text in the fields' font; 0 for an empty text.
int32_t TextEntryWidth(const String& text);
