#pragma once

#include <cstdint>

// Copies length bytes; the ranges may overlap. Nothing when either address is null.
void MoveBytes(void* target, const void* source, uint32_t length);
// Sets length bytes to 0; nothing for a null address.
void ZeroBytes(void* address, uint32_t length);
// Copies count / 2 pairs of bytes from source to target, swapping the two bytes of
// each pair; an odd last byte is not copied. The ranges may be the same.
void SwapBytes16(const void* source, void* target, uint32_t count);
// Compares length bytes as unsigned values: 0 when equal (also for length 0), -1
// when the first differing byte of first is smaller, 1 when larger; -1 when either
// address is null.
int CompareBytes(const void* first, const void* second, uint32_t length);
// The 32-bit word that the pointer stored at address points to; 0 when address or
// that pointer is null.
uint32_t DerefFirstWord(const void* address);

// Little-endian numbers in stored layouts, read and written byte by byte so
// that neither the host's byte order nor the address's alignment matters.
inline uint16_t ReadLe16(const uint8_t* at) { return uint16_t(at[0] | at[1] << 8); }
inline uint32_t ReadLe32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
// The big-endian four-byte number the object database stores; compilers make
// it one load and a byte swap.
inline uint32_t ReadBe32(const uint8_t* at) {
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]);
}
inline void WriteLe16(uint8_t* at, uint16_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}
inline void WriteLe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}
