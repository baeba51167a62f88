#include "host/FfmpegMovieSource.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <functional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "host/FfmpegOwners.h"
#include "host/PathProblems.h"
#include "host/raster/PixelFastPaths.h"

namespace kestro::host {

namespace {

// ---- the movie header ----------------------------------------------------

using ReadAt = std::function<bool(uint64_t offset, uint8_t* out, size_t count)>;

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint64_t Be64(const uint8_t* p) { return uint64_t(Be32(p)) << 32 | Be32(p + 4); }

// Finds the child atom of type within [begin, end); its body's range.
bool FindAtom(const ReadAt& read, uint64_t begin, uint64_t end, const char* type, uint64_t& bodyBegin,
              uint64_t& bodyEnd) {
    uint64_t at = begin;
    // A file of empty atoms could otherwise be walked for long: real movies
    // have a handful at each level.
    for (int atoms = 0; atoms < 4096 && end - at >= 8; ++atoms) {
        uint8_t head[16];
        if (!read(at, head, 8)) return false;
        uint64_t size = Be32(head);
        uint64_t headSize = 8;
        if (size == 1) {
            if (end - at < 16 || !read(at + 8, head + 8, 8)) return false;
            size = Be64(head + 8);
            headSize = 16;
        } else if (size == 0) {
            size = end - at;  // runs to the end of its parent
        }
        if (size < headSize || size > end - at) return false;
        if (std::memcmp(head + 4, type, 4) == 0) {
            bodyBegin = at + headSize;
            bodyEnd = at + size;
            return true;
        }
        at += size;
    }
    return false;
}

std::optional<MovieHeader> ReadHeaderWith(const ReadAt& read, uint64_t size) {
    uint64_t moovBegin = 0, moovEnd = 0, mvhdBegin = 0, mvhdEnd = 0;
    if (!FindAtom(read, 0, size, "moov", moovBegin, moovEnd)) return std::nullopt;
    if (!FindAtom(read, moovBegin, moovEnd, "mvhd", mvhdBegin, mvhdEnd)) return std::nullopt;
    uint8_t body[32];
    // Version 0: version/flags, two 32-bit dates, scale, 32-bit duration;
    // version 1 has 64-bit dates and duration.
    if (mvhdEnd - mvhdBegin < 20 || !read(mvhdBegin, body, 1)) return std::nullopt;
    const size_t need = body[0] == 1 ? 32 : 20;
    if (mvhdEnd - mvhdBegin < need || !read(mvhdBegin, body, need)) return std::nullopt;
    MovieHeader header;
    if (body[0] == 1) {
        header.timeScale = Be32(body + 20);
        header.duration = Be64(body + 24);
    } else {
        header.timeScale = Be32(body + 12);
        header.duration = Be32(body + 16);
    }
    if (header.timeScale == 0 || header.timeScale > 0x7fffffff) return std::nullopt;
    return header;
}

// ---- reading bytes from memory -------------------------------------------

struct MemoryInput {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    int64_t position = 0;
};

int ReadMemory(void* opaque, uint8_t* buffer, int size) {
    auto* in = static_cast<MemoryInput*>(opaque);
    const int64_t left = int64_t(in->bytes->size()) - in->position;
    if (left <= 0) return AVERROR_EOF;
    const int count = int(std::min<int64_t>(size, left));
    std::memcpy(buffer, in->bytes->data() + in->position, size_t(count));
    in->position += count;
    return count;
}

int64_t SeekMemory(void* opaque, int64_t offset, int whence) {
    auto* in = static_cast<MemoryInput*>(opaque);
    const int64_t size = int64_t(in->bytes->size());
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return size;
    case SEEK_SET: break;
    case SEEK_CUR: offset += in->position; break;
    case SEEK_END: offset += size; break;
    default: return -1;
    }
    if (offset < 0 || offset > size) return -1;
    in->position = offset;
    return offset;
}

// One demuxer over the file or the bytes. Sound and pictures each read
// through their own, so neither has to hold the other's packets.
class Demuxer {
public:
    ~Demuxer() {
        avformat_close_input(&fFormat);
        if (fIo != nullptr) {
            av_freep(&fIo->buffer);
            avio_context_free(&fIo);
        }
    }

    bool Open(const std::filesystem::path& path, std::shared_ptr<const std::vector<uint8_t>> bytes,
              std::string* error) {
        fFormat = avformat_alloc_context();
        if (fFormat == nullptr) return Fail(error, "out of memory");
        AVDictionary* options = nullptr;
        // Only the containers the game's media come in; no other files or
        // protocols reached from inside a movie.
        av_dict_set(&options, "format_whitelist", "mov,wav,aiff", 0);
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        std::string url;
        if (bytes != nullptr) {
            fMemory.bytes = std::move(bytes);
            constexpr int kBufferSize = 32768;
            auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
            fIo = buffer == nullptr ? nullptr
                                    : avio_alloc_context(buffer, kBufferSize, 0, &fMemory, &ReadMemory,
                                                         nullptr, &SeekMemory);
            if (fIo == nullptr) {
                av_free(buffer);
                av_dict_free(&options);
                return Fail(error, "out of memory");
            }
            fFormat->pb = fIo;
        } else {
            url = "file:" + path.string();
        }
        const int result = avformat_open_input(&fFormat, url.c_str(), nullptr, &options);
        av_dict_free(&options);
        if (result < 0) return Fail(error, "not a movie that can be played");  // fFormat freed
        if (avformat_find_stream_info(fFormat, nullptr) < 0) return Fail(error, "movie cannot be read");
        return true;
    }

