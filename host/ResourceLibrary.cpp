#include "host/ResourceLibrary.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>
#include <set>
#include <utility>

#include "host/TextEncoding.h"

namespace kestro::host {

namespace {

constexpr uint32_t kStringType = 6;
constexpr uint16_t kNeutralLanguage = 0x0000;
constexpr uint16_t kUsEnglish = 0x0409;
constexpr uint32_t kHighBit = 0x80000000u;
// Resource DLLs are small; this only stops a bogus length from exhausting memory.
constexpr uint64_t kMaxImageSize = 64u * 1024 * 1024;

struct Section {
    uint64_t virtualAddress = 0;
    uint64_t span = 0;  // bytes of the section that come from the file
    uint64_t rawOffset = 0;
};

struct ResourceEntry {
    uint32_t id = 0;
    uint32_t target = 0;  // offset from the start of the resource directory
    bool isDirectory = false;
};

struct FoundBlock {
    uint16_t number = 0;
    uint16_t language = 0;
    size_t offset = 0;
    size_t size = 0;
};

// An entry named by a string; the name is kept in upper case.
struct NamedEntry {
    std::string name;
    uint32_t target = 0;
    bool isDirectory = false;
};

struct FoundResource {
    uint16_t type = 0;
    uint16_t id = 0;
    std::string name;  // empty: found by id
    uint16_t language = 0;
    size_t offset = 0;
    size_t size = 0;
};

// Walks the PE headers and the RT_STRING part of the resource tree. Every read is
// preceded by a range check against the image; all sums are done in 64 bits on
// 32-bit inputs, so they cannot wrap.
class PeReader {
public:
    explicit PeReader(const std::vector<uint8_t>& image) : image_(image) {}

    bool Parse(std::vector<FoundBlock>& blocks, std::vector<FoundResource>* others = nullptr) {
        if (!Has(0, 2) || image_[0] != 'M' || image_[1] != 'Z') return Fail("missing MZ signature");
        if (!Has(0, 0x40)) return Fail("truncated MZ header");
        const uint64_t pe = U32(0x3C);
        if (!Has(pe, 24)) return Fail("truncated PE header");
        if (U32(pe) != 0x00004550) return Fail("missing PE signature");
        const uint16_t sectionCount = U16(pe + 6);
        const uint16_t optionalSize = U16(pe + 20);
        const uint64_t optional = pe + 24;
        if (optionalSize < 2 || !Has(optional, optionalSize)) return Fail("truncated optional header");

        uint64_t directories = 0;  // offset of the data directory in the optional header
        const uint16_t magic = U16(optional);
        if (magic == 0x10B) {
            directories = 96;
        } else if (magic == 0x20B) {
            directories = 112;
        } else {
            return Fail("unknown optional header magic");
        }
        if (optionalSize < directories) return Fail("truncated optional header");
        const uint32_t directoryCount = U32(optional + directories - 4);

        const uint64_t sectionTable = optional + optionalSize;
        if (!Has(sectionTable, uint64_t{sectionCount} * 40)) return Fail("section table out of range");
        for (uint64_t i = 0; i < sectionCount; ++i) {
            const uint64_t at = sectionTable + i * 40;
            const uint32_t virtualSize = U32(at + 8);
            const uint32_t rawSize = U32(at + 16);
            // Some linkers leave the virtual size 0; the raw size stands in then.
            const uint32_t span = virtualSize != 0 ? std::min(virtualSize, rawSize) : rawSize;
            sections_.push_back({U32(at + 12), span, U32(at + 20)});
        }

        if (directoryCount <= 2 || optionalSize < directories + 3 * 8) return true;  // no resources
        const uint32_t resourceRva = U32(optional + directories + 2 * 8);
        if (resourceRva == 0) return true;
        const Section* home = nullptr;
        for (const Section& section : sections_) {
            if (resourceRva >= section.virtualAddress &&
                resourceRva < section.virtualAddress + section.span) {
                home = &section;
                break;
            }
        }
        if (home == nullptr) return Fail("resource directory not in any section");
        // Directory offsets may point anywhere in the section that holds the root,
        // as far as the file really has its bytes.
        resourceBase_ = home->rawOffset + (resourceRva - home->virtualAddress);
        if (resourceBase_ > image_.size()) return Fail("resource directory out of range");
        resourceSize_ = std::min(home->virtualAddress + home->span - resourceRva,
                                 image_.size() - resourceBase_);
        if (!ReadStringTables(blocks)) return false;
        if (others != nullptr) ReadOtherResources(*others);
        return true;
    }

