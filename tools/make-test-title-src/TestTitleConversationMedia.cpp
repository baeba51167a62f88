// The test title's conversation media: the dialog graphics and the topics'
// clips.
#include "tools/make-test-title-src/TestTitleConversationMedia.h"

#include "host/quickdraw/PictWriter.h"
#include "tools/make-test-title-src/TestTitlePictures.h"

// Makes the conversation media in two passes, graphics first and then ffmpeg tones, stopping at
// the first file that fails. Each graphic is built whole in memory before it is written. Opaque
// ones are painted as rectangles; translucent ones are filled pixel by pixel, since a pixel's
// alpha depends on how near the border it lies.
kestro::host::Quad DialogPicturePixel(const DialogPicture& picture, int32_t x, int32_t y) {
    // A width of 250 with two stripes gives 125: columns 0 to 124 are left, the rest right.
    const int32_t stripe = picture.fWidth / static_cast<int32_t>(picture.fStripes.size());
    const kestro::host::Quad colour = picture.fStripes[x < stripe ? 0 : 1];
    const bool edge = x < kDialogEdge || y < kDialogEdge || x >= picture.fWidth - kDialogEdge ||
                      y >= picture.fHeight - kDialogEdge;
    // The mask clears the top byte for the alpha; widening to Quad first keeps 255 << 24 out of
    // signed int.
    return (colour & 0xFFFFFFu) | kestro::host::Quad{edge ? kDialogEdgeAlpha : kDialogInsideAlpha} << 24;
}

std::string DialogPictureFile(const DialogPicture& picture) {
    if (!picture.fTranslucent) return StripedPictureFile(picture.fWidth, picture.fHeight, picture.fStripes);
    kestro::host::PixelBuffer pixels;
    pixels.Allocate(picture.fWidth, picture.fHeight, 17);
    for (int32_t y = 0; y < picture.fHeight; ++y) {
        for (int32_t x = 0; x < picture.fWidth; ++x) pixels.SetColor(x, y, DialogPicturePixel(picture, x, y));
    }
    const kestro::host::PixelRect frame{0, 0, picture.fWidth, picture.fHeight};
    kestro::host::PictWriter writer(frame);
    writer.CopyBits(pixels, frame, frame, kestro::host::PictWriter::Components::kColourAndAlpha);
    return PictureFile(writer.Finish());
}

bool WriteConversationMedia(const std::filesystem::path& folder, std::string& message) {
    for (const DialogPicture& picture : kDialogPictures) {
        // Files written before a failure stay in the folder.
        if (!WriteTitleFile(folder / picture.fName, DialogPictureFile(picture), message)) return false;
    }
    for (const TopicClipFile& clip : kTopicClipFiles) {
        if (!WriteWithFfmpeg(ToneArguments(clip.fFrequency, clip.fSeconds), folder / clip.fName, message)) return false;
    }
    return true;
}
