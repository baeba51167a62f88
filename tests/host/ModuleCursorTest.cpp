#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "host/ModuleCursor.h"
#include "host/ResourceLibrary.h"
#include "host/headless/HeadlessMachine.h"

namespace KESTRO_UNITY_ID {

using kestro::host::CursorHandle;
using kestro::host::HeadlessMachine;
using kestro::host::ModuleCursor;
using kestro::host::ResourceLibrary;

std::unique_ptr<ResourceLibrary> ProgramModule() {
    std::string error;
    auto module = ResourceLibrary::FromFile(KESTRO_PROGRAM_MODULE, &error);
    EXPECT_NE(module, nullptr) << error;
    return module;
}

struct CursorCase {
    const char* name;
    uint16_t id;
    bool present;
    int32_t hotX;
    int32_t hotY;
};

void PrintTo(const CursorCase& c, std::ostream* out) { *out << c.name; }

class ProgramModuleCursor : public testing::TestWithParam<CursorCase> {};

// The program's own module gives the headless machine its pointers, with the
// hot spots they were drawn with, and nothing for an id it does not carry.
TEST_P(ProgramModuleCursor, LoadsWithItsHotSpotAndSize) {
    const CursorCase& c = GetParam();
    const auto module = ProgramModule();
    ASSERT_NE(module, nullptr);
    HeadlessMachine machine;
    const CursorHandle handle = machine.Cursors().ProgramCursor(module.get(), c.id);
    if (!c.present) {
        EXPECT_EQ(handle, 0u);
        return;
    }
    EXPECT_EQ(handle, HeadlessMachine::kProgramCursorBase + c.id);
    EXPECT_EQ(machine.Cursors().ProgramCursor(module.get(), c.id), handle) << "the same cursor again";
    const HeadlessMachine::CreatedCursor* shape = machine.ModuleCursorShape(handle);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->hotX, c.hotX);
    EXPECT_EQ(shape->hotY, c.hotY);
    EXPECT_EQ(shape->size, 32);
    EXPECT_EQ(machine.Cursors().ProgramCursor(nullptr, c.id), 0u) << "without a module there is none";
}

INSTANTIATE_TEST_SUITE_P(Pointers, ProgramModuleCursor,
                         testing::Values(CursorCase{"Standard", 129, true, 0, 0},
                                         CursorCase{"Alternate", 132, true, 5, 0},
                                         CursorCase{"NotCarried", 130, false, 0, 0}),
                         [](const testing::TestParamInfo<CursorCase>& info) { return std::string(info.param.name); });

// The planes are read top row first: the arrow's tip is black in the top left
// corner, white inside it, and the bottom right corner is see-through.
TEST(ModuleCursorTest, TheImageStandsTheRightWayUp) {
    const auto module = ProgramModule();
    ASSERT_NE(module, nullptr);
    const std::optional<ModuleCursor> pointer = kestro::host::ReadModuleCursor(*module, 129);
    ASSERT_TRUE(pointer.has_value());
    const kestro::host::CursorImage image = pointer->Image();
    ASSERT_EQ(image.width, 32);
    ASSERT_EQ(image.pixels.size(), 32u * 32u);
    const auto at = [&](int x, int y) { return image.pixels[static_cast<size_t>(y * 32 + x)]; };
    EXPECT_EQ(at(0, 0), 0xFF000000u);
    EXPECT_EQ(at(1, 0), 0x00000000u);
    EXPECT_EQ(at(1, 2), 0xFFFFFFFFu);
    EXPECT_EQ(at(0, 16), 0x00000000u);
    EXPECT_EQ(at(31, 31), 0x00000000u);
    EXPECT_FALSE(kestro::host::ReadModuleCursor(*ResourceLibrary::Empty(), 129).has_value());
    // The window's icon is in the same module.
    EXPECT_TRUE(module->FindResource(14, "APPICON").has_value());
}

}  // namespace
