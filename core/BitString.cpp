/*
 * Works on fBitCount bits packed into 32-bit words, with bit n in word n / 32 at position n % 32.
 * Single-bit calls ignore or answer false for a position past the end, and operations on two
 * strings act only when their bit counts are equal. Whole-word operations that can set bits past
 * the end finish with ClearUnused. The file ends with StoredFlags, which moves its flag word to
 * and from a record stream.
 */
#include "core/BitString.h"

#include <bit>

namespace {

constexpr uint32_t kWordBits = 32;

}  // namespace

bool BitString::Test(uint32_t n) const {
    if (n >= fBitCount) return false;
    // Bit 37, for example, is bit 5 of word 1.
    return (fWords[n / kWordBits] >> (n % kWordBits) & 1u) != 0;
}

void BitString::Set(uint32_t n) {
    if (n < fBitCount) fWords[n / kWordBits] |= 1u << (n % kWordBits);
}

void BitString::Toggle(uint32_t n) {
    if (n < fBitCount) fWords[n / kWordBits] ^= 1u << (n % kWordBits);
}

bool BitString::IsClear(uint32_t n) const { return !Test(n); }

void BitString::ClearAll() {
    for (uint32_t i = 0; i < fWordCount; ++i) fWords[i] = 0;
}

void BitString::SetMask(uint32_t value) {
    ClearAll();
    if (fWordCount != 0) fWords[0] = value;
}

// Clears the bits of the last word that lie past the end; Any, CountSet and Equals read whole
// words and would otherwise see them. With 40 bits, used is 8 and word 1 is masked with 0xFF. When
// used is 0 the last word is full, and the mask would come out as 0 and wipe it, hence the test.
void BitString::ClearUnused() {
    const uint32_t used = fBitCount % kWordBits;
    if (fWordCount != 0 && used != 0) fWords[fWordCount - 1] &= (1u << used) - 1;
}

void BitString::SetAll() {
    for (uint32_t i = 0; i < fWordCount; ++i) fWords[i] = 0xFFFFFFFF;
    ClearUnused();
}

void BitString::InvertAll() {
    for (uint32_t i = 0; i < fWordCount; ++i) fWords[i] = ~fWords[i];
    ClearUnused();
}

// Moves each bit to a position n higher and fills with zeros from below. A shift by 40 splits into
// one whole word and 8 bits; bits pushed past the end are lost.
void BitString::ShiftUp(uint32_t n) {
    const uint64_t wordShift = n / kWordBits;
    const uint32_t bitShift = n % kWordBits;
    // Runs from the top word down, because each word is built from lower ones that must still hold
    // their old values.
    for (uint32_t i = fWordCount; i-- > 0;) {
        uint32_t word = 0;
        if (i >= wordShift) {
            const uint32_t from = i - static_cast<uint32_t>(wordShift);
            word = fWords[from] << bitShift;
            // The upper bits of the next lower word move in at the bottom. The test for 0 is
            // needed, as shifting a 32-bit word by 32 is undefined.
            if (bitShift != 0 && from > 0) word |= fWords[from - 1] >> (kWordBits - bitShift);
        }
        fWords[i] = word;
    }
    ClearUnused();
}

void BitString::ShiftDown(uint32_t n) {
    const uint64_t wordShift = n / kWordBits;
    const uint32_t bitShift = n % kWordBits;
    // Runs upwards, since the sources here are higher words that must not be overwritten yet.
    for (uint32_t i = 0; i < fWordCount; ++i) {
        uint32_t word = 0;
        const uint64_t from = i + wordShift;
        if (from < fWordCount) {
            word = fWords[from] >> bitShift;
            if (bitShift != 0 && from + 1 < fWordCount) word |= fWords[from + 1] << (kWordBits - bitShift);
        }
        fWords[i] = word;
    }
    ClearUnused();
}

void BitString::AndWith(const BitString& other) {
    // Strings of unequal length leave this one unchanged, with no report to the caller.
    if (fBitCount != other.fBitCount) return;
    for (uint32_t i = 0; i < fWordCount && i < other.fWordCount; ++i) fWords[i] &= other.fWords[i];
}

void BitString::OrWith(const BitString& other) {
    if (fBitCount != other.fBitCount) return;
    for (uint32_t i = 0; i < fWordCount && i < other.fWordCount; ++i) fWords[i] |= other.fWords[i];
}