    AVFormatContext* Format() const { return fFormat; }

private:
    static bool Fail(std::string* error, const char* what) {
        if (error != nullptr) *error = what;
        return false;
    }

    MemoryInput fMemory;
    AVIOContext* fIo = nullptr;
    AVFormatContext* fFormat = nullptr;
};

struct SwrDeleter {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;

CodecPtr OpenDecoder(const AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) return nullptr;
    CodecPtr context(avcodec_alloc_context3(codec));
    if (context == nullptr || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0) return nullptr;
    context->thread_count = 1;  // the main thread only
    context->pkt_timebase = stream->time_base;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
    return context;
}

// One sound track of a demuxer decoded from a movie time on, converted to
// stereo signed 16-bit at a rate; the samples before that time are dropped, so
// what comes out starts exactly there.
class SoundDecoder {
public:
    // False when the track cannot be decoded or converted.
    bool Start(AVFormatContext* format, int track, int64_t time, int32_t scale, int32_t rate);
    // Decodes one more piece of sound and appends its frames to out; false
    // once nothing is left (what the resampler still held is appended then).
    bool Decode(std::vector<int16_t>& out);

private:
    void Convert(const uint8_t** input, int count, std::vector<int16_t>& out);

    AVFormatContext* fFormat = nullptr;
    int fTrack = -1;
    CodecPtr fCodec;
    SwrPtr fResampler;
    int64_t fStartSample = 0;  // the start time in source samples, rounded down
    int64_t fSkipSamples = 0;  // source samples before the start time still to drop
    int64_t fDropFrames = 0;   // converted frames before the start time still to drop
    bool fSkipKnown = false;
    bool fDemuxEnded = false;
};

bool SoundDecoder::Start(AVFormatContext* format, int track, int64_t time, int32_t scale, int32_t rate) {
    if (track < 0 || unsigned(track) >= format->nb_streams) return false;
    AVStream* stream = format->streams[track];
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        format->streams[i]->discard = int(i) == track ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    CodecPtr codec = OpenDecoder(stream);
    if (codec == nullptr || codec->sample_rate <= 0 || codec->ch_layout.nb_channels <= 0) return false;
    const int64_t target = av_rescale_q(time, AVRational{1, scale}, stream->time_base);
    if (av_seek_frame(format, track, target, AVSEEK_FLAG_BACKWARD) < 0) {
        av_seek_frame(format, track, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_BYTE);
    }
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* resampler = nullptr;
    if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, rate, &codec->ch_layout, codec->sample_fmt,
                            codec->sample_rate, 0, nullptr) < 0 ||
        swr_init(resampler) < 0) {
        swr_free(&resampler);
        return false;
    }
    fFormat = format;
    fTrack = track;
    fResampler.reset(resampler);
    // The start falls between two source samples in general: decoding starts
    // at the one before, and the converted frames before the start are dropped,
    // so that reads of neighbouring stretches at another rate join up.
    const __int128 exact = __int128(time) * codec->sample_rate;
    fStartSample = int64_t(std::min<__int128>(exact / scale, INT64_MAX));
    const __int128 between = exact % scale;
    fDropFrames = int64_t((between * rate * 2 + __int128(scale) * codec->sample_rate) /
                          (__int128(scale) * codec->sample_rate * 2));
    fCodec = std::move(codec);
    fSkipSamples = 0;
    fSkipKnown = false;
    fDemuxEnded = false;
    return true;
}

void SoundDecoder::Convert(const uint8_t** input, int count, std::vector<int16_t>& out) {
    const int room = swr_get_out_samples(fResampler.get(), count);
    if (room <= 0) return;
    const size_t keep = out.size();
    out.resize(keep + size_t(room) * 2);
    uint8_t* to = reinterpret_cast<uint8_t*>(out.data() + keep);
    const int made = std::max(swr_convert(fResampler.get(), &to, room, input, count), 0);
    const int64_t drop = std::min<int64_t>(fDropFrames, made);
    fDropFrames -= drop;
    out.erase(out.begin() + ptrdiff_t(keep), out.begin() + ptrdiff_t(keep + size_t(drop) * 2));
    out.resize(keep + size_t(made - drop) * 2);
}

bool SoundDecoder::Decode(std::vector<int16_t>& out) {
    if (fCodec == nullptr) return false;
    FramePtr frame(av_frame_alloc());
    PacketPtr packet(av_packet_alloc());
    if (frame == nullptr || packet == nullptr) return false;
    while (true) {
        const int received = avcodec_receive_frame(fCodec.get(), frame.get());
        if (received == 0) {
            if (!fSkipKnown) {
                // The seek lands on or before the start; the samples before it are dropped.
                const AVStream* stream = fFormat->streams[fTrack];
                const int64_t pts = frame->best_effort_timestamp;
                const int64_t first = pts == AV_NOPTS_VALUE
                                          ? fStartSample
                                          : av_rescale_q(pts, stream->time_base, AVRational{1, fCodec->sample_rate});
                // Times a damaged file makes huge must not overflow: drop all then.
                int64_t skip = 0;
                if (__builtin_sub_overflow(fStartSample, first, &skip)) skip = first < 0 ? INT64_MAX : 0;
                fSkipSamples = std::max<int64_t>(0, skip);
                fSkipKnown = true;
            }
            const int64_t skip = std::min<int64_t>(fSkipSamples, frame->nb_samples);
            fSkipSamples -= skip;
            const int count = frame->nb_samples - int(skip);
            if (count > 0 && frame->ch_layout.nb_channels == fCodec->ch_layout.nb_channels &&
                frame->sample_rate == fCodec->sample_rate && frame->format == fCodec->sample_fmt) {
                const uint8_t* input[AV_NUM_DATA_POINTERS];
                const int bytes = av_get_bytes_per_sample(AVSampleFormat(frame->format));
                const bool planar = av_sample_fmt_is_planar(AVSampleFormat(frame->format));
                for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
                    input[i] = frame->extended_data[0] == nullptr || (planar && i >= frame->ch_layout.nb_channels) ||
                                       (!planar && i > 0)
                                   ? nullptr
                                   : frame->extended_data[i] +
                                         skip * bytes * (planar ? 1 : frame->ch_layout.nb_channels);
                }
                Convert(input, count, out);
            }
            av_frame_unref(frame.get());
            return true;
        }
        if (received == AVERROR_EOF) {
            Convert(nullptr, 0, out);  // what the resampler still holds
            return false;
        }
        if (received != AVERROR(EAGAIN)) return false;
        if (fDemuxEnded) return false;
        if (av_read_frame(fFormat, packet.get()) < 0) {
            avcodec_send_packet(fCodec.get(), nullptr);
            fDemuxEnded = true;
            continue;
        }
        if (packet->stream_index == fTrack) avcodec_send_packet(fCodec.get(), packet.get());
        av_packet_unref(packet.get());
    }
}

