#pragma once

#include <cstdint>

#include "objectdb/base/Format.h"
#include "objectdb/base/NeoApp.h"

// An application object whose stores write an older record layout: every
// descriptor it hands out, for reading or writing, is the storage layer's own
// descriptor of the chosen format version, stamped with the chosen data
// version. A store created while it is the application writes its whole file
// in that layout, as an older build of the game did.
class OldLayoutApp : public NeoApp {
public:
    OldLayoutApp(uint32_t formatVersion, uint32_t dataVersion)
        : fLayoutVersion(formatVersion), fLayoutDataVersion(dataVersion) {}

    CNeoFormat* MakeFormat(CNeoStream* stream, bool forWriting, uint32_t /*formatVersion*/,
                           uint32_t /*dataVersion*/) override {
        CNeoFormat* format = NeoAppBase::MakeFormat(stream, forWriting, fLayoutVersion, fLayoutDataVersion);
        if (format != nullptr) format->fDataVersion = fLayoutDataVersion;
        return format;
    }
    uint32_t CurrentDataVersion(CNeoObjectStore* /*database*/) override { return fLayoutDataVersion; }

    uint32_t fLayoutVersion;
    uint32_t fLayoutDataVersion;
};
