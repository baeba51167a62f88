#pragma once

#include <cstdint>

// ASCII character classes in the classic "C" locale, whatever the process locale.
// Each takes a character in a 32-bit word of which the low 8 bits count; bytes 128
// to 255 belong to no class. The tests answer exactly 1 or 0.
int IsAlnum(uint32_t c);
// Letters, digits and punctuation.
int IsGraph(uint32_t c);
int IsPunct(uint32_t c);
int IsHexDigit(uint32_t c);
int IsLower(uint32_t c);
int IsUpper(uint32_t c);
// Space, tab, line feed, vertical tab, form feed and carriage return.
int IsSpace(uint32_t c);
// The low 8 bits with A to Z / a to z converted; other bytes come back unchanged.
uint32_t ToLower(uint32_t c);
uint32_t ToUpper(uint32_t c);
