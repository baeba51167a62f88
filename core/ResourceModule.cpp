/*
 * Reads numbered texts from a library the holder has loaded, or from the program's own string
 * table while it has none. Load replaces the library, UseProgram only turns the pointer back, and
 * LoadText asks Library for the source at each read. fModule only borrows: it points at the
 * program's table or at what fLoaded owns.
 */
#include "core/ResourceModule.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/CoreEnvironment.h"
#include "host/Host.h"
#include "host/ResourceLibrary.h"

namespace {

// A resource text is cut to 254 characters.
constexpr size_t kTextLimit = 254;

}  // namespace

ResourceModule::ResourceModule() : fModule(GetCoreEnvironment().ProgramStrings()) {}

ResourceModule::~ResourceModule() = default;

const kestro::host::ResourceLibrary* ResourceModule::UseProgram() {
    fModule = GetCoreEnvironment().ProgramStrings();
    return fModule;
}

bool ResourceModule::Load(const char* name) {
    // The old library goes and fModule is cleared before the name is looked at, so a refused or
    // failed load leaves no pointer to a deleted library.
    fLoaded.reset();
    fModule = nullptr;
    if (name == nullptr) return false;
    const std::string folder = std::string(1, kestro::host::kInstallDrive) + ":\\";
    // Open refuses names with separators, a drive or "..".
    fLoaded = kestro::host::ResourceLibrary::Open(GetCoreEnvironment().Files(), folder, name);
    fModule = fLoaded.get();
    return fModule != nullptr;
}

bool ResourceModule::Load(const String& name) { return Load(name.Text()); }

SafeString ResourceModule::LoadText(uint32_t id) const {
    SafeString result;
    const kestro::host::ResourceLibrary* library = Library();
    if (library == nullptr) return result;
    const std::optional<std::string> text = library->LoadString(id);
    // With no such string the result stays "", not null.
    if (text) result.AssignLeft(text->c_str(), static_cast<uint32_t>(std::min(text->size(), kTextLimit)));
    return result;
}

const kestro::host::ResourceLibrary* ResourceModule::Library() const {
    return fModule != nullptr ? fModule : GetCoreEnvironment().ProgramStrings();
}

bool LoadResourceString(const ResourceModule& module, uint32_t id, String& target) {
    // Assigned whole, so a target that holds no text yet takes it as well.
    target.Assign(module.LoadText(id));
    return !target.IsEmpty();
}
