#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"

namespace kestro::host {
class ResourceLibrary;
}

// Holds the resource library that texts are read from: the program's own string
// table until a library is loaded. The application keeps one for each resource
// library it uses.
class ResourceModule {
public:
    ResourceModule();
    virtual ~ResourceModule();
    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;

    // Back to the program's own table; a loaded library is kept until the holder
    // loads another or goes.
    const kestro::host::ResourceLibrary* UseProgram();

    // Replaces the module by the library of this name in the install folder.
    // Only a bare file name is taken: one with a drive, folder or ".." is refused,
    // so that a name coming from the content cannot reach other files. After a
    // failure the holder has no module and reads the program's own table.
    bool Load(const char* name);
    bool Load(const String& name);

    // The text of the string with this id, at most 254 characters; "" when the
    // module has none.
    SafeString LoadText(uint32_t id) const;

private:
    // The library texts come from. As a null module handle meant the program's
    // own module to Windows, null reads the program's own table.
    const kestro::host::ResourceLibrary* Library() const;

    const kestro::host::ResourceLibrary* fModule = nullptr;
    // The library this holder loaded, when fModule is one.
    std::unique_ptr<kestro::host::ResourceLibrary> fLoaded;
};

// Loads the string with this id from the module into target, at most 254
// characters; true when the target is not empty afterwards. A missing or empty
// entry leaves the target "".
bool LoadResourceString(const ResourceModule& module, uint32_t id, String& target);
