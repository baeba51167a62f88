#pragma once

#include <cstdint>

// What attribute value conversion needs of a blob. A "blob" value is a pointer
// to one; the data blocks (CNeoBlobData) derive from it.
class BlobValue {
public:
    // The bytes, read on demand; null when there are none.
    virtual void* BlobBytes() = 0;
    virtual uint32_t BlobLength() = 0;
    // Takes a copy of the other's bytes (the block's CopyFrom).
    virtual void CopyBlobFrom(BlobValue& other) = 0;
    // Replaces the bytes with a copy of length bytes at source (SetBytes).
    virtual void SetBlobBytes(const void* source, uint32_t length) = 0;

protected:
    ~BlobValue() = default;
};

// The value types of attributes, by their four-character tags.
enum : uint32_t {
    kValueTEXT = 0x54455854,  // "TEXT": inline text of at most 255 characters and its NUL
    kValueText = 0x74657874,  // "text": inline NUL-terminated text
    kValueStrp = 0x73747270,  // "strp": pointer to a NUL-terminated text, or null
    kValuePtr = 0x70747220,   // "ptr ": a pointer
    kValueBlob = 0x626C6F62,  // "blob": pointer to a BlobValue
    kValueBool = 0x626F6F6C,  // "bool": one byte, 0 false
    kValueShor = 0x73686F72,  // "shor": signed 16-bit
    kValueUshr = 0x75736872,  // "ushr": unsigned 16-bit
    kValueLong = 0x6C6F6E67,  // "long": signed 32-bit
    kValueULong = 0x756C7E67, // "ul~g": unsigned 32-bit
    kValueSing = 0x73696E67,  // "sing": 32-bit IEEE
    kValueDoub = 0x646F7562,  // "doub": 64-bit IEEE
    kValueExte = 0x65787465,  // "exte": held as a 64-bit IEEE value
};

// The most characters a "TEXT" value holds.
constexpr uint32_t kTextValueLimit = 255;

// Writes the value at source, of type sourceType, converted to destinationType
// at destination. Fails with 27502 when either type is not one of the thirteen,
// with 28787 when the pair does not convert. A text that holds no number leaves
// a numeric destination as it was. Texts copied into a "TEXT" value are cut at
// 255 characters; blob bytes are read as text up to their first NUL or their
// end. Numbers are formatted and parsed as in the "C" locale.
void ConvertValue(const void* source, uint32_t sourceType, void* destination, uint32_t destinationType);
