/*
 * Classifies and converts ASCII characters by plain range comparisons, so the process locale has
 * no influence. The public functions first cut their argument to its low 8 bits, because the range
 * helpers compare the whole word.
 */
#include "core/CharClass.h"

namespace {

bool Upper(uint32_t c) { return c >= 'A' && c <= 'Z'; }
bool Lower(uint32_t c) { return c >= 'a' && c <= 'z'; }
bool Digit(uint32_t c) { return c >= '0' && c <= '9'; }
// The printable characters other than space, letters and digits.
bool Punct(uint32_t c) { return c > ' ' && c < 0x7F && !Upper(c) && !Lower(c) && !Digit(c); }

}  // namespace

int IsAlnum(uint32_t c) {
    c &= 0xFF;
    return Upper(c) || Lower(c) || Digit(c) ? 1 : 0;
}

int IsGraph(uint32_t c) {
    c &= 0xFF;
    return c > ' ' && c < 0x7F ? 1 : 0;
}

int IsPunct(uint32_t c) { return Punct(c & 0xFF) ? 1 : 0; }

int IsHexDigit(uint32_t c) {
    c &= 0xFF;
    return Digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') ? 1 : 0;
}

int IsLower(uint32_t c) { return Lower(c & 0xFF) ? 1 : 0; }

int IsUpper(uint32_t c) { return Upper(c & 0xFF) ? 1 : 0; }

int IsSpace(uint32_t c) {
    c &= 0xFF;
    // Tab to carriage return is the unbroken run 9 to 13, which covers the five control
    // characters.
    return c == ' ' || (c >= '\t' && c <= '\r') ? 1 : 0;
}

uint32_t ToLower(uint32_t c) {
    c &= 0xFF;
    // The two cases lie 32 apart: 'A' is 65 and becomes 97.
    return Upper(c) ? c + ('a' - 'A') : c;
}

uint32_t ToUpper(uint32_t c) {
    c &= 0xFF;
    return Lower(c) ? c - ('a' - 'A') : c;
}
