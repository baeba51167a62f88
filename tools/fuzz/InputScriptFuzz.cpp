// Reads the fuzzer's bytes as a headless run's input script. Whatever the
// bytes, this must end without a crash or undefined behaviour, and what was
// read must hold:
//   - a script that reads gives steps whose numbers lie in their ranges, in
//     line order, and whose shot names are plain file names;
//   - a script that is refused names a line of the text.
// A broken rule aborts, so that the fuzzer keeps the input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/Display.h"
#include "host/headless/InputScript.h"

namespace {

void Check(bool rule) {
    if (!rule) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using kestro::host::InputScript;
    using kestro::host::InputStep;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto steps = InputScript::Parse(text, &error);
    size_t lines = 1;
    for (const char c : text) lines += c == '\n' ? 1 : 0;
    if (!steps) {
        Check(error.rfind("line ", 0) == 0);
        const size_t number = std::strtoul(error.c_str() + 5, nullptr, 10);
        Check(number >= 1 && number <= lines);
        return 0;
    }
    int previous = 0;
    for (const InputStep& step : *steps) {
        Check(step.line > previous && static_cast<size_t>(step.line) <= lines);
        previous = step.line;
        Check(step.milliseconds <= InputScript::kMaxWaitMs);
        Check(step.x >= 0 && step.x < kestro::host::kFrameWidth && step.y >= 0 &&
              step.y < kestro::host::kFrameHeight);
        if (step.kind == InputStep::Kind::Shot) Check(InputScript::IsPlainFileName(step.name));
        Check(step.kind == InputStep::Kind::Shot || step.name.empty());
    }
    return 0;
}
