// Reads the fuzzer's bytes as the text of a text asset (the first byte picks
// the mode) and normalises it as it is shown. Whatever the bytes, this must
// end without a crash or undefined behaviour, and the shown text must hold:
//   - no tab is left, and with mode 1 no carriage return;
//   - with mode 0 only tabs change: the text is as long as the bytes up to
//     the first NUL, plus three characters a tab.
// A broken rule aborts, so that the fuzzer keeps the input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "media/AssetPlaying.h"

namespace {

void Check(bool rule) {
    if (!rule) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int32_t mode = data[0] & 1;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string text(bytes.c_str());
    const SafeString shown = NormalizeAssetText(String(text.c_str()), mode);
    const std::string out(shown.IsEmpty() ? "" : shown.Text());
    Check(out.find('\t') == std::string::npos);
    if (mode == 1) Check(out.find('\r') == std::string::npos);
    size_t tabs = 0;
    for (const char c : text) tabs += c == '\t' ? 1 : 0;
    if (mode == 0) Check(out.size() == text.size() + 3 * tabs);
    return 0;
}
