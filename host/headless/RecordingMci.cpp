/*
 * Logs each command sent, then answers it either with an error the test set or with success. On
 * success the reply is written into the caller's parameter block, whose actual type is chosen by
 * the command word.
 */
#include "host/headless/RecordingMci.h"

namespace kestro::host {

uint32_t RecordingMci::SendCommand(uint32_t deviceId, uint32_t command, uint32_t flags, MciParms* parms) {
    Sent entry{deviceId, command, flags, {}};
    if (command == MCI_OPEN && parms != nullptr) {
        entry.deviceType = static_cast<MciOpenParms*>(parms)->lpstrDeviceType;
        elementsOpened.push_back(static_cast<MciOpenParms*>(parms)->lpstrElementName);
    }
    // Logged before the failure check, so a command made to fail still shows in the log, while a
    // failed open uses up no device id.
    sent.push_back(entry);
    if (auto failure = fFailures.find(command); failure != fFailures.end()) {
        const uint32_t error = failure->second;
        // Erased once used, so the same command succeeds when it is sent again.
        fFailures.erase(failure);
        return error;
    }
    if (parms == nullptr) return 0;
    switch (command) {
    case MCI_OPEN: static_cast<MciOpenParms*>(parms)->wDeviceID = fNextId++; break;
    case MCI_STATUS: static_cast<MciStatusParms*>(parms)->dwReturn = statusValue; break;
    case MCI_PUT:
    case MCI_UPDATE:
        if (flags & MCI_RECT) {
            const int32_t* rc = static_cast<MciRectParms*>(parms)->rc;
            rectsSent.push_back({rc[0], rc[1], rc[2], rc[3]});
        }
        break;
    case MCI_WHERE:
        for (int i = 0; i < 4; ++i) static_cast<MciRectParms*>(parms)->rc[i] = whereRect[i];
        break;
    default: break;
    }
    return 0;
}

std::string RecordingMci::ErrorText(uint32_t error, size_t maxLength) {
    const auto found = fErrorTexts.find(error);
    // An error without a set text gives an empty string.
    return found == fErrorTexts.end() ? std::string() : found->second.substr(0, maxLength);
}

}  // namespace kestro::host
