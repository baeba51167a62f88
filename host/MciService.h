#pragma once

#include <cstdint>
#include <string>

namespace kestro::host {

// The media control interface's command words, flags and parameter blocks, with
// the values and fields that callers written against it use.
constexpr uint32_t MCI_OPEN = 0x803;
constexpr uint32_t MCI_CLOSE = 0x804;
constexpr uint32_t MCI_PLAY = 0x806;
constexpr uint32_t MCI_SEEK = 0x807;
constexpr uint32_t MCI_STOP = 0x808;
constexpr uint32_t MCI_PAUSE = 0x809;
constexpr uint32_t MCI_SET = 0x80D;
constexpr uint32_t MCI_STEP = 0x80E;
constexpr uint32_t MCI_STATUS = 0x814;
constexpr uint32_t MCI_CUE = 0x830;
constexpr uint32_t MCI_REALIZE = 0x840;
constexpr uint32_t MCI_WINDOW = 0x841;
constexpr uint32_t MCI_PUT = 0x842;
constexpr uint32_t MCI_WHERE = 0x843;
constexpr uint32_t MCI_FREEZE = 0x844;
constexpr uint32_t MCI_UNFREEZE = 0x845;
constexpr uint32_t MCI_LOAD = 0x850;
constexpr uint32_t MCI_UPDATE = 0x854;
constexpr uint32_t MCI_RESUME = 0x855;
constexpr uint32_t MCI_SETAUDIO = 0x873;

constexpr uint32_t MCI_WAIT = 0x2;
constexpr uint32_t MCI_OPEN_TYPE = 0x2000;
constexpr uint32_t MCI_OPEN_ELEMENT = 0x200;
constexpr uint32_t MCI_OPEN_ALIAS = 0x400;
constexpr uint32_t MCI_SET_DOOR_OPEN = 0x100;
constexpr uint32_t MCI_SET_DOOR_CLOSED = 0x200;
constexpr uint32_t MCI_STATUS_ITEM = 0x100;
constexpr uint32_t MCI_RECT = 0x10000;  // the digital-video and overlay commands' rectangle flag

// Errors.
constexpr uint32_t MCIERR_INVALID_DEVICE_ID = 257;
constexpr uint32_t MCIERR_UNRECOGNIZED_COMMAND = 261;
constexpr uint32_t MCIERR_HARDWARE = 262;
constexpr uint32_t MCIERR_INVALID_DEVICE_NAME = 263;
constexpr uint32_t MCIERR_MISSING_PARAMETER = 273;
constexpr uint32_t MCIERR_UNSUPPORTED_FUNCTION = 274;
constexpr uint32_t MCIERR_DEVICE_NOT_READY = 276;
constexpr uint32_t MCIERR_FLAGS_NOT_COMPATIBLE = 284;
constexpr uint32_t MCIERR_DEVICE_TYPE_REQUIRED = 287;
constexpr uint32_t MCIERR_NULL_PARAMETER_BLOCK = 297;

struct MciParms {
    uintptr_t dwCallback = 0;
};

struct MciOpenParms : MciParms {
    uint32_t wDeviceID = 0;  // answered
    std::string lpstrDeviceType;
    std::string lpstrElementName;
    std::string lpstrAlias;
};

struct MciSetParms : MciParms {
    uint32_t dwTimeFormat = 0;
    uint32_t dwAudio = 0;
};

struct MciStatusParms : MciParms {
    uintptr_t dwReturn = 0;  // answered
    uint32_t dwItem = 0;
    uint32_t dwTrack = 0;
};

// left, top, then right and bottom or width and height as the command wants.
struct MciRectParms : MciParms {
    int32_t rc[4] = {};
};

// One call, as the system's command function takes it: the parameter block's
// type follows from the command (MciOpenParms for MCI_OPEN, MciSetParms for
// MCI_SET, MciStatusParms for MCI_STATUS, MciRectParms for MCI_PUT, MCI_WHERE
// and MCI_UPDATE, MciParms otherwise) and may be null. Answers 0 or an error.
class MciService {
public:
    virtual ~MciService() = default;
    virtual uint32_t SendCommand(uint32_t deviceId, uint32_t command, uint32_t flags, MciParms* parms) = 0;
    // The error's text, at most maxLength characters; empty for an unknown error.
    virtual std::string ErrorText(uint32_t error, size_t maxLength) = 0;
};

}  // namespace kestro::host
