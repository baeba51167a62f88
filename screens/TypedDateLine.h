#pragma once

// The typed date line: the place, the date and maybe the time of a new scene,
// typed into the view band three characters at a time and removed a while
// after its last character.
// (1) The typing timer's callback only hands over the target's handle; the
//     idle turn types (AdvanceTypedLine).
// (2) A target destroyed before its line was typed is never touched: its
//     handle resolves to nothing, and the typing stops.
// (3) Day and time values come from saved games: a day outside the date
//     table takes its nearest end, and a time is always shown as four digits.

#include <cstdint>

#include "core/Date.h"
#include "core/String.h"
#include "runtime/TextObject.h"

class EventQueue;
class KVVariable;

// The text object a line is typed into; it forgets its handle when it goes.
class TypedLineText : public TextObject {
public:
    TypedLineText();
    ~TypedLineText() override;
    int32_t Handle() const { return fHandle; }

private:
    int32_t fHandle;
};

inline constexpr uint32_t kTypingIntervalMs = 50;
inline constexpr uint32_t kTypedLineActivationMs = 200;
inline constexpr uint32_t kTypedLineRemovalMs = 4000;
inline constexpr int32_t kTypedCharactersPerTick = 3;

// The date of the day value: the table holds 29 March 1996 and 2 to 8 April
// 1996, by the value up to 10 and by the day of April above it (13 is
// 3 April); values outside take the nearest end.
Date TypedLineDate(int32_t day);
// "HH:MM" of a time value written as hours and minutes (930 for 9:30),
// within 00:00 and 23:59.
SafeString TypedLineTime(int32_t time);
// The line: the place's text, the date (short for language 6, long for the
// others) and, when withTime is 1, the time, each on its own line.
SafeString DateLineText(const String& placeText, int32_t day, int32_t time, int32_t withTime, int32_t language);
// DateLineText of the place asset's text, in the application's language.
SafeString ComposeDateLine(int32_t placeAssetId, int32_t day, int32_t time, int32_t withTime);

// Makes the text object of the line and starts typing it.
void ShowTypedDateLine(int32_t placeAssetId, int32_t day, int32_t time, int32_t withTime);
// The callout's form: the day and time values come from the two script
// variables (0 for a missing one). The line changes neither value, so the
// variables are left as they are.
void ShowTypedDateLineFor(int32_t placeAssetId, const KVVariable* day, const KVVariable* time, int32_t withTime);
// Starts typing fullText into object from its first character; the object
// is activated a moment later through the runtime's timer hand-over. A new
// line takes the typing over from the previous one.
void StartTypedLine(TypedLineText* object, const String& fullText);
// The idle turn's step for a typing tick of the target's handle.
void AdvanceTypedLine(int32_t handle, EventQueue& queue);
void StopTypingTimer();
// The object being typed, or null.
TypedLineText* TypingTarget();