// Pictures larger than this are not frames of a game movie.
constexpr int32_t kMaxSide = 8192;
// The row padding and alignment the picture converter's vector code needs.
constexpr int kConverterAlign = 64;

struct AvFree {
    void operator()(uint8_t* p) const { av_free(p); }
};

// Rows of 32-bit pixels are read and written a word at a time, the word's
// low byte first in memory.
static_assert(std::endian::native == std::endian::little);

uint32_t LoadWord(const uint8_t* p) {
    uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

void StoreWord(uint8_t* p, uint32_t word) { std::memcpy(p, &word, 4); }

// One row of red, green, blue bytes as blue, green, red and a spare 0: the
// bytes the converter gives for it, spare byte cleared, in one pass. With
// kBlocks, four pixels a step are moved into place in a vector register from
// the 16 bytes read at the first (the last four bytes are the next pixels',
// read only while the row holds them). The pixels left over, each but the last,
// are read as a word with the next pixel's first byte on top.
template <bool kBlocks>
[[gnu::always_inline]] inline void RgbRowToLayout17With(uint8_t* to, const uint8_t* from, int32_t width) {
    int32_t x = 0;
#if KESTRO_PIXEL_BLOCKS
    if constexpr (kBlocks) {
        using ByteBlock = uint8_t __attribute__((vector_size(16)));
        const ByteBlock zero{};
        for (; x + 6 <= width; x += 4) {
            ByteBlock in;
            std::memcpy(&in, from + 3 * x, sizeof in);
            const ByteBlock out =
                __builtin_shufflevector(in, zero, 2, 1, 0, 16, 5, 4, 3, 16, 8, 7, 6, 16, 11, 10, 9, 16);
            std::memcpy(to + 4 * x, &out, sizeof out);
        }
    }
#endif
    for (; x + 1 < width; ++x) StoreWord(to + 4 * x, __builtin_bswap32(LoadWord(from + 3 * x)) >> 8);
    for (; x < width; ++x) {
        const uint8_t* p = from + 3 * x;
        StoreWord(to + 4 * x, uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16);
    }
}

// The four-pixel step needs a byte shuffle, which the x86-64 baseline vector
// unit lacks: compiled for it, the step moves the bytes one at a time, four
// times slower than a word a pixel. There it is built for AVX2 alone, taken
// when the processor has it.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
[[gnu::target("avx2")]] void RgbRowToLayout17Avx2(uint8_t* to, const uint8_t* from, int32_t width) {
    RgbRowToLayout17With<true>(to, from, width);
}

void RgbRowToLayout17(uint8_t* to, const uint8_t* from, int32_t width) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        RgbRowToLayout17Avx2(to, from, width);
    } else {
        RgbRowToLayout17With<false>(to, from, width);
    }
}
#else
void RgbRowToLayout17(uint8_t* to, const uint8_t* from, int32_t width) {
    RgbRowToLayout17With<true>(to, from, width);
}
#endif

KESTRO_ROW_LOOP void ClearSpareBytes(uint8_t* row, int32_t width) {
    int32_t x = 0;
#if KESTRO_PIXEL_BLOCKS
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        PixelBlock block;
        std::memcpy(&block, row + 4 * x, sizeof block);
        block &= 0x00FFFFFFu;
        std::memcpy(row + 4 * x, &block, sizeof block);
    }
#endif
    for (; x < width; ++x) StoreWord(row + 4 * x, LoadWord(row + 4 * x) & 0x00FFFFFFu);
}

// Samples kept in the index of a track; a hostile file may claim millions.
constexpr size_t kMaxSamples = size_t(1) << 20;
// ReadSound's bounds: no output rate above this, and no more than an hour of
// sound at 48 kHz at once (660 MiB), however long a damaged header says the
// movie is.
constexpr int32_t kMaxSoundRate = 192000;
constexpr int64_t kMaxSoundFrames = int64_t(3600) * 48000;

struct VideoSample {
    int64_t pts;        // stream time base
    int64_t start;      // movie time, rounded up: the first movie time showing it
    bool key;
};

class FfmpegMovieSource : public MovieSource {
public:
    bool Open(const std::filesystem::path& path, std::shared_ptr<const std::vector<uint8_t>> bytes,
              std::string* error);
    ~FfmpegMovieSource() override {
        StopAudio();
        sws_freeContext(fScaler);
        sws_freeContext(fBandScaler);
    }