    const std::string& Error() const { return error_; }

private:
    bool Fail(std::string message) {
        error_ = std::move(message);
        return false;
    }

    bool Has(uint64_t offset, uint64_t count) const {
        return offset <= image_.size() && count <= image_.size() - offset;
    }
    bool InResources(uint64_t offset, uint64_t count) const {
        return offset <= resourceSize_ && count <= resourceSize_ - offset;
    }
    uint16_t U16(uint64_t offset) const {
        return static_cast<uint16_t>(image_[offset] | image_[offset + 1] << 8);
    }
    uint32_t U32(uint64_t offset) const {
        return uint32_t{U16(offset)} | uint32_t{U16(offset + 2)} << 16;
    }

    // The file offset of rva..rva+size when one section holds it all and the
    // file has those bytes.
    std::optional<uint64_t> Map(uint32_t rva, uint32_t size) const {
        for (const Section& section : sections_) {
            if (rva < section.virtualAddress) continue;
            const uint64_t into = rva - section.virtualAddress;
            if (into > section.span || size > section.span - into) continue;
            const uint64_t offset = section.rawOffset + into;
            if (Has(offset, size)) return offset;
        }
        return std::nullopt;
    }

    // The entries of one directory that carry numeric ids; named ones go to
    // *named when it is given, else they are skipped.
    bool ReadDirectory(uint32_t offset, std::vector<ResourceEntry>& entries, std::vector<NamedEntry>* named = nullptr) {
        entries.clear();
        if (named != nullptr) named->clear();
        // Each directory is read once, which ends any loop in the tree.
        if (!visited_.insert(offset).second) return Fail("resource directory loop");
        if (!InResources(offset, 16)) return Fail("resource directory out of range");
        const uint64_t at = resourceBase_ + offset;
        const uint64_t count = uint64_t{U16(at + 12)} + U16(at + 14);
        // Entries of a sound tree never share bytes, so they cannot outnumber the
        // room they take; this also bounds the work a crafted tree can cause.
        entriesRead_ += count;
        if (!InResources(uint64_t{offset} + 16, count * 8) || entriesRead_ * 8 > resourceSize_) {
            return Fail("resource directory entry counts overrun");
        }
        for (uint64_t i = 0; i < count; ++i) {
            const uint64_t entry = at + 16 + i * 8;
            const uint32_t name = U32(entry);
            const uint32_t value = U32(entry + 4);
            if ((name & kHighBit) != 0) {
                std::string text;
                if (named != nullptr && ReadName(name & ~kHighBit, text)) {
                    named->push_back({std::move(text), value & ~kHighBit, (value & kHighBit) != 0});
                }
                continue;
            }
            entries.push_back({name, value & ~kHighBit, (value & kHighBit) != 0});
        }
        return true;
    }