void BitString::XorWith(const BitString& other) {
    if (fBitCount != other.fBitCount) return;
    for (uint32_t i = 0; i < fWordCount && i < other.fWordCount; ++i) fWords[i] ^= other.fWords[i];
}

void BitString::CopyFrom(const BitString& other) {
    if (fBitCount != other.fBitCount || this == &other) return;
    for (uint32_t i = 0; i < fWordCount && i < other.fWordCount; ++i) fWords[i] = other.fWords[i];
}

bool BitString::Equals(const BitString& other) const {
    if (fBitCount != other.fBitCount) return false;
    for (uint32_t i = 0; i < fWordCount && i < other.fWordCount; ++i) {
        if (fWords[i] != other.fWords[i]) return false;
    }
    return true;
}

bool BitString::Contains(const BitString& other) const {
    if (fBitCount != other.fBitCount) return false;
    for (uint32_t i = 0; i < fWordCount && i < other.fWordCount; ++i) {
        // Leaves the bits that other has and this one lacks; a single one settles the answer. An
        // other with no bits set is therefore contained.
        if ((other.fWords[i] & ~fWords[i]) != 0) return false;
    }
    return true;
}

bool BitString::IsDisjoint(const BitString& other) const {
    if (fBitCount != other.fBitCount) return false;
    for (uint32_t i = 0; i < fWordCount && i < other.fWordCount; ++i) {
        if ((other.fWords[i] & fWords[i]) != 0) return false;
    }
    return true;
}

bool BitString::Any() const {
    for (uint32_t i = 0; i < fWordCount; ++i) {
        if (fWords[i] != 0) return true;
    }
    return false;
}

bool BitString::None() const { return !Any(); }

bool BitString::FirstNSet(uint32_t n) const {
    if (n >= fBitCount) return false;
    for (uint32_t i = 0; i < n; ++i) {
        if (!Test(i)) return false;
    }
    return true;
}

uint32_t BitString::CountSet() const {
    uint32_t count = 0;
    for (uint32_t i = 0; i < fWordCount; ++i) count += static_cast<uint32_t>(std::popcount(fWords[i]));
    return count;
}

uint32_t BitString::LowByte() const { return fWordCount != 0 ? fWords[0] & 0xFF : 0; }

uint32_t BitString::LowShort() const { return fWordCount != 0 ? fWords[0] & 0xFFFF : 0; }

void BitString::SetFromByte(uint32_t value) { SetMask(value & 0xFF); }

void BitString::SetFromShort(uint32_t value) { SetMask(value & 0xFFFF); }

SafeString BitString::ToBinaryText() const {
    // An empty string still gives one digit.
    if (fBitCount == 0) return SafeString("0");
    SafeString text('0', fBitCount);
    for (uint32_t i = 0; i < fBitCount; ++i) {
        // Bit 0 is the rightmost digit: 4 bits with 0 and 2 set give 0101.
        if (Test(i)) text.SetCharAt(fBitCount - 1 - i, '1');
    }
    return text;
}

void BitString::FromBinaryText(const String& text) {
    ClearAll();
    const uint32_t length = text.Length();
    for (uint32_t i = 0; i < length; ++i) {
        // The last character is bit 0, so text of another length lines up at the right; Set drops
        // digits past the end. Characters other than 1 leave their bit clear.
        if (*text.CharPtr(i) == '1') Set(length - 1 - i);
    }
}

// Values above 15 give F, which keeps the index inside the sixteen digits.
char HexDigit(uint32_t n) { return "0123456789ABCDEF"[n > 15 ? 15 : n]; }

// --- StoredFlags ---

StoredFlags& StoredFlags::operator=(const StoredFlags& other) {
    if (this != &other) fBits.CopyFrom(other.fBits);
    return *this;
}

void StoredFlags::WriteTo(RecordStream* stream, uint32_t tag) const {
    if (stream == nullptr) return;
    RecordWriter writer(stream, tag, StoredSize(stream->Format()));
    writer.WriteLong(fFlagWord);
    writer.Close();
}

void StoredFlags::ReadFrom(RecordStream* stream, uint32_t tag, CNeoObjectStore* /*database*/) {
    if (stream == nullptr) return;
    // Reading asks for the same size that WriteTo declares, so the two must change together.
    RecordReader reader(stream, tag, StoredSize(stream->Format()));
    fFlagWord = reader.ReadLong();
}

uint32_t StoredFlags::StoredSize(const CNeoFormat* /*format*/) const { return 4; }