    int32_t TimeScale() const override { return fScale; }
    int64_t Duration() const override { return fDuration; }
    const std::vector<MovieTrack>& Tracks() const override { return fTracks; }
    bool SetTrackEnabled(size_t track, bool enabled) override;
    int32_t Width() const override { return fWidth; }
    int32_t Height() const override { return fHeight; }
    bool FrameAt(int64_t time, PixelBuffer& out) override;
    using MovieSource::FrameInto;
    bool FrameInto(int64_t time, PixelBuffer& target, int32_t left, int32_t top, const PixelRect& part) override;
    int64_t NextInterestingTime(int64_t time) const override;
    const std::vector<MovieTextSample>& TextSamples(size_t track) const override;
    bool StartAudio(int64_t time, AudioMixer& mixer, std::shared_ptr<AudioChannel> channel) override;
    void ServiceAudio() override;
    void StopAudio() override;
    int64_t AudioTime() const override;
    bool AudioFinished() const override { return fAudioFinished; }
    bool ReadSound(int64_t start, int64_t duration, int32_t rate, std::vector<int16_t>& out) override;

private:
    int64_t ToMovieUp(int64_t ts, AVRational base) const {
        return av_rescale_q_rnd(ts, base, AVRational{1, fScale}, AVRounding(AV_ROUND_UP | AV_ROUND_PASS_MINMAX));
    }
    void IndexSamples();
    int FirstEnabled(MovieTrackKind kind) const;
    // The wanted frame of the track decoded into fShown.
    bool DecodeAt(int64_t time);
    bool DecodeUntil(size_t track, size_t index);
    bool Present(const AVFrame& frame);
    // The part of the frame converted into rows starting at to, the part's
    // top left pixel.
    bool ConvertInto(const AVFrame& frame, uint8_t* to, int32_t rowBytes, const PixelRect& part);
    bool ConvertInto(const AVFrame& frame, uint8_t* to, int32_t rowBytes) {
        return ConvertInto(frame, to, rowBytes, PixelRect{0, 0, fWidth, fHeight});
    }
    // Rows of the frame spanning its width converted by the library straight
    // into rows starting at to; false, nothing written, when its output there
    // would not equal that of the whole frame.
    bool ConvertBandInto(const AVFrame& frame, uint8_t* to, int32_t rowBytes, int32_t top, int32_t bottom);
    bool OpenDemuxer(std::unique_ptr<Demuxer>& demuxer) const;

    std::filesystem::path fPath;
    std::shared_ptr<const std::vector<uint8_t>> fBytes;
    Demuxer fVideoDemuxer;
    int32_t fScale = kDefaultTimeScale;
    int64_t fDuration = 0;
    int32_t fWidth = 0;
    int32_t fHeight = 0;
    std::vector<MovieTrack> fTracks;  // one a stream, in stream order
    std::vector<std::vector<VideoSample>> fVideoSamples;
    std::vector<std::vector<MovieTextSample>> fText;
    // The palette of an indexed picture track comes with its first packet
    // only, which the index has read: it is given again to each new decoder.
    std::vector<std::vector<uint8_t>> fPalettes;
    bool fPaletteSent = false;

    // Pictures: the decoder of the track shown and where it stands.
    int fDecodingTrack = -1;
    CodecPtr fVideoCodec;
    int64_t fDecodedIndex = -1;  // the sample decoded last, where the decoder stands
    bool fNeedSeek = true;
    // The decoded picture shown, kept until decoding goes on: decoders that
    // build on the last picture then have their buffer back to themselves.
    FramePtr fShown{av_frame_alloc()};
    // fPicture borrows fPixels, the converter's padded rows (see Present).
    std::unique_ptr<uint8_t, AvFree> fPixels;
    PixelBuffer fPicture;
    SwsContext* fScaler = nullptr;
    SwsContext* fBandScaler = nullptr;  // for bands of rows (ConvertBandInto)

    // Sound: what plays, and ReadSound's own demuxer.
    std::unique_ptr<SoundDecoder> fSound;
    AudioMixer* fMixer = nullptr;
    std::shared_ptr<AudioChannel> fChannel;
    int64_t fAudioStart = 0;
    uint64_t fPlayedBase = 0;
    std::vector<int16_t> fPending;  // converted frames the channel had no room for
    size_t fPendingAt = 0;
    std::unique_ptr<Demuxer> fAudioDemuxer;
    std::unique_ptr<Demuxer> fSoundReadDemuxer;
    bool fAudioFinished = false;
};

