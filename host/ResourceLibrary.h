#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/FileSystem.h"

namespace kestro::host {

// The resources of a Windows resource DLL: its string tables and every other
// resource of a numeric type, named by a number or by a name. The file is only ever read as
// bytes: its headers and resource directory are parsed with bounds checks, and
// nothing in it is loaded or run.
class ResourceLibrary {
public:
    // Parses a PE image held in memory. nullptr, with the reason in *error, when
    // the image is malformed.
    static std::unique_ptr<ResourceLibrary> FromBytes(std::vector<uint8_t> image,
                                                      std::string* error = nullptr);
    // Reads the library with this bare file name from a folder given in Windows
    // form ("C:\\"). Names with a path in them are refused.
    static std::unique_ptr<ResourceLibrary> Open(FileSystem& files, std::string_view folder,
                                                 std::string_view name,
                                                 std::string* error = nullptr);

    // Reads the library at a path of the machine's own file system, such as
    // the program's resource library beside its executable.
    static std::unique_ptr<ResourceLibrary> FromFile(const std::filesystem::path& path,
                                                     std::string* error = nullptr);

    // A library with no resources, such as a program module that carries none.
    static std::unique_ptr<ResourceLibrary> Empty();

    // The bytes of the resource of this numeric type and id, in the language
    // chosen as for strings; they stay valid while the library lives.
    std::optional<std::span<const uint8_t>> FindResource(uint16_t type, uint16_t id) const;
    // The same for a resource named by a string, matched without regard to case.
    std::optional<std::span<const uint8_t>> FindResource(uint16_t type, std::string_view name) const;

    // The string with this id in Windows-1252. An empty string counts
    // as missing. Without a language, the block's neutral entry is taken, else US
    // English, else the first language it has.
    std::optional<std::string> LoadString(uint32_t id) const;
    std::optional<std::string> LoadString(uint32_t id, uint16_t language) const;

    // Languages present in the string tables, sorted.
    std::vector<uint16_t> StringLanguages() const;

private:
    // One language's copy of a block of 16 strings: where its bytes lie in the image.
    struct StringBlock {
        uint16_t language = 0;
        size_t offset = 0;
        size_t size = 0;
    };

    struct Resource {
        uint16_t language = 0;
        size_t offset = 0;
        size_t size = 0;
    };

    ResourceLibrary() = default;
    std::optional<std::string> ReadString(const StringBlock& block, uint32_t index) const;

    std::vector<uint8_t> image_;
    // By block number (id / 16 + 1); languages in directory order.
    std::map<uint16_t, std::vector<StringBlock>> blocks_;
    // By {type, id}; languages in directory order.
    std::map<std::pair<uint16_t, uint16_t>, std::vector<Resource>> resources_;
    // By {type, name in upper case}; languages in directory order.
    std::map<std::pair<uint16_t, std::string>, std::vector<Resource>> namedResources_;
};

}  // namespace kestro::host
