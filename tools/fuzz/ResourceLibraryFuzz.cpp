// Reads the fuzzer's bytes as a resource library and reads everything that
// can be asked of it. Whatever the bytes, this must end without a crash, a
// leak or undefined behaviour; every resource found must lie inside the image
// and be read to its end, so that the sanitizers see any byte beyond it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/ResourceLibrary.h"

using kestro::host::ResourceLibrary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image(data, data + size);
    const auto library = ResourceLibrary::FromBytes(std::move(image));
    if (library == nullptr) return 0;
    volatile uint32_t sum = 0;
    for (uint16_t type = 1; type <= 24; ++type) {
        for (uint16_t id : {0, 1, 2, 3, 5, 7, 8, 100, 128, 129, 130, 256, 1000, 0x7FFF, 0xFFFE, 0xFFFF}) {
            const auto found = library->FindResource(type, id);
            if (!found) continue;
            for (uint8_t byte : *found) sum = sum + byte;
        }
        // The program's own names, and the names of the test libraries' fixtures.
        for (const char* name : {"APPICON", "APPCURSOR", "APPMENU", "APP ICON2", "A"}) {
            const auto found = library->FindResource(type, std::string_view(name));
            if (!found) continue;
            for (uint8_t byte : *found) sum = sum + byte;
        }
    }
    for (uint32_t id = 0; id < 64; ++id) {
        if (const auto text = library->LoadString(id)) sum = sum + static_cast<uint32_t>(text->size());
    }
    for (uint16_t language : library->StringLanguages()) {
        if (const auto text = library->LoadString(1, language)) sum = sum + static_cast<uint32_t>(text->size());
    }
    return 0;
}