bool FfmpegMovieSource::Open(const std::filesystem::path& path,
                             std::shared_ptr<const std::vector<uint8_t>> bytes, std::string* error) {
    fPath = path;
    fBytes = bytes;
    if (!fVideoDemuxer.Open(path, bytes, error)) return false;
    AVFormatContext* format = fVideoDemuxer.Format();

    std::optional<MovieHeader> header;
    if (std::strncmp(format->iformat->name, "mov", 3) == 0) {
        header = fBytes != nullptr ? ReadMovieHeader(std::span<const uint8_t>(*fBytes)) : ReadMovieHeader(path);
    }
    if (header) {
        fScale = int32_t(header->timeScale);
        fDuration = int64_t(std::min<uint64_t>(header->duration, INT64_MAX / 2));
    } else if (format->duration > 0) {
        fDuration = av_rescale_q(format->duration, AV_TIME_BASE_Q, AVRational{1, fScale});
    }

    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        const AVCodecParameters* par = stream->codecpar;
        MovieTrack track;
        track.codec = avcodec_get_name(par->codec_id);
        switch (par->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            track.kind = MovieTrackKind::Video;
            track.width = par->width;
            track.height = par->height;
            track.depth = par->bits_per_coded_sample;
            break;
        case AVMEDIA_TYPE_AUDIO:
            track.kind = MovieTrackKind::Sound;
            track.sampleRate = par->sample_rate;
            track.channels = par->ch_layout.nb_channels;
            break;
        case AVMEDIA_TYPE_SUBTITLE: track.kind = MovieTrackKind::Text; break;
        default: break;
        }
        if (stream->duration > 0) track.duration = ToMovieUp(stream->duration, stream->time_base);
        fTracks.push_back(track);
    }
    fVideoSamples.resize(fTracks.size());
    fText.resize(fTracks.size());
    fPalettes.resize(fTracks.size());
    IndexSamples();

    for (size_t i = 0; i < fTracks.size(); ++i) {
        MovieTrack& track = fTracks[i];
        if (track.kind != MovieTrackKind::Video) continue;
        // A picture track without pictures, or with a size no frame can have,
        // is kept in the list but never shown.
        if (track.width <= 0 || track.height <= 0 || track.width > kMaxSide || track.height > kMaxSide ||
            fVideoSamples[i].empty()) {
            track.enabled = false;
            continue;
        }
        if (fWidth == 0) {
            fWidth = track.width;
            fHeight = track.height;
        }
    }
    if (fTracks.empty()) {
        if (error != nullptr) *error = "movie has no tracks";
        return false;
    }
    return true;
}

void FfmpegMovieSource::IndexSamples() {
    AVFormatContext* format = fVideoDemuxer.Format();
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const bool wanted = fTracks[i].kind == MovieTrackKind::Video || fTracks[i].kind == MovieTrackKind::Text;
        format->streams[i]->discard = wanted ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    PacketPtr packet(av_packet_alloc());
    if (packet == nullptr) return;
    while (av_read_frame(format, packet.get()) >= 0) {
        const int index = packet->stream_index;
        const AVStream* stream = format->streams[index];
        const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        size_t paletteSize = 0;
        const uint8_t* palette = av_packet_get_side_data(packet.get(), AV_PKT_DATA_PALETTE, &paletteSize);
        if (palette != nullptr && fPalettes[size_t(index)].empty()) {
            fPalettes[size_t(index)].assign(palette, palette + paletteSize);
        }
        if (pts != AV_NOPTS_VALUE) {
            const int64_t start = std::max<int64_t>(0, ToMovieUp(pts, stream->time_base));
            if (fTracks[index].kind == MovieTrackKind::Video && fVideoSamples[index].size() < kMaxSamples) {
                fVideoSamples[index].push_back({pts, start, (packet->flags & AV_PKT_FLAG_KEY) != 0});
            } else if (fTracks[index].kind == MovieTrackKind::Text && fText[index].size() < kMaxSamples &&
                       packet->size >= 2) {
                // A text sample: a 16-bit length, the text, then style boxes.
                const size_t length = std::min<size_t>(size_t(packet->data[0]) << 8 | packet->data[1],
                                                       size_t(packet->size) - 2);
                MovieTextSample sample;
                sample.start = start;
                sample.duration =
                    std::max<int64_t>(0, ToMovieUp(pts + std::max<int64_t>(0, packet->duration), stream->time_base) - start);
                sample.text.assign(reinterpret_cast<const char*>(packet->data) + 2, length);
                fText[index].push_back(std::move(sample));
            }
        }
        av_packet_unref(packet.get());
    }
    for (auto& samples : fVideoSamples) {
        std::stable_sort(samples.begin(), samples.end(),
                         [](const VideoSample& a, const VideoSample& b) { return a.pts < b.pts; });
        if (!samples.empty()) samples.front().key = true;  // decoding starts there in any case
    }
    for (auto& samples : fText) {
        std::stable_sort(samples.begin(), samples.end(),
                         [](const MovieTextSample& a, const MovieTextSample& b) { return a.start < b.start; });
    }
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        format->streams[i]->discard = fTracks[i].kind == MovieTrackKind::Video ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
}

bool FfmpegMovieSource::SetTrackEnabled(size_t track, bool enabled) {
    if (track >= fTracks.size()) return false;
    if (enabled && fTracks[track].kind == MovieTrackKind::Video && fVideoSamples[track].empty()) return false;
    fTracks[track].enabled = enabled;
    return true;
}

int FfmpegMovieSource::FirstEnabled(MovieTrackKind kind) const {
    for (size_t i = 0; i < fTracks.size(); ++i) {
        if (fTracks[i].kind == kind && fTracks[i].enabled) return int(i);
    }
    return -1;
}

bool FfmpegMovieSource::DecodeAt(int64_t time) {
    const int track = FirstEnabled(MovieTrackKind::Video);
    if (track < 0 || fShown == nullptr) return false;
    const auto& samples = fVideoSamples[size_t(track)];
    auto after = std::upper_bound(samples.begin(), samples.end(), time,
                                  [](int64_t t, const VideoSample& s) { return t < s.start; });
    const size_t index = after == samples.begin() ? 0 : size_t(after - samples.begin() - 1);
    return DecodeUntil(size_t(track), index);
}

bool FfmpegMovieSource::FrameAt(int64_t time, PixelBuffer& out) {
    if (!DecodeAt(time)) return false;
    // The frame is converted once, into out's own rows when they already are
    // such a frame's (a caller asking frame after frame), else into new ones.
    if (!out.IsEmpty() && out.Width() == fWidth && out.Height() == fHeight && out.Layout() == 17 && !out.BottomUp()) {
        return ConvertInto(*fShown, out.Bytes(), out.RowBytes());
    }
    PixelBuffer converted;
    if (!converted.Allocate(fWidth, fHeight, 17) || !ConvertInto(*fShown, converted.Bytes(), converted.RowBytes())) {
        return false;
    }
    out = std::move(converted);
    return true;
}

