#include "graphics/PictFile.h"

#include <vector>

#include "host/quickdraw/PictWriter.h"

using kestro::host::Picture;

bool PictFile::Open(const Path& path, int32_t mode) {
    fFile.Close();
    return fFile.Open(path, mode);
}

uint32_t PictFile::DataSize() const {
    if (!IsOpen()) return 0;
    const uint32_t size = fFile.Size();
    return size > kHeaderSize ? size - kHeaderSize : 0;
}

bool PictFile::ReadHeader(uint8_t* buffer) {
    if (!IsOpen() || buffer == nullptr) return false;
    uint32_t got = 0;
    return fFile.ReadAt(buffer, kHeaderSize, 0, &got) && got == kHeaderSize;
}

bool PictFile::ReadData(uint8_t* buffer) {
    if (!IsOpen() || buffer == nullptr) return false;
    const uint32_t size = DataSize();
    uint32_t got = 0;
    return fFile.ReadAt(buffer, size, kHeaderSize, &got) && got == size;
}

Picture* PictFile::ReadPicture() {
    if (!IsOpen()) return nullptr;
    // A picture shorter than its size word and frame has nothing to draw, and
    // moving its frame would reach past what was read.
    const uint32_t size = DataSize();
    if (size < 10) return nullptr;
    auto* picture = new Picture;
    picture->bytes.resize(size);
    // A read that fails leaves bytes that were never read: such a picture is
    // not handed out, so it can never be drawn.
    if (!ReadData(picture->bytes.data()) || !kestro::host::MovePictFrameToOrigin(picture->bytes)) {
        delete picture;
        return nullptr;
    }
    return picture;
}

bool WritePictureData(FileAccess& file, const Picture* picture) {
    if (!file.IsOpen() || picture == nullptr) return false;
    uint32_t written = 0;
    const auto count = uint32_t(picture->bytes.size());
    return file.Write(picture->bytes.data(), count, &written) && written == count;
}

bool WritePictureWithHeader(FileAccess& file, const Picture* picture, const uint8_t* header) {
    if (!file.IsOpen() || picture == nullptr) return false;
    std::vector<uint8_t> zeros;
    if (header == nullptr) {
        zeros.assign(PictFile::kHeaderSize, 0);
        header = zeros.data();
    }
    uint32_t written = 0;
    if (!file.Write(header, PictFile::kHeaderSize, &written) || written != PictFile::kHeaderSize) return false;
    return WritePictureData(file, picture);
}

bool PictFile::WriteWithHeader(const Picture* picture, const uint8_t* header) {
    return WritePictureWithHeader(fFile, picture, header);
}

bool PictFile::WritePicture(const Picture* picture) { return WritePictureData(fFile, picture); }
