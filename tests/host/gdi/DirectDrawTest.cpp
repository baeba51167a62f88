/*
 * Drives the display object and its primary surface on a headless machine, so reference counts,
 * refusals and pixels can be checked without a real screen. Tests that need a primary go through
 * one helper, which claims the screen, sets a mode and creates a flipping primary in that order;
 * the rest create the display object themselves to reach the states before that. Objects are held
 * by raw pointer and counted, so a test ends by releasing the surface as well as the display
 * object.
 */
#include "host/gdi/DirectDraw.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/gdi/DeviceContext.h"
#include "host/headless/HeadlessMachine.h"

namespace KESTRO_UNITY_ID {

using namespace kestro::host;

class DirectDrawTest : public ::testing::Test {
protected:
    DirectDrawTest() {
        // The screen starts at 640x480x16, and the list holds one entry that differs in size and
        // three that differ in depth, so a filter on both size and depth can leave a single match.
        machine.SetScreen(640, 480, 16);
        machine.SetDisplayModes({{640, 480, 8}, {640, 480, 16}, {800, 600, 16}, {640, 480, 32}});
    }

    // A display object in full-screen exclusive mode with its primary.
    void TakeDisplay(int32_t depth) {
        // The ASSERT macros return from the enclosing function on failure, which is why this
        // helper returns void.
        ASSERT_EQ(DirectDrawDevice::Create(machine.Screen(), &device), kDdOk);
        // Full-screen exclusive mode comes before the primary, since creating a primary without it
        // is refused.
        ASSERT_EQ(device->SetCooperativeLevel(0, kDdsclFullScreen | kDdsclExclusive), kDdOk);
        ASSERT_EQ(device->SetDisplayMode(640, 480, uint32_t(depth)), kDdOk);
        DdSurfaceDesc primary;
        primary.dwSize = kDdSurfaceDescSize;
        // The flags say which fields of the description count: the caps and the number of back
        // buffers. The single back buffer is what Flip exchanges with the front.
        primary.dwFlags = kDdsdCaps | kDdsdBackBufferCount;
        primary.dwBackBufferCount = 1;
        primary.dwCaps = kDdsCapsPrimarySurface | kDdsCapsFlip | kDdsCapsComplex;
        ASSERT_EQ(device->CreateSurface(primary, &surface, nullptr), kDdOk);
    }

