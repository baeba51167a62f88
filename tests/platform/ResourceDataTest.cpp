/*
 * Checks resource lookup by id and by name, and the icons the application takes from its program
 * module. Instead of shipping binary files, the tests build a small PE32 image in memory from a
 * list of entries and have ResourceLibrary parse it. The resulting library serves as the module
 * handle, passed directly to the lookups or placed in the start record given to
 * ApplicationBase::Setup. Results point into the library's bytes, so a module has to outlive
 * whatever was found in it.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/ResourceLibrary.h"
#include "platform/ApplicationBase.h"
#include "platform/ResourceData.h"
#include "platform/Window.h"

namespace KESTRO_UNITY_ID {

using kestro::host::ResourceLibrary;

struct Entry {
    uint16_t type;
    uint16_t id;
    std::string bytes;
    const char* name = nullptr;  // named by this string instead of the id
};

// Writes the low byte first, as PE files require, and drops anything above 16 bits. The image must
// already reach past at + 1, since nothing is grown here.
void Put16(std::vector<uint8_t>& image, size_t at, uint32_t value) {
    image[at] = static_cast<uint8_t>(value);
    image[at + 1] = static_cast<uint8_t>(value >> 8);
}
void Put32(std::vector<uint8_t>& image, size_t at, uint32_t value) {
    Put16(image, at, value & 0xFFFF);
    Put16(image, at + 2, value >> 16);
}

// A PE32 image whose one section holds a resource tree of these entries, all
// in the neutral language; names are written as they are given.
std::unique_ptr<ResourceLibrary> Module(const std::vector<Entry>& entries) {
    // The section lies at 0x200 in the file but is addressed at 0x1000 once mapped. Offsets inside
    // the resource tree count from the section's start, while a data entry holds a mapped address
    // and needs kSectionRva added.
    constexpr uint32_t kSectionRva = 0x1000;
    constexpr size_t kSectionOffset = 0x200;
    // Groups the entries by type and sorts them by name and id, so ids come out ascending. The
    // name is part of the key because several named entries may share id 0; a repeated type, name
    // and id keeps only the last entry. The pointers refer to the caller's list, which outlives
    // the tree.
    std::map<uint16_t, std::map<std::pair<std::string, uint16_t>, const Entry*>> tree;
    for (const Entry& e : entries) tree[e.type][{e.name != nullptr ? e.name : "", e.id}] = &e;

    std::vector<uint8_t> section;
    // Appends a zeroed directory, 16 bytes of header and 8 for each entry, and stores the count at
    // offset 14. It returns an offset and not a pointer, because later growth of the section may
    // move its storage.
    const auto directory = [&](size_t count) {
        const size_t at = section.size();
        section.resize(at + 16 + 8 * count);
        Put16(section, at + 14, static_cast<uint32_t>(count));
        return at;
    };
    const size_t root = directory(tree.size());
    size_t t = 0;
    for (const auto& [type, ids] : tree) {
        const size_t typeDirectory = directory(ids.size());
        Put32(section, root + 16 + 8 * t, type);
        // The high bit marks the offset as leading to another directory and not to a data entry.
        Put32(section, root + 16 + 8 * t + 4, static_cast<uint32_t>(typeDirectory) | 0x80000000u);
        ++t;
        size_t i = 0;
        for (const auto& [key, entry] : ids) {
            uint32_t nameField = entry->id;
            if (entry->name != nullptr) {
                const std::string name = entry->name;
                const size_t at = section.size();
                // A name is a 16-bit length followed by that many 16-bit characters, with no
                // terminator. In the name field the high bit tells such an offset from a plain id.
                section.resize(at + 2 + 2 * name.size());
                Put16(section, at, static_cast<uint32_t>(name.size()));
                for (size_t c = 0; c < name.size(); ++c) Put16(section, at + 2 + 2 * c, static_cast<uint8_t>(name[c]));
                nameField = static_cast<uint32_t>(at) | 0x80000000u;
            }
            const size_t languages = directory(1);
            Put32(section, typeDirectory + 16 + 8 * i, nameField);
            Put32(section, typeDirectory + 16 + 8 * i + 4, static_cast<uint32_t>(languages) | 0x80000000u);
            ++i;
            const size_t dataEntry = section.size();
            section.resize(dataEntry + 16);
            // Language 0 is the neutral one. The offset after it has no high bit, so this level
            // ends at a data entry.
            Put32(section, languages + 16, 0);
            Put32(section, languages + 20, static_cast<uint32_t>(dataEntry));
            const size_t data = section.size();
            section.insert(section.end(), entry->bytes.begin(), entry->bytes.end());
            // For a single entry with an id, the three directories take 24 bytes each and the data
            // entry 16, so the bytes start at 72 + 16 = 0x58. Their mapped address is 0x1058 and
            // their place in the file 0x258. The rest of the data entry stays zero.
            Put32(section, dataEntry, kSectionRva + static_cast<uint32_t>(data));
            Put32(section, dataEntry + 4, static_cast<uint32_t>(entry->bytes.size()));
        }
    }

    std::vector<uint8_t> image(kSectionOffset);
    image[0] = 'M';
    image[1] = 'Z';
    // The field at 0x3C of the DOS header gives the position of the PE signature, here 0x40; the
    // COFF header follows its four bytes.
    Put32(image, 0x3C, 0x40);
    Put32(image, 0x40, 0x00004550);
    const size_t coff = 0x44;
    Put16(image, coff, 0x14C);
    Put16(image, coff + 2, 1);
    // Size of the optional header: 96 bytes of fixed fields and 16 data directories of 8 bytes
    // each. The section header is found by skipping this many bytes.
    Put16(image, coff + 16, 224);
    const size_t optional = coff + 20;
    Put16(image, optional, 0x10B);
    Put32(image, optional + 92, 16);
    // The resource table is the third data directory, index 2, hence 2 * 8 = 16 bytes past the
    // first; its size follows.
    Put32(image, optional + 96 + 16, kSectionRva);
    Put32(image, optional + 96 + 20, static_cast<uint32_t>(section.size()));
    // Starts at 0x44 + 20 + 224 = 0x138. A section header takes 40 bytes, so it ends at 0x160,
    // inside the 0x200 bytes reserved for headers.
    const size_t header = optional + 224;
    Put32(image, header + 8, static_cast<uint32_t>(section.size()));
    Put32(image, header + 12, kSectionRva);
    Put32(image, header + 16, static_cast<uint32_t>(section.size()));
    Put32(image, header + 20, kSectionOffset);
    image.insert(image.end(), section.begin(), section.end());
    std::string error;
    auto library = ResourceLibrary::FromBytes(std::move(image), &error);
    // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT. On failure
    // the caller receives null.
    EXPECT_NE(library, nullptr) << error;
    return library;
}

// Gives a missing resource its own text, so that it cannot be mistaken for an empty one.
std::string Text(const uint8_t* data, uint32_t size) {
    return data == nullptr ? "<null>" : std::string(reinterpret_cast<const char*>(data), size);
}

class ResourceDataTest : public ::testing::Test {
protected:
    std::unique_ptr<ResourceLibrary> module = Module({{kBitmapResource, 129, "bitmap bytes"},
                                                      {kFontResource, 5, "font"},
                                                      {kBitmapResource, 0xFFFE, "last id"},
                                                      {kDataResource, 3, ""},
                                                      {kGroupIconResource, 1, "icon group"}});
};

struct Lookup {
    const char* name;
    uint32_t id;
    uint16_t type;
    bool nullModule;
    const char* expected;  // null: nothing found
};
void PrintTo(const Lookup& l, std::ostream* out) { *out << l.name; }

class ResourceLookupTest : public ResourceDataTest, public ::testing::WithParamInterface<Lookup> {};

TEST_P(ResourceLookupTest, LoadFindAndSizeAgree) {
    const Lookup& c = GetParam();
    // Load, FindProgramResource and ResourceSize get the same id, type and handle, and must agree
    // on whether the resource exists.
    const ModuleHandle handle = c.nullModule ? nullptr : module.get();
    ResourceData data;
    const uint8_t* loaded = data.Load(c.id, c.type, handle);
    const auto found = FindProgramResource(c.id, c.type, handle);
    if (c.expected == nullptr) {
        EXPECT_EQ(loaded, nullptr);
        EXPECT_FALSE(data.IsLoaded());
        EXPECT_FALSE(found.has_value());
        EXPECT_EQ(ResourceSize(c.id, c.type, handle), 0u);
        return;
    }
    // An empty resource passes here too: it is found, with a non-null pointer and size 0. A size
    // of 0 alone therefore doesn't mean the resource is missing.
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(data.IsLoaded());
    EXPECT_EQ(data.Data(), loaded);
    EXPECT_EQ(Text(loaded, data.Size()), c.expected);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(ResourceSize(c.id, c.type, handle), std::string(c.expected).size());
}

// 0x10081 is 0x10000 + 129, so cutting it to 16 bits would wrongly find the bitmap 129. The
// wrong-type row uses an id that exists under another type.
INSTANTIATE_TEST_SUITE_P(
    Resources, ResourceLookupTest,
    ::testing::Values(Lookup{"Bitmap", 129, kBitmapResource, false, "bitmap bytes"},
                      Lookup{"OtherType", 5, kFontResource, false, "font"},
                      Lookup{"HighestId", 0xFFFE, kBitmapResource, false, "last id"},
                      Lookup{"EmptyResource", 3, kDataResource, false, ""},
                      Lookup{"WrongType", 129, kFontResource, false, nullptr},
                      Lookup{"Missing", 130, kBitmapResource, false, nullptr},
                      // 0xFFFF and above are never looked for.
                      Lookup{"IdFFFF", 0xFFFF, kBitmapResource, false, nullptr},
                      Lookup{"IdBeyond16Bits", 0x10081, kBitmapResource, false, nullptr},
                      Lookup{"NullModule", 129, kBitmapResource, true, nullptr}),
    [](const ::testing::TestParamInfo<Lookup>& info) { return std::string(info.param.name); });

TEST_F(ResourceDataTest, SecondLoadReplacesTheFirstAndAFailedOneClears) {
    ResourceData data;
    ASSERT_NE(data.Load(129, kBitmapResource, module.get()), nullptr);
    ASSERT_NE(data.Load(5, kFontResource, module.get()), nullptr);
    EXPECT_EQ(Text(data.Data(), data.Size()), "font");
    // A failed Load does not keep the earlier resource: the object ends up empty, not still
    // holding "font".
    EXPECT_EQ(data.Load(999, kFontResource, module.get()), nullptr);
    EXPECT_FALSE(data.IsLoaded());
    EXPECT_EQ(data.Data(), nullptr);
}

TEST_F(ResourceDataTest, ApplicationIconsComeFromTheProgramModuleByTheIdsLow16Bits) {
    ApplicationBase app(SafeString("Kestro"));
    StartRecord record;
    record.fInstance = module.get();
    // Setup has to come first, since the start record is what tells the application which module
    // to search.
    ASSERT_EQ(app.Setup(record), 1);
    const uintptr_t icon = app.LoadIcon(1);
    EXPECT_NE(icon, 0u);
    // 0x10001 keeps only its low 16 bits, 1, and so finds the same icon, whereas the resource
    // lookups above refuse such an id.
    EXPECT_EQ(app.LoadIcon(0x10001), icon);
    EXPECT_EQ(app.LoadIcon(2), 0u);
    app.Shutdown();
}

// The main window's class takes the icon named "APPICON" from the program
// module when it has one, else the system's.
TEST_F(ResourceDataTest, MainWindowClassTakesTheNamedIconOfTheProgramModule) {
    // The second name begins with the same letters as the first and the third entry has another
    // type, so a prefix match or a lookup that ignores the type would be caught.
    const auto named = Module({{kGroupIconResource, 0, "own icon", "APPICON"},
                               {kGroupIconResource, 0, "other", "AppIconToo"},
                               {kDataResource, 0, "not an icon", "APPDATA"}});
    ASSERT_NE(named, nullptr);
    // Asked for in lower case although stored in upper case: names match without regard to case.
    const auto found = FindNamedProgramResource("appicon", kGroupIconResource, named.get());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(Text(found->data(), static_cast<uint32_t>(found->size())), "own icon");
    EXPECT_FALSE(FindNamedProgramResource("APPDATA", kGroupIconResource, named.get()).has_value());
    EXPECT_FALSE(FindNamedProgramResource(nullptr, kGroupIconResource, named.get()).has_value());
    EXPECT_FALSE(FindNamedProgramResource("APPICON", kGroupIconResource, nullptr).has_value());
    EXPECT_FALSE(FindProgramResource(0, kGroupIconResource, named.get()).has_value()) << "names are not id 0";

    ApplicationBase app(SafeString("Kestro"));
    StartRecord record;
    record.fInstance = named.get();
    ASSERT_EQ(app.Setup(record), 1);
    // The class's icon value is the address of the resource's bytes inside the library, so named
    // must stay alive while it is in use.
    EXPECT_EQ(AppWindowClass(SafeString("Main")).fClass.icon, reinterpret_cast<uintptr_t>(found->data()));
    app.Shutdown();
    // This module does have an icon group, but under id 1 and without the name. It is not taken as
    // a substitute, and the class falls back to the system icon.
    record.fInstance = module.get();
    ASSERT_EQ(app.Setup(record), 1);
    EXPECT_EQ(AppWindowClass(SafeString("Main")).fClass.icon, kSystemApplicationIcon);
    app.Shutdown();
}

}  // namespace
