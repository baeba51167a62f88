#pragma once

// Resources kept in a module, named by integer ids or by names: a holder of
// one loaded resource and plain look-ups.

#include <cstdint>
#include <optional>
#include <span>

namespace kestro::host {
class ResourceLibrary;
}

// A module as the program knows it: the resources of a loaded library or of
// the program itself. Null is no module.
using ModuleHandle = const kestro::host::ResourceLibrary*;

// Resource types by number.
constexpr uint16_t kCursorResource = 1;
constexpr uint16_t kBitmapResource = 2;
constexpr uint16_t kIconResource = 3;
constexpr uint16_t kFontResource = 8;
constexpr uint16_t kDataResource = 10;
constexpr uint16_t kGroupCursorResource = 12;
constexpr uint16_t kGroupIconResource = 14;

// The resource's bytes, or nothing when the id is 0xFFFF or more, the module
// is null or the module has no such resource.
std::optional<std::span<const uint8_t>> FindProgramResource(uint32_t id, uint16_t type, ModuleHandle module);
// The resource of this name (matched without regard to case), or nothing when
// the name is null or empty, the module is null or has no such resource.
std::optional<std::span<const uint8_t>> FindNamedProgramResource(const char* name, uint16_t type,
                                                                  ModuleHandle module);
// The resource's size in bytes; 0 where FindProgramResource finds nothing.
uint32_t ResourceSize(uint32_t id, uint16_t type, ModuleHandle module);

class ResourceData {
public:
    ResourceData() = default;
    // Nothing is freed: a module's resources live as long as the module.
    virtual ~ResourceData() = default;

    // Forgets what it held, then loads this resource; its data, or null.
    const uint8_t* Load(uint32_t id, uint16_t type, ModuleHandle module);
    const uint8_t* Data() const { return fData; }
    bool IsLoaded() const { return fResource != nullptr; }
    uint32_t Size() const { return fSize; }

private:
    const uint8_t* fResource = nullptr;
    const uint8_t* fData = nullptr;
    uint32_t fSize = 0;
};
