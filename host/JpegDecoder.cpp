/*
 * Turns JPEG bytes into 0x00RRGGBB pixels and back through libavcodec's MJPEG codec, one picture
 * per call. Decoding sends one padded packet, receives one frame and passes it to ConvertFrame,
 * which maps it pixel by pixel; encoding fills a full-resolution YCbCr frame and copies the
 * finished packet out. Each call sets up its own codec context, so no state carries over between
 * calls. On failure the result is empty and a message goes to error if the caller gave one; on
 * success error is left untouched.
 */
#include "host/JpegDecoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include "host/FfmpegOwners.h"

namespace kestro::host {
namespace {

// The constant false lets ConvertFrame fail in one return statement; the functions that answer an
// optional ignore it and return nullopt themselves.
bool Fail(std::string* error, const char* message) {
    if (error != nullptr) *error = message;
    return false;
}

uint8_t Clamp(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }

// Full-range YCbCr as JPEG stores it, to RGB (factors scaled by 2^16).
uint32_t YccToRgb(int32_t y, int32_t cb, int32_t cr) {
    // Chroma is stored with 128 as its zero, so both values become signed here, from -128 to 127.
    cb -= 128;
    cr -= 128;
    // Adding 32768, half of 2^16, rounds the shifted product. With y 200 and a stored cr of 255
    // the product gives 178, and the sum of 378 is cut to 255 by Clamp.
    const int32_t r = y + ((91881 * cr + 32768) >> 16);
    const int32_t g = y - ((22554 * cb + 46802 * cr - 32768) >> 16);
    const int32_t b = y + ((116130 * cb + 32768) >> 16);
    return uint32_t(Clamp(r)) << 16 | uint32_t(Clamp(g)) << 8 | Clamp(b);
}

// May leave image sized but blank when it fails on a packed layout, so the caller has to drop
// image on false, as DecodeJpeg does.
bool ConvertFrame(const AVFrame& frame, RgbImage& image, std::string* error) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(frame.format));
    if (desc == nullptr || (desc->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) != 0 ||
        desc->comp[0].depth != 8) {
        return Fail(error, "the JPEG decodes to a pixel layout that is not 8-bit YCbCr or grey");
    }
    image.width = frame.width;
    image.height = frame.height;
    image.pixels.assign(size_t(frame.width) * size_t(frame.height), 0);
    // Fewer than three components means there are no chroma planes to read, so data[1] and data[2]
    // are left alone.
    const bool grey = desc->nb_components < 3;
    if (!grey && !(desc->flags & AV_PIX_FMT_FLAG_PLANAR)) {
        return Fail(error, "the JPEG decodes to a packed pixel layout");
    }
    for (int32_t y = 0; y < frame.height; ++y) {
        // linesize is the distance between rows in bytes and can be larger than the width, so rows
        // are found through it and not through frame.width.
        const uint8_t* luma = frame.data[0] + ptrdiff_t(y) * frame.linesize[0];
        // Subsampled chroma is shared by neighbouring pixels. With both shifts at 1, the pixel x
        // 5, y 3 takes the chroma sample at 2, 1; with shifts of 0 each pixel has its own.
        const int32_t cy = y >> desc->log2_chroma_h;
        for (int32_t x = 0; x < frame.width; ++x) {
            uint32_t rgb;
            if (grey) {
                // Copies the one byte into red, green and blue: 0x80 becomes 0x808080.
                rgb = uint32_t(luma[x]) * 0x010101u;
            } else {
                const int32_t cx = x >> desc->log2_chroma_w;
                rgb = YccToRgb(luma[x], frame.data[1][ptrdiff_t(cy) * frame.linesize[1] + cx],
                               frame.data[2][ptrdiff_t(cy) * frame.linesize[2] + cx]);
            }
            image.pixels[size_t(y) * size_t(frame.width) + size_t(x)] = rgb;
        }
    }
    return true;
}

}  // namespace

