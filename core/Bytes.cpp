/*
 * Raw memory helpers that check their addresses for null before touching anything and keep no
 * state between calls.
 */
#include "core/Bytes.h"

#include <cstring>

void MoveBytes(void* target, const void* source, uint32_t length) {
    if (target == nullptr || source == nullptr || length == 0) return;
    std::memmove(target, source, length);
}

void ZeroBytes(void* address, uint32_t length) {
    if (address == nullptr || length == 0) return;
    std::memset(address, 0, length);
}

void SwapBytes16(const void* source, void* target, uint32_t count) {
    if (source == nullptr || target == nullptr) return;
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(target);
    // Testing i + 1 keeps the pair inside count: with count 5 the pairs start at 0 and 2, and byte
    // 4 is left alone.
    for (uint32_t i = 0; i + 1 < count; i += 2) {
        // Read both before writing: the target may be the source.
        const uint8_t first = in[i];
        const uint8_t second = in[i + 1];
        out[i] = second;
        out[i + 1] = first;
    }
}

int CompareBytes(const void* first, const void* second, uint32_t length) {
    // Tested before the length, so two null addresses also answer -1, not 0.
    if (first == nullptr || second == nullptr) return -1;
    const auto* a = static_cast<const uint8_t*>(first);
    const auto* b = static_cast<const uint8_t*>(second);
    for (uint32_t i = 0; i < length; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

uint32_t DerefFirstWord(const void* address) {
    if (address == nullptr) return 0;
    const uint32_t* word = nullptr;
    // Copying the pointer out bytewise lets address be unaligned; the word it points to is read
    // directly and must be aligned.
    std::memcpy(&word, address, sizeof word);
    return word != nullptr ? *word : 0;
}
