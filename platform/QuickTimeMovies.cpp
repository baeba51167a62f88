#include "platform/QuickTimeMovies.h"

#include <algorithm>
#include <cmath>

namespace {

MovieOpener sOpener = nullptr;

}  // namespace

MovieOpener UseMovieOpener(MovieOpener opener)
{
    MovieOpener previous = sOpener;
    sOpener = opener;
    return previous;
}

std::unique_ptr<QtMovie> QtMovie::NewFromFile(const std::string& path)
{
    if (sOpener == nullptr) return nullptr;
    std::unique_ptr<MovieData> data = sOpener(path);
    if (data == nullptr) return nullptr;
    return std::make_unique<QtMovie>(std::move(data));
}

QtMovie::QtMovie(std::unique_ptr<MovieData> data) : fData(std::move(data))
{
    fScale = fData->TimeScale() == 0 ? 600 : fData->TimeScale();
    fDuration = fData->Duration();
    for (const MovieTrackInfo& info : fData->Tracks()) {
        TrackState track;
        track.info = info;
        track.width = info.width << 16;
        track.height = info.height << 16;
        fTracks.push_back(track);
        if (info.kind == kTrackVideo && fFrameWidth == 0) {
            fFrameWidth = info.width;
            fFrameHeight = info.height;
        }
    }
    fBox = MovieBox{0, 0, fFrameWidth, fFrameHeight};
}

QtMovie::~QtMovie()
{
    *fAlive = false;
    for (QtCallBack* callBack : fCallBacks) {
        callBack->fMovie = nullptr;
        callBack->fArmed = false;
    }
}

void QtMovie::SetTime(uint32_t time)
{
    fTime = std::min(time, fDuration);
    fFraction = 0;
    fNeedsDraw = true;
}

void QtMovie::SetRate(int32_t rate)
{
    if (rate != 0 && fRate == 0) {
        fTicking = true;
        fLastTick = Milliseconds::Now();
    }
    if (rate == 0) {
        fTicking = false;
        fFraction = 0;
    }
    fRate = rate;
}

void QtMovie::Start() { SetRate(fPreferredRate); }

void QtMovie::GetSelection(uint32_t& start, uint32_t& duration) const
{
    start = fSelectionStart;
    duration = fSelectionDuration;
}

void QtMovie::SetSelection(uint32_t start, uint32_t duration)
{
    fSelectionStart = std::min(start, fDuration);
    fSelectionDuration = std::min(duration, fDuration - fSelectionStart);
}

void QtMovie::SetBox(const MovieBox& box)
{
    fBox = box;
    fNeedsDraw = true;
}

void QtMovie::RangeOf(uint32_t& start, uint32_t& end) const
{
    if (fSelectionDuration != 0) {
        start = fSelectionStart;
        end = fSelectionStart + fSelectionDuration;
    } else {
        start = 0;
        end = fDuration;
    }
}

int64_t QtMovie::NextInterestingTime(uint32_t time, bool forward, bool visual)
{
    const std::vector<uint32_t> times = fData->SampleTimes(visual);
    if (forward) {
        auto it = std::upper_bound(times.begin(), times.end(), time);
        return it == times.end() ? -1 : static_cast<int64_t>(*it);
    }
    auto it = std::lower_bound(times.begin(), times.end(), time);
    return it == times.begin() ? -1 : static_cast<int64_t>(*(it - 1));
}

void QtMovie::SetGWorld(MovieFrameSink* sink)
{
    fSink = sink;
    fNeedsDraw = true;
}

void QtMovie::SetDrawComplete(DrawCompleteProc proc, uintptr_t refcon)
{
    fDrawComplete = proc;
    fDrawRefcon = refcon;
}

