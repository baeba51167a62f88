#pragma once

// Picture files: a 512-byte header that nothing reads, then the picture's
// bytes; the data length is the file size less the header.

#include <cstdint>

#include "platform/FileAccess.h"
#include "host/quickdraw/Picture.h"

class PictFile {
public:
    static constexpr uint32_t kHeaderSize = 512;

    PictFile() = default;
    virtual ~PictFile() = default;

    // mode: 0 read-only, 1 read/write existing, 2 create always.
    bool Open(const Path& path, int32_t mode);
    void Close() { fFile.Close(); }
    bool IsOpen() const { return fFile.IsOpen(); }
    uint32_t DataSize() const;
    bool ReadHeader(uint8_t* buffer);
    bool ReadData(uint8_t* buffer);
    // The picture with its frame moved to the origin; null when the file is
    // not open, its read fails, or it is too short to hold a frame.
    kestro::host::Picture* ReadPicture();
    bool WriteWithHeader(const kestro::host::Picture* picture, const uint8_t* header);
    bool WritePicture(const kestro::host::Picture* picture);

    FileAccess& File() { return fFile; }

private:
    FileAccess fFile;
};

// The same writers on an open file, at its current position.
bool WritePictureWithHeader(FileAccess& file, const kestro::host::Picture* picture, const uint8_t* header);
bool WritePictureData(FileAccess& file, const kestro::host::Picture* picture);