bool FfmpegMovieSource::FrameInto(int64_t time, PixelBuffer& target, int32_t left, int32_t top,
                                  const PixelRect& part) {
    if (target.IsEmpty() || target.Layout() != 17 || target.BottomUp() || fWidth <= 0 || fHeight <= 0 ||
        part.IsEmpty() || part.left < 0 || part.top < 0 || part.right > fWidth || part.bottom > fHeight) {
        return false;
    }
    const int64_t x = int64_t(left) + part.left;
    const int64_t y = int64_t(top) + part.top;
    if (x < 0 || y < 0 || x + part.Width() > target.Width() || y + part.Height() > target.Height()) return false;
    if (!DecodeAt(time)) return false;
    return ConvertInto(*fShown, target.Row(int32_t(y)) + size_t(x) * 4, target.RowBytes(), part);
}

bool FfmpegMovieSource::DecodeUntil(size_t track, size_t index) {
    AVFormatContext* format = fVideoDemuxer.Format();
    AVStream* stream = format->streams[track];
    const auto& samples = fVideoSamples[track];
    if (int(track) != fDecodingTrack) {
        fVideoCodec = OpenDecoder(stream);
        if (fVideoCodec == nullptr) return false;
        fDecodingTrack = int(track);
        fPaletteSent = false;
        fDecodedIndex = -1;
        fNeedSeek = true;
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            format->streams[i]->discard = i == track ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        }
    }
    if (fDecodedIndex == int64_t(index) && fShown->data[0] != nullptr) return true;
    av_frame_unref(fShown.get());

    size_t key = index;
    while (key > 0 && !samples[key].key) --key;
    // Going on from the sample decoded last is cheaper than seeking, unless a
    // key frame lies between it and the one wanted. Its own picture is gone
    // once decoding went on (or failed): asked for again, it is decoded again
    // from its key frame.
    if (fNeedSeek || fDecodedIndex < 0 || fDecodedIndex >= int64_t(index) || int64_t(key) > fDecodedIndex) {
        if (av_seek_frame(format, int(track), samples[key].pts, AVSEEK_FLAG_BACKWARD) < 0 &&
            avformat_seek_file(format, int(track), INT64_MIN, samples[key].pts, samples[key].pts, 0) < 0) {
            return false;
        }
        avcodec_flush_buffers(fVideoCodec.get());
        fNeedSeek = false;
        fDecodedIndex = -1;
    }

    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (packet == nullptr || frame == nullptr) return false;
    const int64_t wanted = samples[index].pts;
    bool draining = false;
    // Bounded: each turn reads one packet or takes the decoder's last frames.
    while (true) {
        int received = avcodec_receive_frame(fVideoCodec.get(), frame.get());
        if (received == 0) {
            const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp
                                                                                : frame->pts;
            auto at = std::lower_bound(samples.begin(), samples.end(), pts,
                                       [](const VideoSample& s, int64_t p) { return s.pts < p; });
            const int64_t got = at == samples.end() ? int64_t(samples.size()) - 1 : at - samples.begin();
            if (pts >= wanted || got >= int64_t(index)) {
                if (frame->width <= 0 || frame->height <= 0 || frame->width > kMaxSide || frame->height > kMaxSide ||
                    frame->data[0] == nullptr) {
                    av_frame_unref(frame.get());
                    return false;
                }
                av_frame_move_ref(fShown.get(), frame.get());
                fDecodedIndex = int64_t(index);
                return true;
            }
            av_frame_unref(frame.get());
            continue;
        }
        if (received == AVERROR_EOF) {
            fNeedSeek = true;
            return false;
        }
        if (received != AVERROR(EAGAIN)) return false;
        if (draining) return false;
        const int read = av_read_frame(format, packet.get());
        if (read < 0) {
            avcodec_send_packet(fVideoCodec.get(), nullptr);
            draining = true;
            continue;
        }
        if (packet->stream_index == int(track)) {
            const auto& palette = fPalettes[track];
            if (!fPaletteSent && !palette.empty() &&
                av_packet_get_side_data(packet.get(), AV_PKT_DATA_PALETTE, nullptr) == nullptr) {
                uint8_t* copy = av_packet_new_side_data(packet.get(), AV_PKT_DATA_PALETTE, palette.size());
                if (copy != nullptr) std::memcpy(copy, palette.data(), palette.size());
            }
            fPaletteSent = true;
            // A damaged packet is skipped: the next key frame mends the picture.
            avcodec_send_packet(fVideoCodec.get(), packet.get());
        }
        av_packet_unref(packet.get());
    }
}

bool FfmpegMovieSource::Present(const AVFrame& frame) {
    // Nearest neighbour: a chroma plane smaller than the picture (svq1's is a
    // quarter of its width) is repeated. The library's default filter would
    // interpolate it, for about a fifth more time per frame.
    fScaler = sws_getCachedContext(fScaler, frame.width, frame.height, AVPixelFormat(frame.format), fWidth,
                                   fHeight, AV_PIX_FMT_BGR0, SWS_POINT, nullptr, nullptr, nullptr);
    if (fScaler == nullptr) return false;
    if (fPixels == nullptr) {
        // The converter's vector code works on whole blocks of pixels: it skips
        // the last columns of a row too narrow for the block they fall in, and
        // writes the block's tail past a row's end. Rows padded to 64 bytes
        // (16 pixels) and aligned to 64 hold every block; a spare row at the
        // end takes any tail of the last one.
        const size_t rowBytes = size_t(FFALIGN(int64_t(fWidth) * 4, int64_t(kConverterAlign)));
        fPixels.reset(static_cast<uint8_t*>(av_mallocz(rowBytes * (size_t(fHeight) + 1))));
        if (fPixels == nullptr) return false;
        fPicture.Borrow(fPixels.get(), fWidth, fHeight, int32_t(rowBytes), 17);
    }
    uint8_t* planes[4] = {fPicture.Bytes(), nullptr, nullptr, nullptr};
    int strides[4] = {fPicture.RowBytes(), 0, 0, 0};
    return sws_scale(fScaler, frame.data, frame.linesize, 0, frame.height, planes, strides) > 0;
}

