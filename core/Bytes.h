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