    // A directory string: a 16-bit count of UTF-16 units, then the units. The
    // program asks for names in ASCII, matched without regard
    // to case, so a name is kept in upper case and one with any other character,
    // which could never be asked for, is dropped.
    bool ReadName(uint32_t offset, std::string& text) {
        if (!InResources(offset, 2)) return false;
        const uint64_t at = resourceBase_ + offset;
        const uint16_t length = U16(at);
        if (length == 0 || !InResources(uint64_t{offset} + 2, uint64_t{length} * 2)) return false;
        // Many entries may share one long name; the units read in all are
        // bounded by the room the tree takes, as the entries are.
        unitsRead_ += length;
        if (unitsRead_ * 2 > resourceSize_) return false;
        text.clear();
        for (uint64_t i = 0; i < length; ++i) {
            const uint16_t unit = U16(at + 2 + i * 2);
            if (unit == 0 || unit >= 0x80) return false;
            text.push_back(static_cast<char>(std::toupper(unit)));
        }
        return true;
    }

    // Type level, then one directory per block, then one data entry per language.
    bool ReadStringTables(std::vector<FoundBlock>& blocks) {
        std::vector<ResourceEntry> types;
        if (!ReadDirectory(0, types)) return false;
        const auto type = std::find_if(types.begin(), types.end(),
                                       [](const ResourceEntry& e) { return e.id == kStringType; });
        if (type == types.end()) return true;
        if (!type->isDirectory) return Fail("string table entry is not a directory");

        std::vector<ResourceEntry> numbers;
        std::vector<ResourceEntry> languages;
        if (!ReadDirectory(type->target, numbers)) return false;
        for (const ResourceEntry& number : numbers) {
            if (!number.isDirectory) return Fail("string block entry is not a directory");
            if (!ReadDirectory(number.target, languages)) return false;
            for (const ResourceEntry& language : languages) {
                if (language.isDirectory) return Fail("string block language entry is a directory");
                if (!InResources(language.target, 16)) return Fail("resource data entry out of range");
                const uint64_t dataEntry = resourceBase_ + language.target;
                const uint32_t size = U32(dataEntry + 4);
                const std::optional<uint64_t> offset = Map(U32(dataEntry), size);
                if (!offset) return Fail("resource data out of range");
                // Ids above 16 bits cannot be asked for.
                if (number.id > 0xFFFF || language.id > 0xFFFF) continue;
                blocks.push_back({static_cast<uint16_t>(number.id),
                                  static_cast<uint16_t>(language.id),
                                  static_cast<size_t>(*offset), size});
            }
        }
        return true;
    }

    // Every other resource with a numeric type, named by id or by name. The
    // string tables decide whether a library is sound; a damaged branch here
    // only drops what it holds, so a library that loaded before still loads.
    void ReadOtherResources(std::vector<FoundResource>& found) {
        std::vector<ResourceEntry> types;
        visited_.erase(0);
        if (!ReadDirectory(0, types)) return;
        std::vector<ResourceEntry> ids;
        std::vector<NamedEntry> names;
        for (const ResourceEntry& type : types) {
            if (type.id == kStringType || !type.isDirectory || type.id > 0xFFFF) continue;
            if (!ReadDirectory(type.target, ids, &names)) continue;
            const auto typeId = static_cast<uint16_t>(type.id);
            for (const ResourceEntry& id : ids) {
                if (!id.isDirectory || id.id > 0xFFFF) continue;
                ReadLanguages(id.target, FoundResource{typeId, static_cast<uint16_t>(id.id), {}, 0, 0, 0}, found);
            }
            for (const NamedEntry& name : names) {
                if (!name.isDirectory) continue;
                ReadLanguages(name.target, FoundResource{typeId, 0, name.name, 0, 0, 0}, found);
            }
        }
    }

    // One copy of the resource per language of the directory at offset.
    void ReadLanguages(uint32_t offset, const FoundResource& resource, std::vector<FoundResource>& found) {
        std::vector<ResourceEntry> languages;
        if (!ReadDirectory(offset, languages)) return;
        for (const ResourceEntry& language : languages) {
            if (language.isDirectory || language.id > 0xFFFF) continue;
            if (!InResources(language.target, 16)) continue;
            const uint64_t dataEntry = resourceBase_ + language.target;
            const uint32_t size = U32(dataEntry + 4);
            const std::optional<uint64_t> at = Map(U32(dataEntry), size);
            if (!at) continue;
            FoundResource copy = resource;
            copy.language = static_cast<uint16_t>(language.id);
            copy.offset = static_cast<size_t>(*at);
            copy.size = size;
            found.push_back(std::move(copy));
        }
    }

