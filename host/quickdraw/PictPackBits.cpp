/*
 * Decodes and encodes byte runs in units of unitSize bytes. Each packet opens with a flag byte:
 * below 128 it announces flag + 1 literal units, above 128 one unit to repeat 257 - flag times.
 * Decoding keeps counting after the output is full, so the produced size can exceed the buffer.
 */
#include "host/quickdraw/PictPackBits.h"

#include <algorithm>
#include <cstring>

namespace kestro::host {

bool UnpackBits(std::span<const uint8_t> packed, std::span<uint8_t> out, size_t unitSize, size_t* produced) {
    size_t in = 0;
    size_t at = 0;
    // Copies bytes into out, dropping what does not fit.
    auto put = [&](const uint8_t* bytes, size_t count) {
        const size_t room = at < out.size() ? out.size() - at : 0;
        std::memcpy(out.data() + at, bytes, std::min(count, room));
        at += count;
    };
    while (in < packed.size()) {
        const uint8_t flag = packed[in++];
        // A flag of 128 matches neither branch and is skipped without data.
        if (flag < 128) {
            const size_t bytes = (size_t(flag) + 1) * unitSize;
            // Comparing with what remains keeps every read inside packed. A failure leaves
            // *produced unwritten.
            if (packed.size() - in < bytes) return false;
            if (at < out.size()) put(packed.data() + in, bytes);
            else at += bytes;
            in += bytes;
        } else if (flag > 128) {
            if (packed.size() - in < unitSize) return false;
            const size_t repeat = 257 - size_t(flag);
            for (size_t i = 0; i < repeat; ++i) {
                // Once out is full, the remaining repeats are counted in one step.
                if (at >= out.size()) {
                    at += (repeat - i) * unitSize;
                    break;
                }
                put(packed.data() + in, unitSize);
            }
            in += unitSize;
        }
    }
    if (produced != nullptr) *produced = at;
    return true;
}

void PackBits(std::span<const uint8_t> row, std::vector<uint8_t>& out, size_t unitSize) {
    // unitSize must not be zero.
    const size_t units = row.size() / unitSize;
    auto same = [&](size_t a, size_t b) {
        return std::memcmp(row.data() + a * unitSize, row.data() + b * unitSize, unitSize) == 0;
    };
    size_t i = 0;
    while (i < units) {
        size_t run = 1;
        while (i + run < units && run < 128 && same(i, i + run)) ++run;
        // A pair of single bytes gains nothing as a run, but two 2-byte units take 3 bytes instead
        // of 5. Runs of 2 to 128 give flags 255 to 129, never 128.
        if (run >= 3 || (run == 2 && unitSize > 1)) {
            out.push_back(uint8_t(257 - run));
            out.insert(out.end(), row.begin() + i * unitSize, row.begin() + (i + 1) * unitSize);
            i += run;
            continue;
        }
        // A literal packet ends where a run of three begins.
        size_t count = 0;
        // Three equal units at i would have been taken as a run above, so count reaches at least 1
        // and count - 1 cannot wrap.
        while (i + count < units && count < 128) {
            if (i + count + 2 < units && same(i + count, i + count + 1) && same(i + count, i + count + 2)) break;
            ++count;
        }
        out.push_back(uint8_t(count - 1));
        out.insert(out.end(), row.begin() + i * unitSize, row.begin() + (i + count) * unitSize);
        i += count;
    }
}

}  // namespace kestro::host
