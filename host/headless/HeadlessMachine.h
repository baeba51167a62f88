#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/Machine.h"

namespace kestro::host {

class ScriptedEventSource;

// A machine the test describes: a 640x480 screen of 16 bits with a 32-pixel
// cursor, one Pentium under Windows 95 with 16 MB of memory, no drives, and
// whatever the test sets instead. Cursors, key presses and display-mode changes
// are recorded for the test to read. Queued keys go to the event script when
// one is given.
class HeadlessMachine : public Machine, private CursorControl, private KeyboardControl,
                        private MouseControl, private ScreenControl, private SystemControl {
public:
    explicit HeadlessMachine(ScriptedEventSource* events = nullptr) : fEvents(events) {}

    CursorControl& Cursors() override { return *this; }
    KeyboardControl& Keyboard() override { return *this; }
    MouseControl& Mouse() override { return *this; }
    ScreenControl& Screen() override { return *this; }
    SystemControl& System() override { return *this; }

    // --- Cursors ---
    // Standard cursor k has the handle kStandardCursorBase + k, program cursor
    // id n the handle kProgramCursorBase + n (one that AddProgramCursor named,
    // or that the program module given holds); created cursors count up from
    // kCreatedCursorBase.
    static constexpr CursorHandle kStandardCursorBase = 0x100;
    static constexpr CursorHandle kProgramCursorBase = 0x10000;
    static constexpr CursorHandle kCreatedCursorBase = 0x1000000;
    void AddProgramCursor(uint16_t id) { fProgramCursors.insert(id); }
    void AddNamedCursor(const std::string& name, uint16_t id) { fNamedCursors[name] = id; }
    void SetDisplayCount(int32_t count) { fDisplayCount = count; }
    int32_t DisplayCount() const { return fDisplayCount; }
    int ShowCursorCalls() const { return fShowCursorCalls; }
    void SetClientOrigin(int32_t x, int32_t y) {
        fOriginX = x;
        fOriginY = y;
    }
    bool IsLive(CursorHandle created) const { return fCreatedCursors.count(created) != 0; }
    // The cursor's hot spot and size as CreateCursor was given them.
    struct CreatedCursor {
        int32_t hotX;
        int32_t hotY;
        int32_t size;
    };
    const CreatedCursor* Created(CursorHandle cursor) const;
    // The hot spot and size of a program cursor read from a program module;
    // null for any other.
    const CreatedCursor* ModuleCursorShape(CursorHandle cursor) const;
    bool HasClip() const { return fClipped; }

    // --- Keyboard ---
    void SetToggled(uint16_t virtualKey, bool on);
    void SetKeyDown(uint16_t virtualKey, bool down);
    struct QueuedKey {
        uint16_t virtualKey;
        bool down;
        bool operator==(const QueuedKey&) const = default;
    };
    const std::vector<QueuedKey>& QueuedKeys() const { return fQueued; }

    // --- Mouse ---
    void SetButtons(int32_t buttons) { fButtons = buttons; }
    void SetAccelerationReadable(bool readable) { fAccelerationReadable = readable; }

    // --- Screen ---
    void SetScreen(int32_t width, int32_t height, int32_t depth);
    void SetCursorSize(int32_t size) { fCursorSize = size; }
    void SetDisplayModes(std::vector<DisplayMode> modes) { fModes = std::move(modes); }
    void SetDisplayAvailable(bool available) { fDisplayAvailable = available; }
    void SetCooperationAllowed(bool allowed) { fCooperationAllowed = allowed; }
    // How often the depth was asked, for tests of callers that keep it.
    int DepthReads() const { return fDepthReads; }
    // Every mode set, in order, and every cooperation asked (true: exclusive).
    const std::vector<DisplayMode>& ModesSet() const { return fModesSet; }
    const std::vector<bool>& Cooperations() const { return fCooperations; }
    bool IsDisplayOpen() const { return fDisplayOpen; }
    int PrimarySurfaces() const { return fPrimarySurfaces; }

    // --- System ---
    void SetProcessorType(uint32_t type) { fProcessor = type; }
    void SetVersion(const SystemVersion& version) { fVersion = version; }
    void SetMemory(const MemoryStatus& memory) { fMemory = memory; }
    void AddDrive(const std::string& root, DriveKind type, const DiskSpace& space);
    // Full volume until set.
    void SetDeviceVolume(const OutputVolume& volume) { fDeviceVolume = volume; }
    int VersionReads() const { return fVersionReads; }

private:
    // CursorControl
    CursorHandle StandardCursor(int kind) override;
    CursorHandle ProgramCursor(const ResourceLibrary* module, uint16_t id) override;
    CursorHandle ProgramCursor(std::string_view name) override;
    CursorHandle CreateCursor(int32_t hotX, int32_t hotY, int32_t size, const uint8_t* andPlane,
                              const uint8_t* xorPlane) override;
    void DestroyCursor(CursorHandle cursor) override;
    void SetCursor(CursorHandle cursor) override { fCurrent = cursor; }
    CursorHandle CurrentCursor() const override { return fCurrent; }
    int32_t ShowCursor(bool show) override;
    void PointerPosition(int32_t& x, int32_t& y) const override;
    bool SetPointerPosition(int32_t x, int32_t y) override;
    void ClientOrigin(int32_t& x, int32_t& y) const override;
    void ClipPointer(const PixelRect* rect) override;
    PixelRect ClipRect() const override;

    // KeyboardControl
    bool IsToggled(uint16_t virtualKey) const override;
    bool IsKeyDown(uint16_t virtualKey) const override;
    void QueueKey(uint16_t virtualKey, bool down) override;
    uint8_t CharOfKey(uint16_t virtualKey) const override;
    int16_t KeyOfChar(uint8_t character) const override;

    // MouseControl
    int32_t ButtonCount() const override { return fButtons; }
    bool MousePresent() const override { return fButtons > 0; }
    uint32_t DoubleClickTime() const override { return fDoubleClickTime; }
    bool SetDoubleClickTime(uint32_t milliseconds) override;
    bool GetAcceleration(PointerAcceleration& values) const override;
    bool SetAcceleration(const PointerAcceleration& values) override;

    // ScreenControl
    int32_t Width() const override { return fWidth; }
    int32_t Height() const override { return fHeight; }
    int32_t Depth() const override;
    int32_t MenuHeight() const override { return 19; }
    int32_t CursorSize() const override { return fCursorSize; }
    bool IsPaletteDevice() const override { return fDepth <= 8; }
    bool OpenDisplay() override;
    void CloseDisplay() override { fDisplayOpen = false; }
    bool SetCooperation(bool exclusive) override;
    std::vector<DisplayMode> DisplayModes() const override { return fModes; }
    bool SetDisplayMode(const DisplayMode& mode) override;
    int32_t CreatePrimarySurface() override;

    // SystemControl
    uint32_t ProcessorType() const override { return fProcessor; }
    SystemVersion Version() const override;
    MemoryStatus Memory() const override { return fMemory; }
    bool Space(std::string_view root, DiskSpace& space) const override;
    DriveKind TypeOfDrive(std::string_view root) const override;
    OutputVolume DeviceVolume() const override { return fDeviceVolume; }

    ScriptedEventSource* fEvents;

    std::set<uint16_t> fProgramCursors;
    std::map<std::string, uint16_t, std::less<>> fNamedCursors;
    std::map<CursorHandle, CreatedCursor> fCreatedCursors;
    std::map<CursorHandle, CreatedCursor> fModuleCursors;
    CursorHandle fNextCreated = kCreatedCursorBase;
    CursorHandle fCurrent = kStandardCursorBase;
    int32_t fDisplayCount = 0;
    int fShowCursorCalls = 0;
    int32_t fPointerX = 0;
    int32_t fPointerY = 0;
    int32_t fOriginX = 0;
    int32_t fOriginY = 0;
    bool fClipped = false;
    PixelRect fClip;

    std::set<uint16_t> fToggled;
    std::set<uint16_t> fDown;
    std::vector<QueuedKey> fQueued;

    int32_t fButtons = 2;
    uint32_t fDoubleClickTime = 500;
    bool fAccelerationReadable = true;
    PointerAcceleration fAcceleration{6, 10, 1};

    int32_t fWidth = 640;
    int32_t fHeight = 480;
    int32_t fDepth = 16;
    int32_t fCursorSize = 32;
    mutable int fDepthReads = 0;
    std::vector<DisplayMode> fModes;
    bool fDisplayAvailable = true;
    bool fCooperationAllowed = true;
    bool fDisplayOpen = false;
    std::vector<DisplayMode> fModesSet;
    std::vector<bool> fCooperations;
    int fPrimarySurfaces = 0;

    uint32_t fProcessor = kProcessorPentium;
    SystemVersion fVersion{SystemPlatform::Windows95, 4, 0};
    mutable int fVersionReads = 0;
    MemoryStatus fMemory{16u << 20, 4u << 20, 32u << 20, 24u << 20};
    struct Drive {
        DriveKind type;
        DiskSpace space;
    };
    std::map<std::string, Drive, std::less<>> fDrives;
    OutputVolume fDeviceVolume;
};

}  // namespace kestro::host