std::optional<RgbImage> DecodeJpeg(std::span<const uint8_t> data, std::string* error) {
    // The packet holds its size as an int, so the upper limit keeps both the data and the data
    // with its padding within that range.
    if (data.empty() || data.size() > size_t(INT32_MAX) - AV_INPUT_BUFFER_PADDING_SIZE) {
        Fail(error, "the JPEG data is empty or too long");
        return std::nullopt;
    }
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    if (codec == nullptr) {
        Fail(error, "libavcodec has no JPEG decoder");
        return std::nullopt;
    }
    CodecPtr context(avcodec_alloc_context3(codec));
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!context || !packet || !frame) {
        Fail(error, "out of memory for the JPEG decoder");
        return std::nullopt;
    }
    // One picture, decoded on this thread; nothing is logged for bad data.
    context->thread_count = 1;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) {
        Fail(error, "the JPEG decoder does not open");
        return std::nullopt;
    }
    // The decoder may read a little past the data: it gets a zeroed tail.
    std::vector<uint8_t> padded(data.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::memcpy(padded.data(), data.data(), data.size());
    // The packet only points at the vector's bytes, which the vector goes on owning, so padded has
    // to outlive the packet's use. The size leaves out the padding, which is not picture data.
    packet->data = padded.data();
    packet->size = int(data.size());
    int got = avcodec_send_packet(context.get(), packet.get());
    if (got >= 0) {
        got = avcodec_receive_frame(context.get(), frame.get());
        // EAGAIN means the decoder wants more input before it gives a frame. The null packet tells
        // it that the input has ended, so it hands over what it holds; the second receive then
        // decides the result.
        if (got == AVERROR(EAGAIN)) {
            avcodec_send_packet(context.get(), nullptr);
            got = avcodec_receive_frame(context.get(), frame.get());
        }
    }
    // A frame can arrive although parts of it were damaged, so the error and corrupt marks are
    // checked as well as the return code.
    if (got < 0 || frame->width <= 0 || frame->height <= 0 ||
        (frame->decode_error_flags != 0) || (frame->flags & AV_FRAME_FLAG_CORRUPT) != 0) {
        Fail(error, "the JPEG data does not decode");
        return std::nullopt;
    }
    RgbImage image;
    if (!ConvertFrame(*frame, image, error)) return std::nullopt;
    return image;
}

std::optional<std::vector<uint8_t>> EncodeJpeg(const RgbImage& image, int32_t quality, std::string* error) {
    // JPEG stores width and height in 16 bits each, hence the 0xFFFF limit. The pixel count has to
    // match exactly because the loop below indexes pixels by width and height alone.
    if (image.width <= 0 || image.height <= 0 || image.width > 0xFFFF || image.height > 0xFFFF ||
        image.pixels.size() != size_t(image.width) * size_t(image.height)) {
        Fail(error, "the image to encode is empty or its pixels do not match its size");
        return std::nullopt;
    }
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (codec == nullptr) {
        Fail(error, "libavcodec has no JPEG encoder");
        return std::nullopt;
    }
    CodecPtr context(avcodec_alloc_context3(codec));
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!context || !packet || !frame) {
        Fail(error, "out of memory for the JPEG encoder");
        return std::nullopt;
    }
    // Quality 1023 is the finest quantiser scale (2), 0 the coarsest (31).
    const int32_t scale = 2 + (1023 - std::clamp(quality, 0, 1023)) * 29 / 1023;
    context->width = image.width;
    context->height = image.height;
    // Full range with one chroma sample per pixel, so the loop below can use the same x and y in
    // all three planes.
    context->pix_fmt = AV_PIX_FMT_YUVJ444P;
    // The encoder needs a time base to open, though a single image has no timing.
    context->time_base = AVRational{1, 25};
    context->thread_count = 1;
    context->flags |= AV_CODEC_FLAG_QSCALE;
    // The encoder counts quality in lambda units, hence the factor. Quality 512 gives 511 * 29 /
    // 1023 = 14, so a scale of 16.
    context->global_quality = FF_QP2LAMBDA * scale;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) {
        Fail(error, "the JPEG encoder does not open");
        return std::nullopt;
    }
    // Format and size have to be set before av_frame_get_buffer, which works out the planes from
    // them.
    frame->format = context->pix_fmt;
    frame->width = image.width;
    frame->height = image.height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        Fail(error, "out of memory for the image to encode");
        return std::nullopt;
    }
    // Full-range YCbCr as JPEG stores it (factors scaled by 2^16).
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t rgb = image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
            const int32_t r = int32_t(rgb >> 16 & 0xFF), g = int32_t(rgb >> 8 & 0xFF), b = int32_t(rgb & 0xFF);
            // The luma factors add up to 65536, so white stays 255. Each set of chroma factors
            // adds up to 0, so greys land on 128. Pure blue would reach 256 in the second plane,
            // which Clamp brings back to 255.
            frame->data[0][ptrdiff_t(y) * frame->linesize[0] + x] =
                Clamp((19595 * r + 38470 * g + 7471 * b + 32768) >> 16);
            frame->data[1][ptrdiff_t(y) * frame->linesize[1] + x] =
                Clamp(128 + ((-11056 * r - 21712 * g + 32768 * b + 32768) >> 16));
            frame->data[2][ptrdiff_t(y) * frame->linesize[2] + x] =
                Clamp(128 + ((32768 * r - 27440 * g - 5328 * b + 32768) >> 16));
        }
    }
    // With the fixed-scale flag set, the quantiser is taken from the frame, so the context's value
    // is repeated here.
    frame->quality = context->global_quality;
    frame->pts = 0;
    int got = avcodec_send_frame(context.get(), frame.get());
    if (got >= 0) got = avcodec_receive_packet(context.get(), packet.get());
    if (got < 0 || packet->size <= 0) {
        Fail(error, "the JPEG encoder made no image");
        return std::nullopt;
    }
    // The bytes are copied because the packet is released on return.
    return std::vector<uint8_t>(packet->data, packet->data + packet->size);
}

}  // namespace kestro::host
