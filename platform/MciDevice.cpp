/*
 * Drives a media control device and one element on it by sending commands with an id to the MCI
 * service. Opening stores the id that the service writes into the parameter block, later commands
 * are addressed with it, and closing sets it back to 0, which stands for nothing open. Rectangles
 * are converted on the way, because callers work with edges and the interface with sizes. Errors
 * travel back as return values, and ReportError turns one into a message box when the caller asks
 * for it.
 */
#include "platform/MciDevice.h"

#include <cstdlib>
#include <string>

#include "core/MessageBox.h"

using namespace kestro::host;

MciDevice::~MciDevice() {
    // Each of the two calls does nothing when its id is already 0, so an object that was closed by
    // hand or never opened sends no command here.
    CloseDevice();
    CloseElement();
}

uint32_t MciDevice::Open(MciService& service, uint32_t flags, MciOpenParms* parms, uint32_t* idOut) {
    if (idOut != nullptr) *idOut = 0;
    const uint32_t error = service.SendCommand(0, MCI_OPEN, flags, parms);
    // A failed open answers no device, whatever the block held before.
    if (idOut != nullptr && error == 0 && parms != nullptr) *idOut = parms->wDeviceID;
    return error;
}

uint32_t MciDevice::Close(MciService& service, uint32_t id, uint32_t flags, MciParms* parms) {
    return service.SendCommand(id, MCI_CLOSE, flags, parms);
}

uint32_t MciDevice::OpenDevice(uint32_t flags, MciOpenParms* parms) {
    if (deviceId != 0) CloseDevice();
    // Open sets deviceId to 0 before it sends the command, so a failed open leaves the object
    // without a device.
    return Open(fService, flags, parms, &deviceId);
}

uint32_t MciDevice::OpenElement(uint32_t flags, MciOpenParms* parms) {
    if (elementId != 0) CloseElement();
    // Zeroed so that an open that leaves the id unset gives elementId 0, not a number from an
    // earlier use of the block.
    if (parms != nullptr) parms->wDeviceID = 0;
    const uint32_t error = fService.SendCommand(deviceId, MCI_OPEN, flags, parms);
    elementId = error == 0 && parms != nullptr ? parms->wDeviceID : 0;
    return error;
}

uint32_t MciDevice::CloseDevice(uint32_t flags, MciParms* parms) {
    if (deviceId == 0) return 0;
    const uint32_t error = Close(fService, deviceId, flags, parms);
    // Cleared even when the close failed, so neither a second close nor the destructor sends the
    // old id again.
    deviceId = 0;
    return error;
}

uint32_t MciDevice::CloseElement(uint32_t flags, MciParms* parms) {
    if (elementId == 0) return 0;
    const uint32_t error = Close(fService, elementId, flags, parms);
    elementId = 0;
    return error;
}

uint32_t MciDevice::SendToDevice(uint32_t command, uint32_t flags, MciParms* parms) {
    return fService.SendCommand(deviceId, command, flags, parms);
}

uint32_t MciDevice::SendToElement(uint32_t command, uint32_t flags, MciParms* parms) {
    return fService.SendCommand(elementId, command, flags, parms);
}

uint32_t MciDevice::Set(uint32_t flags, MciSetParms* parms) {
    return fService.SendCommand(IsElementOpen() ? elementId : deviceId, MCI_SET, flags, parms);
}

uint32_t MciDevice::Status(uint32_t flags, MciStatusParms* parms, uintptr_t* valueOut) {
    const uint32_t error = fService.SendCommand(IsElementOpen() ? elementId : deviceId, MCI_STATUS, flags, parms);
    // Copied even when the command failed, so the caller must look at the error before using the
    // value.
    if (valueOut != nullptr && parms != nullptr) *valueOut = parms->dwReturn;
    return error;
}

void MciDevice::ToMciRect(int32_t rc[4]) {
    // Edges 10, 20, 110, 70 become 10, 20, 100, 50, and FromMciRect turns them back. The left and
    // top stay as given, so the way back is exact only when right and bottom are not below left
    // and top.
    rc[2] = std::abs(rc[2] - rc[0]);
    rc[3] = std::abs(rc[3] - rc[1]);
}

void MciDevice::FromMciRect(int32_t rc[4]) {
    rc[2] = rc[0] + rc[2];
    rc[3] = rc[1] + rc[3];
}

uint32_t MciDevice::PutOrUpdate(uint32_t command, uint32_t flags, MciRectParms* parms) {
    // Without MCI_RECT the command does not use the rectangle, so the block is passed on
    // unchanged.
    const bool convert = (flags & MCI_RECT) != 0 && parms != nullptr;
    if (convert) ToMciRect(parms->rc);
    const uint32_t error = SendToElement(command, flags, parms);
    if (convert) FromMciRect(parms->rc);
    return error;
}

uint32_t MciDevice::Put(uint32_t flags, MciRectParms* parms) { return PutOrUpdate(MCI_PUT, flags, parms); }

uint32_t MciDevice::Update(uint32_t flags, MciRectParms* parms) { return PutOrUpdate(MCI_UPDATE, flags, parms); }

uint32_t MciDevice::Where(uint32_t flags, MciRectParms* parms, Rect& where) {
    const uint32_t error = SendToElement(MCI_WHERE, flags, parms);
    if (parms != nullptr) {
        // Converted in a copy, because the caller's block must keep its width and height form.
        // With a null parms, where keeps its old value.
        int32_t rc[4] = {parms->rc[0], parms->rc[1], parms->rc[2], parms->rc[3]};
        FromMciRect(rc);
        where = Rect(rc[0], rc[1], rc[2], rc[3]);
    }
    return error;
}

MciDevice::SixByteRecord MciDevice::DecodeSixByteRecord(const uint8_t bytes[6]) {
    SixByteRecord record;
    // The casts come before the shifts because a byte is promoted to a signed int, which a top
    // byte of 0x80 or more would overflow. Bytes 00 00 01 02 03 04 give value 258 and extra 772.
    record.value = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    record.extra = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
    return record;
}

const char* MciDevice::CommandName(uint32_t command) {
    switch (command) {
    case MCI_OPEN: return "MCI_OPEN";
    case MCI_CLOSE: return "MCI_CLOSE";
    case MCI_PLAY: return "MCI_PLAY";
    case MCI_SEEK: return "MCI_SEEK";
    case MCI_STOP: return "MCI_STOP";
    case MCI_PAUSE: return "MCI_PAUSE";
    case MCI_STEP: return "MCI_STEP";
    case MCI_CUE: return "MCI_CUE";
    case MCI_REALIZE: return "MCI_REALIZE";
    case MCI_WINDOW: return "MCI_WINDOW";
    case MCI_PUT: return "MCI_PUT";
    case MCI_WHERE: return "MCI_WHERE";
    case MCI_FREEZE: return "MCI_FREEZE";
    case MCI_UNFREEZE: return "MCI_UNFREEZE";
    case MCI_LOAD: return "MCI_LOAD";
    case MCI_UPDATE: return "MCI_UPDATE";
    case MCI_RESUME: return "MCI_RESUME";
    // Commands without a case above, such as MCI_SET, MCI_STATUS and MCI_SETAUDIO, get this name
    // in an error box.
    default: return "Unknown Command";
    }
}

void MciDevice::ReportError(uint32_t error, uint32_t command) {
    if (error == 0) return;
    constexpr size_t kErrorTextRoom = 128;
    const std::string text = std::string(CommandName(command)) + " \n\n" + fService.ErrorText(error, kErrorTextRoom);
    ShowAppMessageBox(String(text.c_str()), MB_ICONERROR);
}
