/*
 * Finds a module's resources by number or by name and keeps a pointer to one loaded resource; the
 * look-ups by number share FindProgramResource, so Load and ResourceSize refuse the same ids.
 */
#include "platform/ResourceData.h"

#include "host/ResourceLibrary.h"

std::optional<std::span<const uint8_t>> FindProgramResource(uint32_t id, uint16_t type, ModuleHandle module) {
    // Larger ids stop here, before the cast to 16 bits could fold them onto another resource:
    // 0x10005 would become 5.
    if (id >= 0xFFFF || module == nullptr) return std::nullopt;
    return module->FindResource(type, static_cast<uint16_t>(id));
}

std::optional<std::span<const uint8_t>> FindNamedProgramResource(const char* name, uint16_t type,
                                                                  ModuleHandle module) {
    if (name == nullptr || *name == '\0' || module == nullptr) return std::nullopt;
    return module->FindResource(type, std::string_view(name));
}

uint32_t ResourceSize(uint32_t id, uint16_t type, ModuleHandle module) {
    const std::optional<std::span<const uint8_t>> found = FindProgramResource(id, type, module);
    return found ? static_cast<uint32_t>(found->size()) : 0;
}

const uint8_t* ResourceData::Load(uint32_t id, uint16_t type, ModuleHandle module) {
    // Cleared before the look-up, so a failed load leaves the holder empty instead of still
    // showing the previous resource.
    fResource = nullptr;
    fData = nullptr;
    fSize = 0;
    const std::optional<std::span<const uint8_t>> found = FindProgramResource(id, type, module);
    if (!found) return nullptr;
    // A resource of no bytes still counts as loaded; its data then points at
    // nothing readable, and its size says so.
    static const uint8_t kNoBytes = 0;
    fResource = found->empty() ? &kNoBytes : found->data();
    fData = fResource;
    fSize = static_cast<uint32_t>(found->size());
    return fData;
}