    const std::vector<uint8_t>& image_;
    std::vector<Section> sections_;
    uint64_t resourceBase_ = 0;  // file offset of the root directory
    uint64_t resourceSize_ = 0;  // bytes from there that directories may use
    uint64_t entriesRead_ = 0;
    uint64_t unitsRead_ = 0;
    std::set<uint32_t> visited_;
    std::string error_;
};

// The neutral copy, else the US English one, else the first; never called
// with no copies.
template <typename Copy>
typename std::vector<Copy>::const_iterator ChooseLanguage(const std::vector<Copy>& copies) {
    const auto pick = [&](uint16_t language) {
        return std::find_if(copies.begin(), copies.end(), [&](const Copy& c) { return c.language == language; });
    };
    auto chosen = pick(kNeutralLanguage);
    if (chosen == copies.end()) chosen = pick(kUsEnglish);
    if (chosen == copies.end()) chosen = copies.begin();
    return chosen;
}

std::unique_ptr<ResourceLibrary> Failed(std::string* error, std::string message) {
    if (error != nullptr) *error = std::move(message);
    return nullptr;
}

}  // namespace

std::unique_ptr<ResourceLibrary> ResourceLibrary::FromBytes(std::vector<uint8_t> image,
                                                            std::string* error) {
    std::vector<FoundBlock> found;
    std::vector<FoundResource> others;
    PeReader reader(image);
    if (!reader.Parse(found, &others)) return Failed(error, reader.Error());

    std::unique_ptr<ResourceLibrary> library(new ResourceLibrary());
    for (const FoundResource& resource : others) {
        std::vector<Resource>& languages = resource.name.empty()
                                               ? library->resources_[{resource.type, resource.id}]
                                               : library->namedResources_[{resource.type, resource.name}];
        const bool known = std::any_of(languages.begin(), languages.end(), [&](const Resource& r) {
            return r.language == resource.language;
        });
        if (!known) languages.push_back({resource.language, resource.offset, resource.size});
    }
    for (const FoundBlock& block : found) {
        std::vector<StringBlock>& languages = library->blocks_[block.number];
        const bool known = std::any_of(languages.begin(), languages.end(), [&](const StringBlock& b) {
            return b.language == block.language;
        });
        if (!known) languages.push_back({block.language, block.offset, block.size});
    }
    library->image_ = std::move(image);
    return library;
}

std::unique_ptr<ResourceLibrary> ResourceLibrary::Open(FileSystem& files, std::string_view folder,
                                                       std::string_view name, std::string* error) {
    if (name.empty() || name.find_first_of("\\/:") != std::string_view::npos ||
        name.find("..") != std::string_view::npos) {
        return Failed(error, "refused library name \"" + std::string(name) + "\"");
    }
    std::string path(folder);
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    path += name;

    FileError fileError = FileError::None;
    const std::unique_ptr<File> file = files.Open(path, FileMode::Read, &fileError);
    if (!file) return Failed(error, "cannot open " + path + ": " + FileErrorText(fileError));
    const uint64_t length = file->Length();
    if (length > kMaxImageSize) return Failed(error, path + ": file too large for a resource library");
    std::vector<uint8_t> image(static_cast<size_t>(length));
    size_t done = 0;
    while (done < image.size()) {
        const size_t moved = file->Read(image.data() + done, image.size() - done);
        if (moved == 0) break;
        done += moved;
    }
    if (done != image.size()) return Failed(error, path + ": short read");

    std::string parseError;
    std::unique_ptr<ResourceLibrary> library = FromBytes(std::move(image), &parseError);
    if (!library) return Failed(error, path + ": " + parseError);
    return library;
}

std::unique_ptr<ResourceLibrary> ResourceLibrary::FromFile(const std::filesystem::path& path, std::string* error) {
    std::error_code ec;
    const uintmax_t length = std::filesystem::file_size(path, ec);
    if (ec) return Failed(error, "cannot open " + path.string() + ": " + ec.message());
    if (length > kMaxImageSize) return Failed(error, path.string() + ": file too large for a resource library");
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> image(static_cast<size_t>(length));
    if (!in || !in.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size()))) {
        return Failed(error, path.string() + ": short read");
    }
    std::string parseError;
    std::unique_ptr<ResourceLibrary> library = FromBytes(std::move(image), &parseError);
    if (!library) return Failed(error, path.string() + ": " + parseError);
    return library;
}

