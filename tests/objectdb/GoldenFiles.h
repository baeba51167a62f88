#pragma once

#include <cctype>
#include <cstdint>
#include <string_view>
#include <vector>

// Database files assembled by hand, byte by byte, for the reader and checker
// tests. Everything not written is zero.
namespace golden {

class Image {
public:
    explicit Image(size_t length) : fBytes(length) {}

    // Hex digit pairs from at; spaces and '|' are ignored.
    Image& Hex(size_t at, std::string_view hex) {
        int high = -1;
        for (char c : hex) {
            if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
            int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
            if (high < 0) {
                high = digit;
            } else {
                fBytes.at(at++) = static_cast<uint8_t>(high << 4 | digit);
                high = -1;
            }
        }
        return *this;
    }
    Image& U32(size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) fBytes.at(at + i) = static_cast<uint8_t>(value >> (24 - 8 * i));
        return *this;
    }
    Image& U16(size_t at, uint16_t value) {
        fBytes.at(at) = static_cast<uint8_t>(value >> 8);
        fBytes.at(at + 1) = static_cast<uint8_t>(value);
        return *this;
    }
    Image& U8(size_t at, uint8_t value) {
        fBytes.at(at) = value;
        return *this;
    }

    std::vector<uint8_t> fBytes;
};

// A small database of format 0x501 (object versions stored) holding class 1
// and its subclass 60, with two objects of class 60 whose records are the
// 6-byte prefix and one 32-bit value, and one free extent between them:
//
//      0  header
//    256  class index root leaf (2 entries), 1976 bytes reserved
//   2232  subclass list of class 1: [60], 40 bytes
//   2272  ID index root leaf of class 60: (2536, ID 2), (2568, ID 3), 264 bytes
//   2536  object 2 of class 60: value 0x11111111
//   2552  free, 16 bytes
//   2568  object 3 of class 60: value 0x22222222
//   2584  free list root leaf: (2552, 16), 264 bytes
//   2848  end of file
namespace small {
constexpr int32_t kItemClass = 60;
constexpr uint32_t kRecordLength = 10;
constexpr size_t kClassIndex = 256;
constexpr size_t kEntry1 = kClassIndex + 8;        // class 1
constexpr size_t kEntry60 = kEntry1 + 43;          // class 60
constexpr size_t kSubclassList = 2232;
constexpr size_t kIDIndex = 2272;
constexpr size_t kObject2 = 2536;
constexpr size_t kHole = 2552;
constexpr size_t kObject3 = 2568;
constexpr size_t kFreeList = 2584;
constexpr size_t kLength = 2848;
}  // namespace small

inline Image SmallDatabase() {
    using namespace small;
    Image image(kLength);
    // data version, free-list root, class-index root, class count, next ID, format
    image.Hex(0, "00000005 | 00000A18 | 00000100 | 00000002 | 00000004 | 00000501");
    // mark size, database ID, then the extension: header length, versions
    // stored, slots per entry, ID size, tag size, entries per node, part class,
    // part key, part element
    image.Hex(24, "0004 | 12345678 | 0100 FF 0006 0004 0004 0010 00000001 FF 00000001");

    // Class index root: flags (leaf, root; bit-reversed), version, count.
    image.Hex(kClassIndex, "C000 00000001 0002");
    // temporary, location ID, container ID, subclass count, index count,
    // class id, object count, subclass root, reserved mark, then the slot:
    // index class, root mark, owner class, key tag
    image.Hex(kEntry1, "00 00000000 00000000 01 01 00000001 00000000 000008B8 00000000"
                       " 00000007 00000000 00000001 49442020");
    image.Hex(kEntry60, "00 00000000 00000000 00 01 0000003C 00000002 00000000 00000000"
                        " 00000007 000008E0 0000003C 49442020");

    image.Hex(kSubclassList, "C000 00000001 0001 0000003C");
    image.Hex(kIDIndex, "C000 00000001 0002 | 000009E8 00000002 | 00000A08 00000003");
    image.Hex(kObject2, "C000 00000001 11111111");
    image.Hex(kObject3, "C000 00000001 22222222");
    image.Hex(kFreeList, "C000 00000001 0001 | 000009F8 00000010");
    return image;
}

// The same classes and objects in format 0x400: a 24-byte header without
// mark size, database ID or extension, and class entries without the two
// location IDs (19 bytes before the slots):
//
//      0  header
//    256  class index root leaf (2 entries), 1848 bytes reserved
//   2104  subclass list of class 1: [60], 40 bytes
//   2144  ID index root leaf of class 60: (2408, ID 2), (2424, ID 3), 264 bytes
//   2408  object 2 of class 60: value 0x11111111
//   2424  object 3 of class 60: value 0x22222222
//   2440  end of file
namespace old {
constexpr size_t kClassIndex = 256;
constexpr size_t kEntry1 = kClassIndex + 8;
constexpr size_t kEntry60 = kEntry1 + 35;
constexpr size_t kSubclassList = 2104;
constexpr size_t kIDIndex = 2144;
constexpr size_t kObject2 = 2408;
constexpr size_t kObject3 = 2424;
constexpr size_t kLength = 2440;
}  // namespace old

inline Image Format400Database() {
    using namespace old;
    Image image(kLength);
    image.Hex(0, "00000005 | 00000000 | 00000100 | 00000002 | 00000004 | 00000400");
    image.Hex(kClassIndex, "C000 00000001 0002");
    // temporary, subclass count, index count, class id, object count,
    // subclass root, reserved mark, then the slot
    image.Hex(kEntry1, "00 01 01 00000001 00000000 00000838 00000000 | 00000007 00000000 00000001 49442020");
    image.Hex(kEntry60, "00 00 01 0000003C 00000002 00000000 00000000 | 00000007 00000860 0000003C 49442020");
    image.Hex(kSubclassList, "C000 00000001 0001 0000003C");
    image.Hex(kIDIndex, "C000 00000001 0002 | 00000968 00000002 | 00000978 00000003");
    image.Hex(kObject2, "C000 00000001 11111111");
    image.Hex(kObject3, "C000 00000001 22222222");
    return image;
}

}  // namespace golden
