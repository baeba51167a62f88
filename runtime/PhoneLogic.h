#pragma once

// The telephone gadget: the dialled number and its display (interface item
// 39513), the key tones, the phone book of names (the enabled assets of item
// 45309) and what a dialled number runs. The callouts hand in the number
// text they keep, the typed key or the pressed button.
// (1) The number text holds at most 13 typed digits, except that the first
//     digit after a name was shown replaces the name's number.
// (2) The book's index is kept from one use of the phone to the next; the
//     book itself, the tones and the font are let go when the phone closes
//     and at shut-down, before the stores and the host go.
// (3) A pressed button's item is switched off 100 ms after the press, by the
//     idle turn, through a wait record.

#include <cstddef>
#include <cstdint>

#include "core/Color.h"
#include "core/String.h"

class EventParamRef;
class EventQueue;
class KVAction;

inline constexpr int32_t kPhoneDisplayItemId = 39513;
inline constexpr int32_t kPhoneBookItemId = 45309;
// Releasing the button on this object puts the handset away.
inline constexpr int32_t kPhoneHangUpObjectId = 15297;
// The number dialled longest: a digit more is not taken.
inline constexpr uint32_t kPhoneNumberLength = 13;
inline constexpr Color kPhoneTextColour{27, 48, 15};

// The body of PhoneInit: the empty display, an empty number and the key tones.
void PhoneOpen(SafeString& number, EventQueue& queue);
// The body of PhoneMenuInit: the book filled anew and the name at the kept
// index shown, its number the last 10 characters of its text.
void PhoneOpenBook(SafeString& number, EventQueue& queue);
// The body of PhoneFlipName: the next name (the one before when backwards),
// round the book; only while a name is shown and the book holds two or more.
void PhoneFlipBook(bool backwards, SafeString& number, EventQueue& queue);
// The body of PhoneDestroy.
void PhoneReleaseFont();
// The body of PhoneKeyPress: Enter, the digits and the keypad digits run
// their action lists; the key is the trigger's event value of param.
void PhoneKey(const EventParamRef& param, KVAction& action, EventQueue& queue);
// The body of PhoneButton: a digit key is dialled with its tone, and the
// button's item (not 0) is switched off shortly after.
void PhonePressButton(int32_t key, SafeString& number, int32_t itemId, EventQueue& queue);
// The body of PhoneClear.
void PhoneClearNumber(SafeString& number, EventQueue& queue);
// The body of PhoneSend: runs what the number calls for; a number of the
// dialling table also gives that entry's two results.
void PhoneDial(const SafeString& number, int32_t& result1, int32_t& result2, EventQueue& queue);
void PhoneReleaseTones();
void PhoneReleaseBook();
// What the phone keeps from one use to the next (the book's index and count,
// whether a name is shown) goes back to its start: at the end of a run.
void PhoneResetKeptState();

// What the other operations read: whether a name is shown, the book's
// index and its count when it was filled; and the names held now.
bool PhoneNameShown();
int32_t PhoneBookIndex();
int32_t PhoneBookCount();
size_t PhoneBookNamesHeld();
