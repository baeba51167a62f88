/*
 * Maps between virtual-key codes and the characters of a US keyboard, in both directions and
 * without any state. Digits and letters are handled by arithmetic, since their key codes equal the
 * ASCII codes of '0' to '9' and 'A' to 'Z'; the remaining keys come from one table that both
 * functions search from the front.
 */
#include "host/KeyboardLayout.h"

#include "host/VirtualKeys.h"

namespace kestro::host {
namespace {

// A shifted value of 0 means the table gives the key no character with Shift.
struct PunctuationKey {
    uint16_t key;
    uint8_t plain;
    uint8_t shifted;
};

constexpr PunctuationKey kPunctuation[] = {
    {vk::kOem1, ';', ':'},      {vk::kOemPlus, '=', '+'},   {vk::kOemComma, ',', '<'},
    {vk::kOemMinus, '-', '_'},  {vk::kOemPeriod, '.', '>'}, {vk::kOem2, '/', '?'},
    {vk::kOem3, '`', '~'},      {vk::kOem4, '[', '{'},      {vk::kOem5, '\\', '|'},
    {vk::kOem6, ']', '}'},      {vk::kOem7, '\'', '"'},     {vk::kMultiply, '*', 0},
    {vk::kAdd, '+', 0},         {vk::kSubtract, '-', 0},    {vk::kDecimal, '.', 0},
    {vk::kDivide, '/', 0},      {vk::kSpace, ' ', ' '},     {vk::kReturn, '\r', 0},
    {vk::kTab, '\t', 0},        {vk::kBack, '\b', 0},       {vk::kEscape, 0x1B, 0},
};

// Indexed by the digit on the key: entry 0 is ')' and entry 8 is '*'.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

}  // namespace

uint8_t UsLayoutCharOfKey(uint16_t virtualKey) {
    if (virtualKey >= vk::k0 && virtualKey <= vk::k0 + 9) return static_cast<uint8_t>(virtualKey);
    if (virtualKey >= vk::kA && virtualKey <= vk::kA + 25) return static_cast<uint8_t>(virtualKey);
    if (virtualKey >= vk::kNumpad0 && virtualKey <= vk::kNumpad0 + 9) {
        return static_cast<uint8_t>('0' + (virtualKey - vk::kNumpad0));
    }
    for (const PunctuationKey& entry : kPunctuation) {
        if (entry.key == virtualKey) return entry.plain;
    }
    return 0;
}

// 'a' gives 0x41 and 'A' gives 0x141, the same key with the Shift bit added.
int16_t UsLayoutKeyOfChar(uint8_t character) {
    constexpr int16_t kShift = 0x100;
    if (character >= '0' && character <= '9') return static_cast<int16_t>(character);
    if (character >= 'A' && character <= 'Z') return static_cast<int16_t>(kShift | character);
    if (character >= 'a' && character <= 'z') return static_cast<int16_t>(character - 'a' + 'A');
    // Searched before the table, so '*' answers Shift with the 8 key, 0x138, and not the keypad's
    // multiply key.
    for (int digit = 0; digit < 10; ++digit) {
        if (static_cast<uint8_t>(kShiftedDigits[digit]) == character) {
            return static_cast<int16_t>(kShift | (vk::k0 + digit));
        }
    }
    // Main-keyboard keys come first in the table, so '-' is the minus key and
    // not the keypad's.
    for (const PunctuationKey& entry : kPunctuation) {
        if (entry.plain == character) return static_cast<int16_t>(entry.key);
        // The test for 0 keeps character 0 from matching the keys without a shifted character; it
        // ends at -1 instead.
        if (entry.shifted != 0 && entry.shifted == character) return static_cast<int16_t>(kShift | entry.key);
    }
    return -1;
}

}  // namespace kestro::host