void QtMovie::Task()
{
    const std::shared_ptr<bool> alive = fAlive;
    if (fRate != 0) {
        const Milliseconds now = Milliseconds::Now();
        if (!fTicking) {
            fTicking = true;
            fLastTick = now;
        }
        const Milliseconds elapsed = now - fLastTick;
        fLastTick = now;
        uint32_t start = 0;
        uint32_t end = 0;
        RangeOf(start, end);
        const double delta =
            static_cast<double>(elapsed.Value()) * fScale * (fRate / 65536.0) / 1000.0 + fFraction;
        // A time outside the range (set before the range was) starts from its edge.
        if (fTime < start) fTime = start;
        if (fTime > end) fTime = end;
        const uint32_t from = fTime;
        int64_t target = from;
        bool pinned = false;
        if (fRate > 0) {
            const double whole = std::floor(delta);
            fFraction = delta - whole;
            target = static_cast<int64_t>(from) + static_cast<int64_t>(whole);
            if (target >= end) {
                target = end;
                pinned = true;
            }
        } else {
            const double whole = std::ceil(delta);
            fFraction = delta - whole;
            target = static_cast<int64_t>(from) + static_cast<int64_t>(whole);
            if (target <= start) {
                target = start;
                pinned = true;
            }
        }
        fTime = static_cast<uint32_t>(target);
        if (fTime != from) fNeedsDraw = true;
        if (pinned) SetRate(0);
        Fire(from, fTime, pinned);
        if (!*alive) return;
    }
    if (fNeedsDraw && fActive) Draw();
}

void QtMovie::Fire(uint32_t from, uint32_t to, bool pinned)
{
    const bool forward = to > from;
    const bool backward = to < from;
    std::vector<QtCallBack*> due;
    for (QtCallBack* callBack : fCallBacks) {
        if (!callBack->fArmed) continue;
        const uint32_t t = callBack->fTime;
        const bool wantsForward = (callBack->fFlags & kTriggerForward) != 0;
        const bool wantsBackward = (callBack->fFlags & kTriggerBackward) != 0;
        bool hit = false;
        if (forward && wantsForward && t > from && t <= to) hit = true;
        if (backward && wantsBackward && t < from && t >= to) hit = true;
        // Coming to rest on a range end counts as reaching it, also when the
        // movie started there: a call-back at the end must not be missed.
        if (pinned && t == to && !forward && !backward) hit = true;
        if (hit) due.push_back(callBack);
    }
    std::stable_sort(due.begin(), due.end(), [backward](const QtCallBack* a, const QtCallBack* b) {
        return backward ? a->fTime > b->fTime : a->fTime < b->fTime;
    });
    const std::shared_ptr<bool> alive = fAlive;
    for (QtCallBack* callBack : due) {
        if (std::find(fCallBacks.begin(), fCallBacks.end(), callBack) == fCallBacks.end()) continue;
        if (!callBack->fArmed) continue;
        callBack->fArmed = false;
        callBack->fProc(callBack, callBack->fRefcon);
        if (!*alive) return;
    }
}

void QtMovie::Draw()
{
    fNeedsDraw = false;
    if (fFrameWidth <= 0 || fFrameHeight <= 0) return;
    if (!fData->FrameAt(fTime, fFrame)) return;
    if (fFrame.size() < static_cast<size_t>(fFrameWidth) * static_cast<size_t>(fFrameHeight)) return;
    if (fSink == nullptr) return;
    fSink->ShowFrame(fFrame, fFrameWidth, fFrameHeight, fBox.left, fBox.top, fBox.right, fBox.bottom);
    if (fDrawComplete != nullptr) fDrawComplete(this, fDrawRefcon);
}

QtCallBack* QtMovie::NewCallBack()
{
    auto* callBack = new QtCallBack;
    callBack->fMovie = this;
    fCallBacks.push_back(callBack);
    return callBack;
}

bool QtMovie::CallMeWhen(QtCallBack* callBack, QtCallBackProc proc, uintptr_t refcon, int32_t flags,
                         uint32_t time, uint32_t scale)
{
    if (callBack == nullptr || callBack->fMovie == nullptr || proc == nullptr || scale == 0) return false;
    QtMovie* movie = callBack->fMovie;
    callBack->fProc = proc;
    callBack->fRefcon = refcon;
    callBack->fFlags = flags;
    callBack->fTime = scale == movie->fScale
                          ? time
                          : static_cast<uint32_t>(std::llround(static_cast<double>(time) * movie->fScale / scale));
    callBack->fArmed = true;
    return true;
}

void QtMovie::CancelCallBack(QtCallBack* callBack)
{
    if (callBack != nullptr) callBack->fArmed = false;
}

