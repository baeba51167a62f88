// Reads the fuzzer's bytes as the content of a media file and tells its kind.
// Whatever the bytes, this must end without a crash or undefined behaviour, and
// the answer must hold:
//   - it is a kind that content can give (never "Unknown");
//   - it depends on the first 640 bytes alone unless it came from the text test,
//     and the text test answers "Binary" exactly when some byte is not text.
// A broken rule aborts, so that the fuzzer keeps the input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "content/AssetFormat.h"
#include "platform/FileAccess.h"

namespace {

void Check(bool rule) {
    if (!rule) std::abort();
}

bool IsText(uint8_t byte) { return (byte >= 0x09 && byte <= 0x0D) || (byte >= 0x20 && byte <= 0x7E); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> content(data, size);
    const uint32_t kind = MediaKindOfBytes(content);
    Check(kind != AssetFormat::kUnknown);
    const std::span<const uint8_t> prefix = content.first(std::min(size, FileAccess::kSniffLength));
    const uint32_t byPrefix = MediaKindOfPrefix(prefix);
    if (byPrefix != AssetFormat::kUnknown) {
        Check(kind == byPrefix);
        Check(MediaKindOfPrefix(content) == byPrefix);
        return 0;
    }
    const bool allText = std::all_of(content.begin(), content.end(), IsText);
    Check((kind == AssetFormat::kBinary) == !allText);
    Check(kind == AssetFormat::kBinary || kind == AssetFormat::kText || kind == AssetFormat::kHtml);
    return 0;
}
