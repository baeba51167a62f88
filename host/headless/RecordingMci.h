#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/MciService.h"

namespace kestro::host {

// The media control interface of tests: it keeps every command it is sent and
// plays no media. Opening gives ids 1, 2, ... in turn; a command can be made to
// fail, and a status query answers the value the test set.
class RecordingMci final : public MciService {
public:
    struct Sent {
        uint32_t deviceId;
        uint32_t command;
        uint32_t flags;
        std::string deviceType;  // MCI_OPEN only
        bool operator==(const Sent&) const = default;
    };

    uint32_t SendCommand(uint32_t deviceId, uint32_t command, uint32_t flags, MciParms* parms) override;
    std::string ErrorText(uint32_t error, size_t maxLength) override;

    // The next command of that word answers the error.
    void FailNext(uint32_t command, uint32_t error) { fFailures[command] = error; }
    void SetErrorText(uint32_t error, std::string text) { fErrorTexts[error] = std::move(text); }

    std::vector<Sent> sent;
    // The element of each MCI_OPEN, in order.
    std::vector<std::string> elementsOpened;
    uintptr_t statusValue = 0;
    // The MCI_RECT rectangle of each MCI_PUT or MCI_UPDATE as it was sent;
    // MCI_WHERE answers whereRect.
    std::vector<std::vector<int32_t>> rectsSent;
    int32_t whereRect[4] = {};

private:
    uint32_t fNextId = 1;
    std::map<uint32_t, uint32_t> fFailures;
    std::map<uint32_t, std::string> fErrorTexts;
};

}  // namespace kestro::host
