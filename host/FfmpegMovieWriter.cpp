// The movie writer through libavformat's QuickTime muxer. Pictures go
// through the QuickTime Animation encoder; sound and caption samples are laid
// out here and handed to the muxer as they are.

#include "host/MovieWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include "host/FfmpegOwners.h"
#include "host/ReplaceFile.h"

namespace kestro::host {

namespace {

// Sound frames a sample of the sound track holds (the last may hold fewer).
constexpr size_t kSoundPacketFrames = 4096;
// A key frame every so many pictures, so that a reader can seek.
constexpr int kKeyFrameInterval = 12;

// Returns false so that a check can report and leave in one statement; a caller that wants no text
// may pass null.
bool Fail(std::string* error, const std::string& what) {
    if (error != nullptr) *error = what;
    return false;
}

// Takes libav's negative codes, which also carry system errors wrapped by AVERROR, as WriteToFile
// and SeekInFile return them.
std::string Reason(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The muxer writes through these to the temporary's descriptor, so that the
// file it writes is the one Finish syncs.
int WriteToFile(void* opaque, uint8_t* buffer, int size) {
    // The opaque pointer is the writer's fFd member itself, so the descriptor is looked up afresh
    // on each call and the writer must stay at one address while fIo exists.
    const int fd = static_cast<const UniqueFd*>(opaque)->Get();
    int left = size;
    // A write may take only part of the buffer or be interrupted by a signal, so it goes on until
    // nothing is left. A write of zero bytes counts as an I/O error, since repeating it could loop
    // forever.
    while (left > 0) {
        const ssize_t wrote = ::write(fd, buffer, size_t(left));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return AVERROR(wrote < 0 ? errno : EIO);
        buffer += wrote;
        left -= int(wrote);
    }
    return size;
}

int64_t SeekInFile(void* opaque, int64_t offset, int whence) {
    const int fd = static_cast<const UniqueFd*>(opaque)->Get();
    // AVSEEK_SIZE asks for the file's length and must not move the position. AVSEEK_FORCE is only
    // a hint that may be added to the request, so it is masked off here and before lseek, which
    // would not know it.
    if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE) {
        struct stat info {};
        return ::fstat(fd, &info) == 0 ? int64_t(info.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

// Zero means a track kind is left out: 0 x 0 for no pictures, rate 0 for no sound. One zero side,
// as in 320 x 0, is refused, and so is a movie with no track at all. AddStreams relies on these
// checks when it tests only the width.
bool CheckSpec(const MovieWriterSpec& spec, std::string* error) {
    if (spec.timeScale <= 0) return Fail(error, "movie time scale must be positive");
    if (spec.width < 0 || spec.height < 0 || spec.width > MovieWriter::kMaxSide ||
        spec.height > MovieWriter::kMaxSide || (spec.width == 0) != (spec.height == 0)) {
        return Fail(error, "movie picture size " + std::to_string(spec.width) + " x " +
                               std::to_string(spec.height) + " cannot be written");
    }
    if (spec.sampleRate < 0 || spec.sampleRate > MovieWriter::kMaxSampleRate) {
        return Fail(error, "movie sound rate " + std::to_string(spec.sampleRate) + " cannot be written");
    }
    if (spec.textTracks > MovieWriter::kMaxTextTracks) return Fail(error, "too many text tracks");
    if (spec.width == 0 && spec.sampleRate == 0 && spec.textTracks == 0) return Fail(error, "movie has no tracks");
    return true;
}

// Open prepares a temporary file, the muxer and the tracks; the Add calls then feed packets to the
// muxer through Write, and Finish completes the file and puts it in the target's place. Refused
// arguments leave the movie usable, while a failure kept in fFailure ends it: later Add calls
// return false and Finish reports that first reason.
class FfmpegMovieWriter : public MovieWriter {
public:
    // A writer dropped without a successful Finish removes its temporary and leaves the target as
    // it was.
    ~FfmpegMovieWriter() override { Abandon(); }

    // Called once, before anything else. After a failure the object is only fit to be destroyed,
    // which releases whatever had been set up.
    bool Open(const std::filesystem::path& path, const MovieWriterSpec& spec, std::string* error);
    bool AddFrame(int64_t time, int64_t duration, const PixelBuffer& frame) override;
    bool AddSound(std::span<const int16_t> stereo) override;
    bool AddText(size_t track, int64_t start, int64_t duration, const std::string& text) override;
    bool Finish(std::string* error) override;

private:
    bool Usable() const { return !fDone && fFailure.empty(); }
    bool AddStreams(std::string* error);
    // Hands a packet timed in `base` to the muxer; a failure spoils the movie.
    bool Write(AVPacket* packet, int stream, AVRational base);
    bool Encode(const AVFrame* frame);
    bool WriteSound(const int16_t* samples, size_t frames);
    void Abandon();

    std::filesystem::path fTarget;
    // While this is not empty, Abandon unlinks the file it names.
    std::filesystem::path fTemp;
    // fIo holds this member's address, so the descriptor has to stay here until the last flush.
    UniqueFd fFd;
    bool fReplacing = false;
    mode_t fMode = 0;
    MovieWriterSpec fSpec;
    // Both raw pointers are owned here and released in Abandon; the muxer does not free an I/O
    // context that was supplied to it.
    AVFormatContext* fFormat = nullptr;
    AVIOContext* fIo = nullptr;
    bool fDone = false;
    std::string fFailure;  // what went wrong while writing

    int fVideoStream = -1;
    CodecPtr fVideo;
    FramePtr fPicture;
    // Starts below zero so that a first picture at time 0 is accepted and negative times are
    // refused.
    int64_t fLastFrameTime = -1;
    std::deque<std::pair<int64_t, int64_t>> fFrameDurations;  // pts, duration of frames in the encoder

    int fSoundStream = -1;
    std::vector<int16_t> fSound;  // frames short of a whole packet
    int64_t fSoundFrames = 0;     // frames written so far

    // Caption streams are created one after another, so track n is stream fFirstTextStream + n.
    int fFirstTextStream = -1;
    // Start of the latest caption in each track; its size is also the number of tracks AddText
    // accepts.
    std::vector<int64_t> fLastTextStart;
};

bool FfmpegMovieWriter::Open(const std::filesystem::path& path, const MovieWriterSpec& spec, std::string* error) {
    if (!CheckSpec(spec, error)) return false;
    fSpec = spec;
    fTarget = path;
    std::error_code ec;
    // For a symbolic link the file it leads to becomes the target, so that the link itself
    // survives the replacement. If the link cannot be resolved, the path is used as given.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
        fTarget = std::filesystem::weakly_canonical(path, ec);
        if (ec) fTarget = path;
    }
    // A path ending in a slash, such as "out/", has no file name to write to.
    if (fTarget.filename().empty()) return Fail(error, "no movie file name in " + path.string());
    struct stat info {};
    // A failed stat is taken to mean that there is nothing to replace. Directories, devices and
    // the like are refused before a temporary is made.
    if (::stat(fTarget.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return Fail(error, path.string() + " is not a file that can be replaced");
        fReplacing = true;
        fMode = info.st_mode & 07777;
    }
    // A bare name such as "a.mov" has no parent path, so the current folder stands in for it.
    const std::filesystem::path folder = fTarget.has_parent_path() ? fTarget.parent_path() : ".";
    fFd = UniqueFd(CreateTemporaryIn(folder, fTarget.filename().string(), fTemp));
    if (!fFd.IsOpen()) return Fail(error, "cannot write a movie in " + folder.string() + ": " + std::strerror(errno));
    // A replaced movie keeps who may read it.
    if (fReplacing && ::fchmod(fFd.Get(), fMode) != 0) {
        return Fail(error, "cannot write a movie in " + folder.string() + ": " + std::strerror(errno));
    }

    if (avformat_alloc_output_context2(&fFormat, nullptr, "mov", nullptr) < 0 || fFormat == nullptr) {
        return Fail(error, "QuickTime movies cannot be written");
    }
    // The same movie makes the same bytes: no encoder names or dates.
    fFormat->flags |= AVFMT_FLAG_BITEXACT;
    constexpr int kBufferSize = 65536;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
    fIo = buffer == nullptr ? nullptr
                            : avio_alloc_context(buffer, kBufferSize, 1, &fFd, nullptr, &WriteToFile, &SeekInFile);
    // The buffer belongs to the I/O context only once that has been made; until then it must be
    // freed here, and av_free accepts null.
    if (fIo == nullptr) {
        av_free(buffer);
        return Fail(error, "out of memory");
    }
    // Must be set before the header is written, as the muxer sends its output through it.
    fFormat->pb = fIo;
    if (!AddStreams(error)) return false;

    AVDictionary* options = nullptr;
    av_dict_set_int(&options, "movie_timescale", spec.timeScale, 0);
    // Otherwise the muxer scales picture tracks up to 10000 or more.
    av_dict_set_int(&options, "video_track_timescale", spec.timeScale, 0);
    // The muxer may change the streams' time bases here, which is why Write rescales from the
    // caller's base instead of assuming the one set in AddStreams. Options it did not use stay in
    // the dictionary, so that is freed whatever the result.
    const int result = avformat_write_header(fFormat, &options);
    av_dict_free(&options);
    if (result < 0) return Fail(error, "cannot start the movie: " + Reason(result));
    return true;
}

bool FfmpegMovieWriter::AddStreams(std::string* error) {
    const AVRational movieBase{1, fSpec.timeScale};
    // Every track is enabled: the muxer would otherwise enable only the first of each kind.
    if (fSpec.width > 0) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_QTRLE);
        // Streams belong to fFormat and go with it, so the early returns need not release them.
        AVStream* stream = avformat_new_stream(fFormat, nullptr);
        if (codec == nullptr || stream == nullptr) return Fail(error, "QuickTime Animation cannot be written");
        fVideo.reset(avcodec_alloc_context3(codec));
        if (fVideo == nullptr) return Fail(error, "out of memory");
        fVideo->width = fSpec.width;
        fVideo->height = fSpec.height;
        // Three bytes a pixel, red first; AddFrame fills fPicture in the same layout.
        fVideo->pix_fmt = AV_PIX_FMT_RGB24;
        fVideo->time_base = movieBase;
        fVideo->gop_size = kKeyFrameInterval;
        fVideo->thread_count = 1;
        // Has to be decided before the encoder is opened, because it tells the encoder to put its
        // headers in the stream's parameters and not in the packets.
        if (fFormat->oformat->flags & AVFMT_GLOBALHEADER) fVideo->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        const int opened = avcodec_open2(fVideo.get(), codec, nullptr);
        if (opened < 0) {
            return Fail(error, "pictures of " + std::to_string(fSpec.width) + " x " + std::to_string(fSpec.height) +
                                   " cannot be written: " + Reason(opened));
        }
        // Copied after opening, when the encoder has filled in what the track's description needs.
        if (avcodec_parameters_from_context(stream->codecpar, fVideo.get()) < 0) return Fail(error, "out of memory");
        stream->time_base = movieBase;
        stream->disposition = AV_DISPOSITION_DEFAULT;
        fVideoStream = stream->index;
    }
    if (fSpec.sampleRate > 0) {
        AVStream* stream = avformat_new_stream(fFormat, nullptr);
        if (stream == nullptr) return Fail(error, "out of memory");
        // Sound has no encoder to take parameters from, so they are set by hand and must agree
        // with the bytes WriteSound lays out: two 16-bit channels, hence 4 bytes a frame.
        AVCodecParameters* par = stream->codecpar;
        par->codec_type = AVMEDIA_TYPE_AUDIO;
        par->codec_id = AV_CODEC_ID_PCM_S16BE;
        par->format = AV_SAMPLE_FMT_S16;
        par->sample_rate = fSpec.sampleRate;
        par->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        par->bits_per_coded_sample = 16;
        par->block_align = 4;
        // One tick is one sound frame, so the running frame count serves directly as a timestamp.
        stream->time_base = AVRational{1, fSpec.sampleRate};
        stream->disposition = AV_DISPOSITION_DEFAULT;
        fSoundStream = stream->index;
    }
    for (size_t i = 0; i < fSpec.textTracks; ++i) {
        AVStream* stream = avformat_new_stream(fFormat, nullptr);
        if (stream == nullptr) return Fail(error, "out of memory");
        stream->codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
        stream->codecpar->codec_id = AV_CODEC_ID_MOV_TEXT;
        stream->time_base = movieBase;
        stream->disposition = AV_DISPOSITION_DEFAULT;
        if (i == 0) fFirstTextStream = stream->index;
    }
    // As with pictures, -1 lets the first caption start at 0.
    fLastTextStart.assign(fSpec.textTracks, -1);
    return true;
}

bool FfmpegMovieWriter::Write(AVPacket* packet, int stream, AVRational base) {
    packet->stream_index = stream;
    av_packet_rescale_ts(packet, base, fFormat->streams[stream]->time_base);
    // The muxer takes over the packet's data and may hold it back until other tracks catch up, so
    // an error seen here can stem from an earlier packet.
    const int result = av_interleaved_write_frame(fFormat, packet);
    if (result < 0) {
        fFailure = "cannot write the movie: " + Reason(result);
        return false;
    }
    return true;
}

// Sends one picture, then passes on as many packets as the encoder has ready, which may be none. A
// null frame starts the draining at the end of the movie.
bool FfmpegMovieWriter::Encode(const AVFrame* frame) {
    const int sent = avcodec_send_frame(fVideo.get(), frame);
    if (sent < 0 && sent != AVERROR_EOF) {
        fFailure = "cannot encode a picture: " + Reason(sent);
        return false;
    }
    PacketPtr packet(av_packet_alloc());
    if (packet == nullptr) {
        fFailure = "out of memory";
        return false;
    }
    while (true) {
        const int received = avcodec_receive_packet(fVideo.get(), packet.get());
        // EAGAIN means that the encoder wants another picture first, EOF that draining is
        // complete; neither is a failure.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
        if (received < 0) {
            fFailure = "cannot encode a picture: " + Reason(received);
            return false;
        }
        // Each frame keeps the duration it was given, so frames of any
        // length come back at their times.
        while (!fFrameDurations.empty() && fFrameDurations.front().first < packet->pts) fFrameDurations.pop_front();
        // With pictures at 0 lasting 10 and at 10 lasting 25, the packet stamped 10 drops any
        // older entry and takes 25. Without a matching entry the packet keeps the duration the
        // encoder gave it.
        if (!fFrameDurations.empty() && fFrameDurations.front().first == packet->pts) {
            packet->duration = fFrameDurations.front().second;
            fFrameDurations.pop_front();
        }
        // Packets go out in display order, so decoding time equals presentation time, and it rises
        // because AddFrame accepts only rising times.
        packet->dts = packet->pts;
        const bool written = Write(packet.get(), fVideoStream, fVideo->time_base);
        // The same packet is reused for the next receive, so it is emptied whether or not the
        // write succeeded.
        av_packet_unref(packet.get());
        if (!written) return false;
    }
}

bool FfmpegMovieWriter::AddFrame(int64_t time, int64_t duration, const PixelBuffer& frame) {
    // These refusals record no failure: the caller may go on with a later or corrected picture.
    // Times must rise strictly, and the size must be the one the track was opened with.
    if (!Usable() || fVideo == nullptr || time <= fLastFrameTime || duration <= 0 ||
        frame.Width() != fSpec.width || frame.Height() != fSpec.height || frame.IsEmpty()) {
        return false;
    }
    // Allocated at the first picture and reused for the following ones.
    if (fPicture == nullptr) {
        fPicture.reset(av_frame_alloc());
        if (fPicture == nullptr) return false;
        fPicture->format = AV_PIX_FMT_RGB24;
        fPicture->width = fSpec.width;
        fPicture->height = fSpec.height;
        if (av_frame_get_buffer(fPicture.get(), 0) < 0) {
            fPicture.reset();
            return false;
        }
    }
    // The encoder keeps the last picture to compare the next with.
    if (av_frame_make_writable(fPicture.get()) < 0) return false;
    for (int32_t y = 0; y < fSpec.height; ++y) {
        // Rows may be padded, so each one starts at a multiple of linesize, not of three times the
        // width.
        uint8_t* to = fPicture->data[0] + ptrdiff_t(y) * fPicture->linesize[0];
        // This layout is read straight from the row, four bytes a pixel with red third: bytes 10,
        // 20, 30, 40 become 30, 20, 10 and the fourth is dropped. Other layouts go through
        // GetColor pixel by pixel.
        if (frame.Layout() == 17) {
            const uint8_t* from = frame.Row(y);
            for (int32_t x = 0; x < fSpec.width; ++x, from += 4, to += 3) {
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
            }
        } else {
            for (int32_t x = 0; x < fSpec.width; ++x, to += 3) {
                const Quad colour = frame.GetColor(x, y);
                to[0] = QuadRed(colour);
                to[1] = QuadGreen(colour);
                to[2] = QuadBlue(colour);
            }
        }
    }
    fPicture->pts = time;
    // Queued before encoding, because the packet for this picture may already come out of the call
    // below.
    fFrameDurations.emplace_back(time, duration);
    fLastFrameTime = time;
    return Encode(fPicture.get());
}

// Expects whole stereo frames and at most kSoundPacketFrames of them, so a packet has no more than
// 4096 * 4 = 16384 bytes.
bool FfmpegMovieWriter::WriteSound(const int16_t* samples, size_t frames) {
    PacketPtr packet(av_packet_alloc());
    if (packet == nullptr || av_new_packet(packet.get(), int(frames * 4)) < 0) {
        fFailure = "out of memory";
        return false;
    }
    // The track's samples are big-endian.
    uint8_t* to = packet->data;
    for (size_t i = 0; i < frames * 2; ++i, to += 2) {
        // Working on the unsigned bit pattern keeps the sign intact: -2 is 0xFFFE and is stored as
        // FF, FE.
        const uint16_t sample = uint16_t(samples[i]);
        to[0] = uint8_t(sample >> 8);
        to[1] = uint8_t(sample);
    }
    // Sound runs without gaps from time 0; each packet starts where the previous one ended, at 0,
    // 4096, 8192 and so on.
    packet->pts = packet->dts = fSoundFrames;
    packet->duration = int64_t(frames);
    packet->flags |= AV_PKT_FLAG_KEY;
    fSoundFrames += int64_t(frames);
    return Write(packet.get(), fSoundStream, AVRational{1, fSpec.sampleRate});
}

// Cuts calls of any length into equal packets and keeps the rest for later. If 3000 frames are
// followed by 6000, the first 1096 of the new ones complete a packet, the next 4096 are written
// directly and 808 stay in fSound. An odd number of samples is refused, as it would split a left
// and right pair.
bool FfmpegMovieWriter::AddSound(std::span<const int16_t> stereo) {
    if (!Usable() || fSoundStream < 0 || stereo.size() % 2 != 0) return false;
    constexpr size_t kPacketSamples = kSoundPacketFrames * 2;
    size_t at = 0;
    if (!fSound.empty()) {
        at = std::min(stereo.size(), kPacketSamples - fSound.size());
        fSound.insert(fSound.end(), stereo.begin(), stereo.begin() + ptrdiff_t(at));
        if (fSound.size() < kPacketSamples) return true;
        if (!WriteSound(fSound.data(), kSoundPacketFrames)) return false;
        fSound.clear();
    }
    // The subtraction cannot wrap, since at never exceeds the size.
    for (; stereo.size() - at >= kPacketSamples; at += kPacketSamples) {
        if (!WriteSound(stereo.data() + at, kSoundPacketFrames)) return false;
    }
    // Whatever was held before has been written by now, so this replaces it with less than one
    // packet, possibly nothing.
    fSound.assign(stereo.begin() + ptrdiff_t(at), stereo.end());
    return true;
}

bool FfmpegMovieWriter::AddText(size_t track, int64_t start, int64_t duration, const std::string& text) {
    // The length must fit the 16 bits in front of the text, and starts must rise strictly within a
    // track; different tracks are independent of each other.
    if (!Usable() || track >= fLastTextStart.size() || start <= fLastTextStart[track] || duration <= 0 ||
        text.size() > 0xffff) {
        return false;
    }
    PacketPtr packet(av_packet_alloc());
    // Running out of memory here loses only this caption: nothing is recorded yet, so the same
    // call can be made again.
    if (packet == nullptr || av_new_packet(packet.get(), int(text.size() + 2)) < 0) return false;
    // A caption sample: the text's 16-bit big-endian length, then the text.
    packet->data[0] = uint8_t(text.size() >> 8);
    packet->data[1] = uint8_t(text.size());
    // "hi" gives the four bytes 00 02 68 69; an empty text gives a sample of just the two zero
    // length bytes.
    std::memcpy(packet->data + 2, text.data(), text.size());
    packet->pts = packet->dts = start;
    packet->duration = duration;
    packet->flags |= AV_PKT_FLAG_KEY;
    fLastTextStart[track] = start;
    return Write(packet.get(), fFirstTextStream + int(track), AVRational{1, fSpec.timeScale});
}

bool FfmpegMovieWriter::Finish(std::string* error) {
    if (fDone) return Fail(error, "the movie is already finished");
    // Set before any work, so that even a failed Finish cannot be repeated and no more samples are
    // accepted.
    fDone = true;
    bool ok = fFailure.empty();
    // Pictures still in the encoder and sound short of a packet must reach the muxer before the
    // trailer, which completes the tracks.
    if (ok && fVideo != nullptr) ok = Encode(nullptr);
    if (ok && !fSound.empty()) ok = WriteSound(fSound.data(), fSound.size() / 2);
    if (ok) {
        const int result = av_write_trailer(fFormat);
        // The last bytes may still be in the I/O buffer. They have to reach the descriptor, and
        // the error be checked, before the descriptor is handed over for the replacement.
        avio_flush(fIo);
        if (result < 0 || fIo->error < 0) {
            fFailure = "cannot write the movie: " + Reason(result < 0 ? result : fIo->error);
        }
        ok = fFailure.empty();
    }
    if (ok) {
        ok = CommitReplacement(std::move(fFd), fTemp, fTarget, "the movie", &fFailure);
        // Cleared so that Abandon does not try to unlink the name.
        fTemp.clear();  // in place, or removed
    }
    Abandon();  // frees what is left
    if (!ok) return Fail(error, fFailure);
    return true;
}

// Releases everything in whatever state it is, so it serves a failed Open, the end of Finish and
// the destructor alike, and calling it twice does no harm.
void FfmpegMovieWriter::Abandon() {
    fVideo.reset();
    fPicture.reset();
    if (fFormat != nullptr) {
        // The muxer's own state is freed here; the file is not ours to finish.
        avformat_free_context(fFormat);
        fFormat = nullptr;
    }
    if (fIo != nullptr) {
        // The buffer is freed through the context, because the library may have replaced the one
        // allocated in Open, and before the context, which does not free it.
        av_freep(&fIo->buffer);
        avio_context_free(&fIo);
    }
    fFd = UniqueFd();
    if (!fTemp.empty()) {
        ::unlink(fTemp.c_str());
        fTemp.clear();
    }
}

}  // namespace

std::unique_ptr<MovieWriter> MovieWriter::Create(const std::filesystem::path& path, const MovieWriterSpec& spec,
                                                 std::string* error) {
    QuietLibraryLog();
    auto writer = std::make_unique<FfmpegMovieWriter>();
    // On failure the half-opened writer is destroyed on return, which also removes its temporary;
    // the reason is in error.
    if (!writer->Open(path, spec, error)) return nullptr;
    return writer;
}

}  // namespace kestro::host
