#pragma once

#include <cstdint>

#include "core/Rect.h"
#include "host/MciService.h"

// A device of the media control interface and one element (file) opened on it,
// with one small operation per command. The program opens a "cdaudio" device
// on a drive to move its tray; the playback commands are there for callers that
// drive a device themselves.
//
// (1) deviceId and elementId are 0 exactly when nothing of that kind is open;
//     each open closes the one it replaces first, with wait, and the
//     destructor closes both.
// (2) Every command answers the service's error unchanged; none reports it.
//     ReportError is the caller's choice.
class MciDevice {
public:
    explicit MciDevice(kestro::host::MciService& service) : fService(service) {}
    virtual ~MciDevice();
    MciDevice(const MciDevice&) = delete;
    MciDevice& operator=(const MciDevice&) = delete;

    uint32_t OpenDevice(uint32_t flags, kestro::host::MciOpenParms* parms);
    uint32_t OpenElement(uint32_t flags, kestro::host::MciOpenParms* parms);
    static uint32_t Open(kestro::host::MciService& service, uint32_t flags, kestro::host::MciOpenParms* parms,
                         uint32_t* idOut);
    static uint32_t Close(kestro::host::MciService& service, uint32_t id, uint32_t flags,
                          kestro::host::MciParms* parms);
    uint32_t CloseDevice(uint32_t flags, kestro::host::MciParms* parms);
    uint32_t CloseDevice() { return CloseDevice(kestro::host::MCI_WAIT, nullptr); }
    uint32_t CloseElement(uint32_t flags, kestro::host::MciParms* parms);
    uint32_t CloseElement() { return CloseElement(kestro::host::MCI_WAIT, nullptr); }
    bool IsElementOpen() const { return elementId != 0; }

    // Commands to the element.
    uint32_t Load(uint32_t flags, kestro::host::MciParms* parms) { return SendToElement(kestro::host::MCI_LOAD, flags, parms); }
    uint32_t Play(uint32_t flags, kestro::host::MciParms* parms) { return SendToElement(kestro::host::MCI_PLAY, flags, parms); }
    uint32_t Stop(uint32_t flags, kestro::host::MciParms* parms) { return SendToElement(kestro::host::MCI_STOP, flags, parms); }
    uint32_t Pause(uint32_t flags, kestro::host::MciParms* parms) { return SendToElement(kestro::host::MCI_PAUSE, flags, parms); }
    uint32_t Resume(uint32_t flags, kestro::host::MciParms* parms) { return SendToElement(kestro::host::MCI_RESUME, flags, parms); }
    uint32_t Freeze(uint32_t flags, kestro::host::MciParms* parms) { return SendToElement(kestro::host::MCI_FREEZE, flags, parms); }
    uint32_t Unfreeze(uint32_t flags, kestro::host::MciParms* parms) { return SendToElement(kestro::host::MCI_UNFREEZE, flags, parms); }
    uint32_t Cue(uint32_t flags, kestro::host::MciParms* parms) { return SendToElement(kestro::host::MCI_CUE, flags, parms); }
    uint32_t Seek(uint32_t flags, kestro::host::MciParms* parms) { return SendToElement(kestro::host::MCI_SEEK, flags, parms); }
    uint32_t Step(uint32_t flags, kestro::host::MciParms* parms) { return SendToElement(kestro::host::MCI_STEP, flags, parms); }
    uint32_t SetAudio(uint32_t flags, kestro::host::MciParms* parms) { return SendToElement(kestro::host::MCI_SETAUDIO, flags, parms); }
    uint32_t Realize(uint32_t flags, kestro::host::MciParms* parms) { return SendToElement(kestro::host::MCI_REALIZE, flags, parms); }
    uint32_t Window(uint32_t flags, kestro::host::MciParms* parms) { return SendToElement(kestro::host::MCI_WINDOW, flags, parms); }
    // With MCI_RECT in flags the block's rectangle is given as left, top,
    // right, bottom, sent as left, top, width, height and given back as it was.
    uint32_t Put(uint32_t flags, kestro::host::MciRectParms* parms);
    uint32_t Update(uint32_t flags, kestro::host::MciRectParms* parms);
    // where receives the answered rectangle; the block stays in the interface's
    // left, top, width, height form.
    uint32_t Where(uint32_t flags, kestro::host::MciRectParms* parms, Rect& where);

    // To the element when one is open, else to the device.
    uint32_t Set(uint32_t flags, kestro::host::MciSetParms* parms);
    uint32_t Status(uint32_t flags, kestro::host::MciStatusParms* parms, uintptr_t* valueOut);

    uint32_t SendToDevice(uint32_t command, uint32_t flags, kestro::host::MciParms* parms);
    uint32_t SendToElement(uint32_t command, uint32_t flags, kestro::host::MciParms* parms);

    // Shows the error, named after the command, in an error box under the
    // application's name; nothing for error 0.
    void ReportError(uint32_t error, uint32_t command);
    static const char* CommandName(uint32_t command);

    // Between (left, top, right, bottom) and the interface's (left, top,
    // width, height); a width or height is never negative.
    static void ToMciRect(int32_t rc[4]);
    static void FromMciRect(int32_t rc[4]);

    // Byte swaps for values read from big-endian sources.
    static constexpr uint16_t Swap16(uint16_t value) { return static_cast<uint16_t>(value << 8 | value >> 8); }
    static constexpr uint32_t Swap32(uint32_t value) {
        return value << 24 | (value & 0xFF00u) << 8 | (value >> 8 & 0xFF00u) | value >> 24;
    }
    // Swaps the two bytes of each 16-bit half; the halves keep their places.
    static constexpr uint32_t SwapWithinHalves(uint32_t value) {
        return (value & 0x00FF00FFu) << 8 | (value >> 8 & 0x00FF00FFu);
    }
    // A six-byte big-endian record: a 32-bit value, then a 16-bit one.
    struct SixByteRecord {
        uint32_t value = 0;
        uint16_t extra = 0;
        bool operator==(const SixByteRecord&) const = default;
    };
    static SixByteRecord DecodeSixByteRecord(const uint8_t bytes[6]);

    uint32_t deviceId = 0;
    uint32_t elementId = 0;

private:
    uint32_t PutOrUpdate(uint32_t command, uint32_t flags, kestro::host::MciRectParms* parms);

    kestro::host::MciService& fService;
};