void QtMovie::DisposeCallBack(QtCallBack* callBack)
{
    if (callBack == nullptr) return;
    if (QtMovie* movie = callBack->fMovie) {
        auto& list = movie->fCallBacks;
        list.erase(std::remove(list.begin(), list.end(), callBack), list.end());
    }
    delete callBack;
}

int32_t QtMovie::TrackKind(int32_t index) const { return HasTrack(index) ? fTracks[index].info.kind : kTrackOther; }
bool QtMovie::TrackEnabled(int32_t index) const { return HasTrack(index) && fTracks[index].enabled; }
void QtMovie::SetTrackEnabled(int32_t index, bool enabled)
{
    if (!HasTrack(index)) return;
    fTracks[index].enabled = enabled;
    fNeedsDraw = true;
}
int16_t QtMovie::TrackVolume(int32_t index) const { return HasTrack(index) ? fTracks[index].volume : 0; }
void QtMovie::SetTrackVolume(int32_t index, int16_t volume)
{
    if (HasTrack(index)) fTracks[index].volume = volume;
}
uint32_t QtMovie::TrackOffset(int32_t index) const { return HasTrack(index) ? fTracks[index].info.offset : 0; }
void QtMovie::SetTrackOffset(int32_t index, uint32_t offset)
{
    if (HasTrack(index)) fTracks[index].info.offset = offset;
}
uint32_t QtMovie::TrackDuration(int32_t index) const { return HasTrack(index) ? fTracks[index].info.duration : 0; }
int16_t QtMovie::TrackLayer(int32_t index) const { return HasTrack(index) ? fTracks[index].layer : 0; }
void QtMovie::SetTrackLayer(int32_t index, int16_t layer)
{
    if (HasTrack(index)) fTracks[index].layer = layer;
}
void QtMovie::TrackDimensions(int32_t index, int32_t& width, int32_t& height) const
{
    width = HasTrack(index) ? fTracks[index].width : 0;
    height = HasTrack(index) ? fTracks[index].height : 0;
}
void QtMovie::SetTrackDimensions(int32_t index, int32_t width, int32_t height)
{
    if (!HasTrack(index)) return;
    fTracks[index].width = width;
    fTracks[index].height = height;
}
uint16_t QtMovie::TrackQuality(int32_t index) const { return HasTrack(index) ? fTracks[index].quality : 0; }
void QtMovie::SetTrackQuality(int32_t index, uint16_t quality)
{
    if (HasTrack(index)) fTracks[index].quality = quality;
}
uint32_t QtMovie::TrackPlayHints(int32_t index) const { return HasTrack(index) ? fTracks[index].hints : 0; }
void QtMovie::SetTrackPlayHints(int32_t index, uint32_t flags, uint32_t mask)
{
    if (HasTrack(index)) fTracks[index].hints = (fTracks[index].hints & ~mask) | (flags & mask);
}
int16_t QtMovie::TrackDepth(int32_t index) const { return HasTrack(index) ? fTracks[index].info.depth : 0; }
int16_t QtMovie::SoundBalance(int32_t index) const { return HasTrack(index) ? fTracks[index].balance : 0; }
void QtMovie::SetSoundBalance(int32_t index, int16_t balance)
{
    if (HasTrack(index)) fTracks[index].balance = balance;
}
std::string QtMovie::TrackText(int32_t index, uint32_t time)
{
    if (!HasTrack(index) || fTracks[index].info.kind != kTrackText) return {};
    return fData->TextAt(index, time);
}

int32_t QtMovie::LoadIntoRam(int32_t index, uint32_t start, uint32_t duration, int32_t flags)
{
    if (index != -1 && !HasTrack(index)) return -1;
    fLoads.push_back(LoadCall{index, start, duration, flags});
    return 0;
}

uint32_t QtMovie::DataSize(uint32_t start, uint32_t duration) const
{
    (void)start;
    // Uncompressed frames at the rate the scale gives, a generous bound that
    // is all callers use it for.
    const uint64_t perSecond = static_cast<uint64_t>(fFrameWidth) * fFrameHeight * 4 * 15;
    const uint64_t bytes = perSecond * duration / (fScale == 0 ? 1 : fScale);
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
}