std::unique_ptr<ResourceLibrary> ResourceLibrary::Empty() {
    return std::unique_ptr<ResourceLibrary>(new ResourceLibrary());
}

std::optional<std::span<const uint8_t>> ResourceLibrary::FindResource(uint16_t type, uint16_t id) const {
    const auto found = resources_.find({type, id});
    if (found == resources_.end() || found->second.empty()) return std::nullopt;
    const auto chosen = ChooseLanguage(found->second);
    // Offsets and sizes were checked against the image when it was parsed.
    return std::span<const uint8_t>(image_.data() + chosen->offset, chosen->size);
}

std::optional<std::span<const uint8_t>> ResourceLibrary::FindResource(uint16_t type, std::string_view name) const {
    std::string key(name);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto found = namedResources_.find({type, key});
    if (found == namedResources_.end() || found->second.empty()) return std::nullopt;
    const auto chosen = ChooseLanguage(found->second);
    return std::span<const uint8_t>(image_.data() + chosen->offset, chosen->size);
}

std::optional<std::string> ResourceLibrary::LoadString(uint32_t id) const {
    if (id > 0xFFFF) return std::nullopt;
    const auto found = blocks_.find(static_cast<uint16_t>(id / 16 + 1));
    if (found == blocks_.end()) return std::nullopt;
    if (found->second.empty()) return std::nullopt;
    return ReadString(*ChooseLanguage(found->second), id % 16);
}

std::optional<std::string> ResourceLibrary::LoadString(uint32_t id, uint16_t language) const {
    if (id > 0xFFFF) return std::nullopt;
    const auto found = blocks_.find(static_cast<uint16_t>(id / 16 + 1));
    if (found == blocks_.end()) return std::nullopt;
    for (const StringBlock& block : found->second) {
        if (block.language == language) return ReadString(block, id % 16);
    }
    return std::nullopt;
}

std::vector<uint16_t> ResourceLibrary::StringLanguages() const {
    std::set<uint16_t> languages;
    for (const auto& [number, copies] : blocks_) {
        for (const StringBlock& block : copies) languages.insert(block.language);
    }
    return {languages.begin(), languages.end()};
}

// A block is 16 strings, each a 16-bit length in UTF-16 units and then the units.
std::optional<std::string> ResourceLibrary::ReadString(const StringBlock& block, uint32_t index) const {
    size_t at = block.offset;
    const size_t end = block.offset + block.size;  // checked against the image at load
    for (uint32_t i = 0;; ++i) {
        if (end - at < 2) return std::nullopt;
        const size_t length = image_[at] | image_[at + 1] << 8;
        at += 2;
        if (length * 2 > end - at) return std::nullopt;
        if (i == index) {
            if (length == 0) return std::nullopt;
            std::u16string text(length, u'\0');
            for (size_t k = 0; k < length; ++k) {
                text[k] = static_cast<char16_t>(image_[at + 2 * k] | image_[at + 2 * k + 1] << 8);
            }
            return Utf16ToWindows1252(text);
        }
        at += length * 2;
    }
}

}  // namespace kestro::host
