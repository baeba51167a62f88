#pragma once

// A flip book loaded from a picture-flic file: every picture of the file
// becomes a child of its own, a graphics world holding a copy of the picture,
// shown for the picture's display time.
// (1) The children are this group's own: Close and the destructor delete them,
//     unlike any other group's.
// (2) With the default Paint the children are plain fill elements; with any
//     other they are painted fill elements carrying that paint.
// (3) Loading appends after the pictures already there; what was appended
//     before a failure stays.

#include <cstdint>

#include "core/Paint.h"
#include "media/StageElement.h"

class PicFlicFile;

class PictureSequenceElement : public StageElement {
public:
    explicit PictureSequenceElement(const Paint& paint = Paint());
    ~PictureSequenceElement() override;
    PictureSequenceElement(const PictureSequenceElement&) = delete;
    PictureSequenceElement& operator=(const PictureSequenceElement&) = delete;

    // Every picture of the file.
    bool Open(const String& path) override;
    // Pictures first..last, last 0xFFFFFFFF meaning the last picture. False,
    // adding nothing, for a file that cannot be read or a range outside it.
    bool OpenRange(const String& path, uint32_t first, uint32_t last) override;
    // As OpenRange, from a file already open for reading; the file stays open.
    bool Load(PicFlicFile& file, uint32_t first, uint32_t last);
    // Deletes every child, then closes as any group does.
    void Close() override;

    const Paint& SequencePaint() const { return fPaint; }

private:
    void DeleteChildren();

    Paint fPaint;
};