bool FfmpegMovieSource::ConvertInto(const AVFrame& frame, uint8_t* to, int32_t rowBytes, const PixelRect& part) {
    // Red, green, blue bytes of the frame's own size only move: done here in
    // one pass, for a third of the converter's time on such rows.
    if (frame.format == AV_PIX_FMT_RGB24 && frame.width == fWidth && frame.height == fHeight) {
        for (int32_t y = part.top; y < part.bottom; ++y) {
            RgbRowToLayout17(to + ptrdiff_t(y - part.top) * rowBytes,
                             frame.data[0] + ptrdiff_t(y) * frame.linesize[0] + ptrdiff_t(part.left) * 3, part.Width());
        }
        return true;
    }
    if (part.left == 0 && part.right == fWidth && ConvertBandInto(frame, to, rowBytes, part.top, part.bottom)) {
        return true;
    }
    // Else the converter fills its own padded rows and the part is copied.
    if (!Present(frame)) return false;
    for (int32_t y = part.top; y < part.bottom; ++y) {
        uint8_t* row = to + ptrdiff_t(y - part.top) * rowBytes;
        std::memcpy(row, fPicture.Row(y) + size_t(part.left) * 4, size_t(part.Width()) * 4);
        ClearSpareBytes(row, part.Width());
    }
    return true;
}

bool FfmpegMovieSource::ConvertBandInto(const AVFrame& frame, uint8_t* to, int32_t rowBytes, int32_t top,
                                        int32_t bottom) {
    // Rows of whole 64-byte blocks leave the converter no tail to write past a
    // row's end or to skip (see Present); on 16-byte aligned rows it takes the
    // same code as on its own padded rows.
    if (int64_t(fWidth) * 4 % kConverterAlign != 0 || reinterpret_cast<uintptr_t>(to) % 16 != 0 ||
        rowBytes % 16 != 0 || frame.width != fWidth || frame.height != fHeight) {
        return false;
    }
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(AVPixelFormat(frame.format));
    if (format == nullptr || (format->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) != 0) return false;
    // A band starts and ends on a row of chroma, and is of even height as the
    // frame is: the converter then takes the same way through both, and the
    // band's rows come out as the frame's. Its general scaler, which chroma
    // shared by rows other than pairs goes through (svq1's), places a band's
    // chroma rows apart from the frame's: those frames are converted whole.
    const bool whole = top == 0 && bottom == fHeight;
    const AVPixelFormat pixels = AVPixelFormat(frame.format);
    const bool pairedChroma = format->log2_chroma_h == 0 || pixels == AV_PIX_FMT_YUV420P ||
                              pixels == AV_PIX_FMT_YUVJ420P || pixels == AV_PIX_FMT_YUVA420P;
    if (!whole && (!pairedChroma || top % 2 != 0 || bottom % 2 != 0 || fHeight % 2 != 0)) return false;
    const uint8_t* planes[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (frame.data[i] == nullptr) continue;
        const bool palette = i == 1 && (format->flags & AV_PIX_FMT_FLAG_PAL) != 0;
        const int32_t row = palette ? 0 : i == 1 || i == 2 ? top >> format->log2_chroma_h : top;
        planes[i] = frame.data[i] + ptrdiff_t(row) * frame.linesize[i];
    }
    SwsContext*& scaler = whole ? fScaler : fBandScaler;
    scaler = sws_getCachedContext(scaler, fWidth, bottom - top, AVPixelFormat(frame.format), fWidth, bottom - top,
                                  AV_PIX_FMT_BGR0, SWS_POINT, nullptr, nullptr, nullptr);
    if (scaler == nullptr) return false;
    uint8_t* out[4] = {to, nullptr, nullptr, nullptr};
    int strides[4] = {rowBytes, 0, 0, 0};
    if (sws_scale(scaler, planes, frame.linesize, 0, bottom - top, out, strides) <= 0) return false;
    for (int32_t y = 0; y < bottom - top; ++y) ClearSpareBytes(to + ptrdiff_t(y) * rowBytes, fWidth);
    return true;
}

int64_t FfmpegMovieSource::NextInterestingTime(int64_t time) const {
    int64_t next = std::max(fDuration, time);
    bool found = false;
    auto consider = [&](int64_t t) {
        if (t > time && (!found || t < next)) {
            next = t;
            found = true;
        }
    };
    for (size_t i = 0; i < fTracks.size(); ++i) {
        if (!fTracks[i].enabled) continue;
        const auto& video = fVideoSamples[i];
        auto at = std::upper_bound(video.begin(), video.end(), time,
                                   [](int64_t t, const VideoSample& s) { return t < s.start; });
        if (at != video.end()) consider(at->start);
        for (const MovieTextSample& sample : fText[i]) {
            consider(sample.start);
            consider(sample.start + sample.duration);
        }
    }
    return found ? next : fDuration;
}

const std::vector<MovieTextSample>& FfmpegMovieSource::TextSamples(size_t track) const {
    static const std::vector<MovieTextSample> kNone;
    return track < fText.size() ? fText[track] : kNone;
}

