#pragma once

#include <cstdint>

#include "core/EmptyBase.h"
#include "core/RecordBuffer.h"
#include "core/String.h"

// A set of bits laid over 32-bit words that its owner provides and keeps alive. Bit
// n is bit n mod 32 of word n / 32; only the first fBitCount bits are in use. The
// operations between two strings do nothing (or answer false) unless both have the
// same bit count.
class BitString : public EmptyBase {
public:
    BitString(uint32_t* words, uint32_t wordCount, uint32_t bitCount)
        : fWords(words), fWordCount(wordCount), fBitCount(bitCount) {}

    // Bits at or above the bit count read 0 and are never changed.
    bool Test(uint32_t n) const;
    void Set(uint32_t n);
    void Toggle(uint32_t n);
    bool IsClear(uint32_t n) const;

    void ClearAll();
    // All words 0, then word 0 = value.
    void SetMask(uint32_t value);
    void SetAll();
    void InvertAll();
    void ShiftUp(uint32_t n);
    void ShiftDown(uint32_t n);

    void AndWith(const BitString& other);
    void OrWith(const BitString& other);
    void XorWith(const BitString& other);
    void CopyFrom(const BitString& other);

    bool Equals(const BitString& other) const;
    // Every bit set in other is set here.
    bool Contains(const BitString& other) const;
    bool IsDisjoint(const BitString& other) const;
    bool Any() const;
    bool None() const;
    // Bits 0 to n - 1 are all set, and n is below the bit count.
    bool FirstNSet(uint32_t n) const;
    uint32_t CountSet() const;

    // The low 8 / 16 bits of word 0.
    uint32_t LowByte() const;
    uint32_t LowShort() const;
    // All words 0, then word 0 = the low 8 / 16 bits of value.
    void SetFromByte(uint32_t value);
    void SetFromShort(uint32_t value);

    // One '1' or '0' per bit, highest bit first; "0" for no bits.
    SafeString ToBinaryText() const;
    // The text's last character is bit 0; each '1' sets its bit, anything else
    // leaves it clear. Bits beyond the bit count are skipped.
    void FromBinaryText(const String& text);

    uint32_t* Words() const { return fWords; }
    uint32_t WordCount() const { return fWordCount; }
    uint32_t BitCount() const { return fBitCount; }

private:
    // Clears the bits of the last word at and above the bit count.
    void ClearUnused();

    uint32_t* fWords;
    uint32_t fWordCount;
    uint32_t fBitCount;
};

// The single-bit operations go by this name too.
using BitSet = BitString;

// The character of "0123456789ABCDEF" at n; 'F' for n above 15.
char HexDigit(uint32_t n);

// Eight flag bits kept in a word of its own and stored as that 32-bit word.
class StoredFlags : public Streamable {
public:
    StoredFlags() = default;
    explicit StoredFlags(uint32_t word) : fFlagWord(word) {}
    // A copy lays its bit string over its own word.
    StoredFlags(const StoredFlags& other) : Streamable(other), fFlagWord(other.fFlagWord) {}
    StoredFlags& operator=(const StoredFlags& other);

    void WriteTo(RecordStream* stream, uint32_t tag) const override;
    void ReadFrom(RecordStream* stream, uint32_t tag, CNeoObjectStore* database) override;
    uint32_t StoredSize(const CNeoFormat* format) const override;

    BitString& Bits() { return fBits; }
    const BitString& Bits() const { return fBits; }
    uint32_t Word() const { return fFlagWord; }

    static constexpr uint32_t kBitCount = 8;

private:
    uint32_t fFlagWord = 0;
    BitString fBits{&fFlagWord, 1, kBitCount};
};
