/*
 * Orders and searches the NUL-terminated text a String holds, which may be null. The comparison
 * methods and operators come down to CompareWith, which walks both texts byte by byte and answers
 * -1, 0 or 1, so a caller only tests the sign. The searches answer an offset from the start of the
 * text or -1, and the last-match, counting and index-after methods repeat a forward search or add
 * to its hit. Nothing here changes a String.
 */
#include <algorithm>
#include <cstring>

#include "core/String.h"

namespace {

bool IsEmptyText(const char* text) {
    return text == nullptr || text[0] == 0;
}

// Only the ASCII letters A to Z are folded, whatever the locale; bytes from 0x80 up stay as they
// are, so accented letters that differ in case stay different.
unsigned char FoldCase(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Null and empty count as the same text, which sorts before every other one. They are settled
// first because the loop below reads through both pointers.
template <typename Fold>
int CompareWith(const char* a, const char* b, Fold fold) {
    bool emptyA = IsEmptyText(a);
    bool emptyB = IsEmptyText(b);
    if (emptyA || emptyB) {
        return emptyA && emptyB ? 0 : (emptyA ? -1 : 1);
    }
    // Read as unsigned, so that bytes from 0x80 up sort after ASCII even where plain char is
    // signed.
    auto pa = reinterpret_cast<const unsigned char*>(a);
    auto pb = reinterpret_cast<const unsigned char*>(b);
    for (;; ++pa, ++pb) {
        unsigned char ca = fold(*pa);
        unsigned char cb = fold(*pb);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
        // Both bytes are equal here, so a zero ends both texts at once. A prefix has already been
        // decided above: "ab" against "abc" compares 0 with 'c' and gives -1.
        if (ca == 0) {
            return 0;
        }
    }
}

}  // namespace

int CompareText(const char* a, const char* b) {
    return CompareWith(a, b, [](unsigned char c) { return c; });
}

int CompareTextNoCase(const char* a, const char* b) {
    return CompareWith(a, b, FoldCase);
}

// --- Comparison of strings ---

int String::Compare(const String& other) const {
    // The same pointer, or null on both sides, is equal without reading a byte. Different pointers
    // may still hold equal text, so then the bytes decide.
    return fText == other.fText ? 0 : CompareText(fText, other.fText);
}

int String::Compare(const char* text) const {
    return fText == text ? 0 : CompareText(fText, text);
}

int String::Compare(const char* text, bool caseSensitive) const {
    if (fText == text) {
        return 0;
    }
    return caseSensitive ? CompareText(fText, text) : CompareTextNoCase(fText, text);
}

int String::CompareNoCase(const char* text) const {
    return fText == text ? 0 : CompareTextNoCase(fText, text);
}

int String::CompareNoCase(const String& other) const {
    return CompareNoCase(other.fText);
}

bool String::Equals(const String& other) const {
    return Compare(other) == 0;
}

bool String::Equals(const char* text) const {
    return Compare(text) == 0;
}

bool String::EqualsText(const char* text) const {
    return Compare(text) == 0;
}

bool String::NotEquals(const String& other) const {
    return Compare(other) != 0;
}

bool String::NotEquals(const char* text) const {
    return Compare(text) != 0;
}

bool operator==(const String& a, const String& b) { return a.Compare(b) == 0; }
bool operator==(const String& a, const char* b) { return a.Compare(b) == 0; }
// With the plain text on the left the String still does the comparing, so the ordering operators
// of this form test the mirrored sign: "a" < b holds when b.Compare("a") is above 0.
bool operator==(const char* a, const String& b) { return b.Compare(a) == 0; }
bool operator!=(const String& a, const String& b) { return a.Compare(b) != 0; }
bool operator!=(const String& a, const char* b) { return a.Compare(b) != 0; }
bool operator!=(const char* a, const String& b) { return b.Compare(a) != 0; }
bool operator<(const String& a, const String& b) { return a.Compare(b) < 0; }
bool operator<(const String& a, const char* b) { return a.Compare(b) < 0; }
bool operator<(const char* a, const String& b) { return b.Compare(a) > 0; }
bool operator<=(const String& a, const String& b) { return a.Compare(b) <= 0; }
bool operator<=(const String& a, const char* b) { return a.Compare(b) <= 0; }
bool operator<=(const char* a, const String& b) { return b.Compare(a) >= 0; }
bool operator>(const String& a, const String& b) { return a.Compare(b) > 0; }
bool operator>(const String& a, const char* b) { return a.Compare(b) > 0; }
bool operator>(const char* a, const String& b) { return b.Compare(a) < 0; }
bool operator>=(const String& a, const String& b) { return a.Compare(b) >= 0; }
bool operator>=(const String& a, const char* b) { return a.Compare(b) >= 0; }
bool operator>=(const char* a, const String& b) { return b.Compare(a) <= 0; }

// --- Search ---
// Character searches look at the characters of the text only: the NUL is never
// found, except by LastIndexOfCharReverse, which finds it at the length.

int32_t String::IndexOfChar(char ch) const {
    return IndexOfChar(ch, 0);
}

int32_t String::IndexOfChar(char ch, uint32_t from) const {
    if (fText == nullptr || ch == 0) {
        return -1;
    }
    // kAll as a start means the whole text, so it has to become 0 before it is measured against
    // the length.
    if (from == kAll) {
        from = 0;
    }
    uint32_t length = Length();
    if (from >= length) {
        return -1;
    }
    // from is below length here, so at least one byte is searched and the NUL stays out of range.
    // In "hello" with 'l' and from 3, two bytes are searched and the answer is 3, counted from the
    // start of the text and not from from.
    const void* hit = std::memchr(fText + from, ch, length - from);
    return hit == nullptr ? -1 : static_cast<int32_t>(static_cast<const char*>(hit) - fText);
}

int32_t String::LastIndexOfChar(char ch) const {
    int32_t last = -1;
    // Each search starts one past the last hit, so the loop moves on and ends. For 'a' in "abca"
    // the hits are 0 and 3; the next start, 4, is the length and gives -1.
    for (int32_t hit = IndexOfChar(ch, 0); hit >= 0;
         hit = IndexOfChar(ch, static_cast<uint32_t>(hit) + 1)) {
        last = hit;
    }
    return last;
}

int32_t String::LastIndexOfCharReverse(char ch) const {
    if (fText == nullptr) {
        return -1;
    }
    const char* hit = std::strrchr(fText, ch);
    return hit == nullptr ? -1 : static_cast<int32_t>(hit - fText);
}

int32_t String::IndexOf(const char* text) const {
    return IndexOf(text, 0);
}

int32_t String::IndexOf(const char* text, uint32_t from) const {
    // An empty search text is never found, not even at 0, so Contains answers false for it.
    if (fText == nullptr || IsEmptyText(text)) {
        return -1;
    }
    if (from == kAll) {
        from = 0;
    }
    if (from >= Length()) {
        return -1;
    }
    const char* hit = std::strstr(fText + from, text);
    return hit == nullptr ? -1 : static_cast<int32_t>(hit - fText);
}

int32_t String::LastIndexOf(const String& text) const {
    return LastIndexOf(text.Text());
}

int32_t String::LastIndexOf(const char* text) const {
    int32_t last = -1;
    // Moves on by one character and not by the length of text, so overlapping matches count: "aa"
    // in "aaa" is found at 0 and 1, and the answer is 1.
    for (int32_t hit = IndexOf(text, 0); hit >= 0;
         hit = IndexOf(text, static_cast<uint32_t>(hit) + 1)) {
        last = hit;
    }
    return last;
}

int32_t String::IndexAfter(const String& text, uint32_t from) const {
    return IndexAfter(text.Text(), from);
}

int32_t String::IndexAfter(const char* text, uint32_t from) const {
    int32_t hit = IndexOf(text, from);
    // The offset just past the match: "ll" in "hello" gives 2 + 2 = 4. It equals the length when
    // the match ends the text.
    return hit < 0 ? -1 : hit + static_cast<int32_t>(StrLen(text));
}

int32_t String::IndexAfterChar(char ch, uint32_t from) const {
    int32_t hit = IndexOfChar(ch, from);
    return hit < 0 ? -1 : hit + 1;
}

bool String::Contains(const String& text) const {
    return IndexOf(text.Text()) >= 0;
}

bool String::Contains(const char* text) const {
    return IndexOf(text) >= 0;
}

uint32_t String::CountChar(char ch) const {
    uint32_t count = 0;
    for (int32_t hit = IndexOfChar(ch, 0); hit >= 0;
         hit = IndexOfChar(ch, static_cast<uint32_t>(hit) + 1)) {
        ++count;
    }
    return count;
}

uint32_t String::CountFrom(uint32_t start, uint32_t max) const {
    if (start == kAll) {
        start = 0;
    }
    uint32_t length = Length();
    if (start >= length) {
        return 0;
    }
    // start is below length here, so the subtraction cannot wrap. Length 5, start 3 and max 10
    // give 2.
    return std::min(length - start, max);
}