// ---- sound ----------------------------------------------------------------

bool FfmpegMovieSource::OpenDemuxer(std::unique_ptr<Demuxer>& demuxer) const {
    if (demuxer != nullptr) return true;
    auto opened = std::make_unique<Demuxer>();
    if (!opened->Open(fPath, fBytes, nullptr)) return false;
    demuxer = std::move(opened);
    return true;
}

bool FfmpegMovieSource::StartAudio(int64_t time, AudioMixer& mixer, std::shared_ptr<AudioChannel> channel) {
    StopAudio();
    const int track = FirstEnabled(MovieTrackKind::Sound);
    if (track < 0 || channel == nullptr || !OpenDemuxer(fAudioDemuxer)) return false;
    time = std::clamp<int64_t>(time, 0, std::max<int64_t>(fDuration, 0));
    auto sound = std::make_unique<SoundDecoder>();
    if (!sound->Start(fAudioDemuxer->Format(), track, time, fScale, mixer.SampleRate())) return false;
    fSound = std::move(sound);
    fMixer = &mixer;
    fChannel = std::move(channel);
    fAudioStart = time;
    fPlayedBase = fChannel->FramesPlayed();
    fPending.clear();
    fPendingAt = 0;
    fAudioFinished = false;
    ServiceAudio();
    return true;
}

void FfmpegMovieSource::StopAudio() {
    if (fChannel != nullptr) fChannel->Flush();
    fChannel.reset();
    fMixer = nullptr;
    fSound.reset();
    fPending.clear();
    fPendingAt = 0;
}

int64_t FfmpegMovieSource::AudioTime() const {
    if (fChannel == nullptr || fMixer == nullptr) return -1;
    const uint64_t played = fChannel->FramesPlayed() - fPlayedBase;
    return fAudioStart + av_rescale(int64_t(played), fScale, fMixer->SampleRate());
}

void FfmpegMovieSource::ServiceAudio() {
    if (fChannel == nullptr) return;
    fMixer->Service();
    while (true) {
        if (fPendingAt < fPending.size() / 2) {
            const size_t frames = fPending.size() / 2 - fPendingAt;
            fPendingAt += fChannel->Write(fPending.data() + 2 * fPendingAt, frames);
            if (fPendingAt < fPending.size() / 2) return;  // the channel is full
        }
        fPending.clear();
        fPendingAt = 0;
        if (fAudioFinished) return;
        if (!fSound->Decode(fPending)) {
            fAudioFinished = fPending.empty();
            if (!fAudioFinished) continue;
            return;
        }
    }
}

bool FfmpegMovieSource::ReadSound(int64_t start, int64_t duration, int32_t rate, std::vector<int16_t>& out) {
    if (rate <= 0 || rate > kMaxSoundRate || start < 0 || duration < 0) return false;
    const int track = FirstEnabled(MovieTrackKind::Sound);
    if (track < 0) return false;
    // Rounded to the nearest frame, halves up; the duration is bounded first,
    // so the product fits.
    if (duration / fScale > kMaxSoundFrames / rate + 1) return false;
    const __int128 exact = (__int128(duration) * rate * 2 + fScale) / (__int128(fScale) * 2);
    if (exact > kMaxSoundFrames) return false;
    const size_t frames = size_t(exact);

    std::vector<int16_t> sound;
    // Past the movie's end there is only silence: nothing is decoded for it.
    if (start < fDuration && frames > 0) {
        if (!OpenDemuxer(fSoundReadDemuxer)) return false;
        SoundDecoder decoder;
        if (!decoder.Start(fSoundReadDemuxer->Format(), track, start, fScale, rate)) return false;
        sound.reserve(std::min<size_t>(frames, size_t(1) << 20) * 2);
        while (sound.size() < frames * 2 && decoder.Decode(sound)) {
        }
    }
    sound.resize(frames * 2, 0);
    out.insert(out.end(), sound.begin(), sound.end());
    return true;
}

}  // namespace

std::optional<MovieHeader> ReadMovieHeader(std::span<const uint8_t> bytes) {
    return ReadHeaderWith(
        [bytes](uint64_t offset, uint8_t* out, size_t count) {
            if (offset > bytes.size() || bytes.size() - offset < count) return false;
            std::memcpy(out, bytes.data() + offset, count);
            return true;
        },
        bytes.size());
}

std::optional<MovieHeader> ReadMovieHeader(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(path, ec);
    if (!file || ec) return std::nullopt;
    return ReadHeaderWith(
        [&file, size](uint64_t offset, uint8_t* out, size_t count) {
            if (offset > size || size - offset < count) return false;
            file.clear();
            file.seekg(std::streamoff(offset));
            return bool(file.read(reinterpret_cast<char*>(out), std::streamsize(count)));
        },
        size);
}

std::unique_ptr<MovieSource> OpenMovieSource(const std::filesystem::path& path, std::string* error) {
    QuietLibraryLog();
    // Only a regular file with bytes reaches FFmpeg: reading a FIFO would
    // wait for a writer.
    if (const auto problem = InputFileProblem(path)) {
        if (error != nullptr) *error = *problem;
        return nullptr;
    }
    auto source = std::make_unique<FfmpegMovieSource>();
    if (!source->Open(path, nullptr, error)) return nullptr;
    return source;
}

std::unique_ptr<MovieSource> OpenMovieSource(std::vector<uint8_t> bytes, std::string* error) {
    QuietLibraryLog();
    auto source = std::make_unique<FfmpegMovieSource>();
    if (!source->Open({}, std::make_shared<const std::vector<uint8_t>>(std::move(bytes)), error)) return nullptr;
    return source;
}

}  // namespace kestro::host