    HeadlessMachine machine;
    DirectDrawDevice* device = nullptr;
    DirectDrawSurfaceObject* surface = nullptr;
};

// Release returns the references left: 1 after the test drops its own, which is the surface's,
// then 0 when the surface goes. The display closes at that second step and not at the first.
TEST_F(DirectDrawTest, TheDisplayIsHeldUntilTheLastObjectGoes) {
    TakeDisplay(16);
    EXPECT_TRUE(machine.IsDisplayOpen());
    // The requested mode equals the one the screen began in, yet the machine still records one
    // mode set.
    EXPECT_EQ(machine.ModesSet(), (std::vector<DisplayMode>{{640, 480, 16}}));
    // The surface keeps the display object alive after its own holder lets go.
    EXPECT_EQ(device->Release(), 1u);
    EXPECT_TRUE(machine.IsDisplayOpen());
    EXPECT_EQ(surface->Release(), 0u);
    EXPECT_FALSE(machine.IsDisplayOpen());
}

TEST_F(DirectDrawTest, NoDisplayNoObject) {
    machine.SetDisplayAvailable(false);
    // Starts from a non-null junk value, so the null check below proves that a failed Create
    // clears the caller's pointer.
    device = reinterpret_cast<DirectDrawDevice*>(uintptr_t{1});
    EXPECT_NE(DirectDrawDevice::Create(machine.Screen(), &device), kDdOk);
    EXPECT_EQ(device, nullptr);
}

// The same description is tried in four states: before exclusive mode (refused), after it (made),
// while a primary exists (refused with its own code), and once that primary is released (made
// again).
TEST_F(DirectDrawTest, ThePrimaryNeedsTheWholeScreenAndComesOnce) {
    ASSERT_EQ(DirectDrawDevice::Create(machine.Screen(), &device), kDdOk);
    DdSurfaceDesc primary;
    primary.dwSize = kDdSurfaceDescSize;
    primary.dwFlags = kDdsdCaps;
    primary.dwCaps = kDdsCapsPrimarySurface;
    EXPECT_NE(device->CreateSurface(primary, &surface, nullptr), kDdOk);
    EXPECT_EQ(surface, nullptr);
    ASSERT_EQ(device->SetCooperativeLevel(0, kDdsclFullScreen | kDdsclExclusive), kDdOk);
    ASSERT_EQ(device->CreateSurface(primary, &surface, nullptr), kDdOk);
    DirectDrawSurfaceObject* second = nullptr;
    EXPECT_EQ(device->CreateSurface(primary, &second, nullptr), kDdErrPrimaryExists);
    // Dropping the last reference frees the place of the primary, so the next call can succeed.
    surface->Release();
    ASSERT_EQ(device->CreateSurface(primary, &second, nullptr), kDdOk);
    second->Release();
    device->Release();
}

TEST_F(DirectDrawTest, EnumerationOffersTheMatchingModesUntilTold) {
    ASSERT_EQ(DirectDrawDevice::Create(machine.Screen(), &device), kDdOk);
    DdSurfaceDesc probe;
    probe.dwSize = kDdSurfaceDescSize;
    // Width, height and pixel format are flagged as the fields to match. Of the four modes,
    // 640x480x8 and 640x480x32 fail on depth and 800x600x16 on size, leaving one.
    probe.dwFlags = kDdsdWidth | kDdsdHeight | kDdsdPixelFormat;
    probe.dwWidth = 640;
    probe.dwHeight = 480;
    probe.ddpfPixelFormat.dwRGBBitCount = 16;
    // Carries the test's state through the context pointer: the modes seen so far and the value
    // the callback returns, where 1 asks for more and 0 stops.
    struct Seen {
        std::vector<DisplayMode> modes;
        int32_t answer = 1;
    } seen;
    // The lambda captures nothing and reaches its state through the context argument instead.
    auto record = [](DdSurfaceDesc* mode, void* context) -> int32_t {
        auto* s = static_cast<Seen*>(context);
        s->modes.push_back({int32_t(mode->dwWidth), int32_t(mode->dwHeight),
                            int32_t(mode->ddpfPixelFormat.dwRGBBitCount)});
        return s->answer;
    };
    EXPECT_EQ(device->EnumDisplayModes(0, &probe, &seen, record), kDdOk);
    EXPECT_EQ(seen.modes, (std::vector<DisplayMode>{{640, 480, 16}}));

    // With no probe there is no filter, so a list of one entry shows that the answer 0 ended the
    // walk after the first mode.
    seen = Seen{{}, 0};
    EXPECT_EQ(device->EnumDisplayModes(0, nullptr, &seen, record), kDdOk);
    EXPECT_EQ(seen.modes.size(), 1u);
    device->Release();
}

// A lent device context bars a second one, a flip and a lock; a lock bars a device context.
// Handing back the right one ends the busy state, as the successful Lock after ReleaseDC shows.
TEST_F(DirectDrawTest, ALentDeviceContextOrALockKeepsTheSurfaceBusy) {
    TakeDisplay(32);
    DeviceContext* dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), kDdOk);
    ASSERT_NE(dc, nullptr);
    DeviceContext* again = nullptr;
    EXPECT_EQ(surface->GetDC(&again), kDdErrDcAlreadyCreated);
    EXPECT_EQ(surface->Flip(nullptr, 0), kDdErrSurfaceBusy);
    DdSurfaceDesc locked;
    locked.dwSize = kDdSurfaceDescSize;
    EXPECT_EQ(surface->Lock(nullptr, locked, 0, nullptr), kDdErrSurfaceBusy);
    // A release naming no context is refused and leaves the loan standing, so the release of the
    // real one below still succeeds.
    EXPECT_NE(surface->ReleaseDC(nullptr), kDdOk);
    EXPECT_EQ(surface->ReleaseDC(dc), kDdOk);

    const PixelRect area{10, 20, 30, 40};
    ASSERT_EQ(surface->Lock(&area, locked, 0, nullptr), kDdOk);
    // The pitch is that of the whole surface, 640 pixels of 4 bytes or 2560, and not of the
    // 20-pixel-wide area. The pointer is to the area's top-left pixel: row 20, 40 bytes in.
    EXPECT_EQ(locked.lPitch, 640 * 4);
    EXPECT_EQ(static_cast<uint8_t*>(locked.lpSurface), surface->Pixels().Row(20) + 10 * 4);
    EXPECT_EQ(surface->GetDC(&dc), kDdErrSurfaceBusy);
    EXPECT_EQ(surface->Unlock(nullptr), kDdOk);
    // A lock reaching past the surface is refused.
    const PixelRect outside{600, 0, 700, 10};
    EXPECT_NE(surface->Lock(&outside, locked, 0, nullptr), kDdOk);
    surface->Release();
    device->Release();
}

// The surface pointer stays with whatever is in front while the pixels change places. With one
// back buffer, the first flip shows the untouched black one and the second brings the filled one
// back.
TEST_F(DirectDrawTest, FlipShowsWhatWasBehind) {
    TakeDisplay(32);
    DdBltFx fill;
    fill.dwSize = kDdBltFxSize;
    // The fill is a stored 32-bit value: 0x12 is red, 0x34 green and 0x56 blue.
    fill.dwFillColor = 0x00123456;
    // Null rectangles stand for the whole surface; the checks at (639, 479) and, after two flips,
    // at (0, 0) cover opposite corners.
    ASSERT_EQ(surface->Blt(nullptr, nullptr, nullptr, kDdBltColorFill | kDdBltWait, &fill), kDdOk);
    EXPECT_EQ(surface->Pixels().GetColor(639, 479), MakeQuad(0x12, 0x34, 0x56, 0));
    ASSERT_EQ(surface->Flip(nullptr, 0), kDdOk);
    EXPECT_EQ(surface->Pixels().GetColor(639, 479), MakeQuad(0, 0, 0, 0));
    ASSERT_EQ(surface->Flip(nullptr, 0), kDdOk);
    EXPECT_EQ(surface->Pixels().GetColor(0, 0), MakeQuad(0x12, 0x34, 0x56, 0));
    surface->Release();
    device->Release();
}

}  // namespace
