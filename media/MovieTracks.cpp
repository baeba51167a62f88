// The single tracks of a movie element: their state, volume fades and the
// text tracks that carry captions.
// (1) A track's kind is looked up anew on every call; the per-kind operations
//     walk every track from index 0.
// (2) A fade-out leaves its track enabled until the fade ends; a fade-in
//     enables it at once.

#include <cmath>

#include "core/SoundBalance.h"
#include "media/MovieElement.h"

// Reads and changes the tracks of fMovie by index, converting between the movie's raw numbers and
// SoundVolume, ScaledTime, Rect and SoundBalance. The loops run up to TrackCount, which is 0
// without a movie, so their bodies use fMovie without testing it again. Timed fades live in
// fFades: FadeTrack adds one and sets its first volume, and ServiceFades must then be called
// repeatedly to move the volume on and to disable a track that has faded out. Text tracks are
// shown through the same FadeTrack, but without a timed fade.
int32_t MovieElement::TrackCount() { return fMovie != nullptr ? fMovie->TrackCount() : 0; }

int32_t MovieElement::TrackKind(int32_t index)
{
    return fMovie != nullptr && fMovie->HasTrack(index) ? fMovie->TrackKind(index) : 0;
}

bool MovieElement::TrackEnabled(int32_t index) { return fMovie != nullptr && fMovie->TrackEnabled(index); }

SoundVolume MovieElement::TrackVolume(int32_t index)
{
    if (fMovie == nullptr || !fMovie->HasTrack(index)) return SoundVolume();
    return SoundVolume::FromQuickTimeVolume(fMovie->TrackVolume(index));
}

bool MovieElement::SetTrackVolume(int32_t index, const SoundVolume& volume)
{
    if (fMovie == nullptr || !fMovie->HasTrack(index)) return false;
    fMovie->SetTrackVolume(index, volume.ToQuickTimeVolume());
    // True says that the track was found; what the movie did with the value is not reported.
    return true;
}

ScaledTime MovieElement::TrackOffset(int32_t index)
{
    // With no movie to supply a time scale, the zero offset is counted in thousandths.
    if (fMovie == nullptr || !fMovie->HasTrack(index)) return ScaledTime(1000, 0);
    return ScaledTime(fMovie->TimeScale(), fMovie->TrackOffset(index));
}

bool MovieElement::SetTrackOffset(int32_t index, const ScaledTime& offset)
{
    if (!InRange(offset) || !fMovie->HasTrack(index)) return false;
    fMovie->SetTrackOffset(index, offset.Count());
    return true;
}

ScaledTime MovieElement::TrackDuration(int32_t index)
{
    return ScaledTime(static_cast<uint32_t>(TimeScale()),
                      fMovie != nullptr && fMovie->HasTrack(index) ? fMovie->TrackDuration(index) : 0);
}

int32_t MovieElement::TrackLayer(int32_t index)
{
    if (fMovie == nullptr || !fMovie->HasTrack(index)) return 0;
    // The shift makes the signed 16-bit layer start near 0: layer -32767 answers 0, layer 0
    // answers 32767 and layer 32767 answers 65534. A missing track also answers 0.
    return fMovie->TrackLayer(index) + 32767;
}

bool MovieElement::SetTrackLayer(int32_t index, int32_t layer)
{
    if (fMovie == nullptr || !fMovie->HasTrack(index)) return false;
    // Undoes the shift of TrackLayer, so 32767 is stored as layer 0. Values from -1 to 65534 fit
    // the 16 bits.
    fMovie->SetTrackLayer(index, static_cast<int16_t>(layer - 32767));
    return true;
}

Rect MovieElement::TrackBounds(int32_t index)
{
    if (fMovie == nullptr || !fMovie->HasTrack(index)) return Rect();
    int32_t width = 0;
    int32_t height = 0;
    fMovie->TrackDimensions(index, width, height);
    // Fixed point to whole pixels, the fraction dropped toward zero.
    return Rect(0, 0, width / 65536, height / 65536);
}

bool MovieElement::SetTrackBounds(int32_t index, const Rect& bounds)
{
    if (fMovie == nullptr || !fMovie->HasTrack(index)) return false;
    // Whole pixels become 16.16 fixed point, so a width of 320 is passed as 20971520. The size of
    // bounds is used, its position is not.
    fMovie->SetTrackDimensions(index, static_cast<int32_t>(static_cast<uint32_t>(bounds.right - bounds.left) << 16),
                               static_cast<int32_t>(static_cast<uint32_t>(bounds.bottom - bounds.top) << 16));
    return true;
}

uint16_t MovieElement::TrackQuality(int32_t index)
{
    return fMovie != nullptr && fMovie->HasTrack(index) ? fMovie->TrackQuality(index) : 0;
}

bool MovieElement::SetTrackQuality(int32_t index, uint16_t bits)
{
    if (fMovie == nullptr || !fMovie->HasTrack(index)) return false;
    fMovie->SetTrackQuality(index, bits);
    return true;
}

void MovieElement::SetTextHighQuality(bool on)
{
    for (int32_t i = 0; i < TrackCount(); ++i) {
        if (fMovie->TrackKind(i) == kTrackText) fMovie->SetTrackQuality(i, on ? kQualityBest : kQualityNormal);
    }
}

void MovieElement::SetVideoHighQuality(bool on)
{
    if (fMovie != nullptr) SetVideoHints(on ? kHintHighQuality : 0, kHintHighQuality);
}

bool MovieElement::SetTrackPlayHints(int32_t index, uint32_t bits)
{
    if (fMovie == nullptr || !fMovie->HasTrack(index)) return false;
    // The bits go in as both value and mask, which turns them on; ClearTrackPlayHints passes 0
    // under the same mask to turn them off.
    fMovie->SetTrackPlayHints(index, bits, bits);
    return true;
}

bool MovieElement::ClearTrackPlayHints(int32_t index, uint32_t bits)
{
    if (fMovie == nullptr || !fMovie->HasTrack(index)) return false;
    fMovie->SetTrackPlayHints(index, 0, bits);
    return true;
}

uint32_t MovieElement::TrackPlayHints(int32_t index)
{
    return fMovie != nullptr && fMovie->HasTrack(index) ? fMovie->TrackPlayHints(index) : 0;
}

SoundBalance MovieElement::GetSoundBalance()
{
    // The first sound track speaks for the whole movie. SetSoundBalance stops at that same track,
    // so the two agree; without a sound track one answers a default balance and the other false.
    for (int32_t i = 0; i < TrackCount(); ++i) {
        if (fMovie->TrackKind(i) == kTrackSound) return SoundBalance::FromQuickTimeBalance(fMovie->SoundBalance(i));
    }
    return SoundBalance();
}

bool MovieElement::SetSoundBalance(const SoundBalance& balance)
{
    for (int32_t i = 0; i < TrackCount(); ++i) {
        if (fMovie->TrackKind(i) == kTrackSound) {
            fMovie->SetSoundBalance(i, static_cast<int16_t>(balance.ToQuickTimeBalance()));
            return true;
        }
    }
    return false;
}

int32_t MovieElement::FirstVideoTrack()
{
    for (int32_t i = 0; i < TrackCount(); ++i) {
        if (fMovie->TrackKind(i) == kTrackVideo) return i;
    }
    // Index 0 is a real track, so callers must compare with -1 and not with 0.
    return -1;
}

void MovieElement::ShowTextTracks(bool on)
{
    for (int32_t i = 0; i < TrackCount(); ++i) {
        // With fade false the length is merely range-tested, and the track is switched at once.
        if (fMovie->TrackKind(i) == kTrackText) FadeTrack(i, on, false, ScaledTime(fMovie->TimeScale(), 0));
    }
}

bool MovieElement::FadeTrack(int32_t index, bool fadeIn, bool fade, const ScaledTime& length)
{
    if (!InRange(length) || !fMovie->HasTrack(index)) return false;
    if (fade) {
        // A track keeps at most one fade; with two, ServiceFades would set its volume twice in a
        // pass and the older one could end the newer one's work.
        std::erase_if(fFades, [index](const TrackFade& f) { return f.track == index; });
        TrackFade added;
        added.track = index;
        added.length = length.ToMilliseconds();
        added.started = Milliseconds::Now();
        added.fadeOut = !fadeIn;
        fFades.push_back(added);
        // The starting volume is set before the track is enabled below, so a fade-in does not
        // begin at the volume left from earlier.
        SetTrackVolume(index, SoundVolume(added.VolumeAt(added.started)));
    }
    // A timed fade-out is the one case skipped here; ServiceFades disables that track when the
    // fade is finished.
    if (fadeIn || !fade) fMovie->SetTrackEnabled(index, fadeIn);
    return true;
}

void MovieElement::ServiceFades()
{
    if (fMovie == nullptr) return;
    // One reading of the clock serves the whole pass, so fades running side by side are measured
    // at the same moment.
    const Milliseconds now = Milliseconds::Now();
    std::erase_if(fFades, [this, &now](const TrackFade& f) {
        // The volume is set before the finish test, so the pass that removes a fade still applies
        // its last value.
        SetTrackVolume(f.track, SoundVolume(f.VolumeAt(now)));
        if (!f.IsFinished(now)) return false;
        if (f.fadeOut) fMovie->SetTrackEnabled(f.track, false);
        return true;
    });
}

bool MovieElement::LoadTextTracks() { return LoadTextTracksWith(1); }

bool MovieElement::UnloadTextTracks() { return LoadTextTracksWith(2); }

bool MovieElement::LoadTextTracksWith(int32_t mode)
{
    bool all = true;
    for (int32_t i = 0; i < TrackCount(); ++i) {
        if (fMovie->TrackKind(i) != kTrackText) continue;
        const ScaledTime start = TrackOffset(i);
        // LoadRange stands to the left of the && so that it runs for the remaining text tracks
        // even after one has failed. A track with offset 600 and duration 1200 is handled from 600
        // to 1800. Without text tracks the answer is true.
        all = LoadRange(start, start + TrackDuration(i), mode, i) && all;
    }
    return all;
}

std::string MovieElement::Caption()
{
    std::string caption;
    for (int32_t i = 0; i < TrackCount(); ++i) {
        if (fMovie->TrackKind(i) != kTrackText || !fMovie->TrackEnabled(i)) continue;
        const std::string text = fMovie->TrackText(i, fMovie->Time());
        if (text.empty()) continue;
        // The line break is added just between two non-empty texts: tracks giving "A", nothing and
        // "B" make two lines, with no blank one between them.
        if (!caption.empty()) caption += '\n';
        caption += text;
    }
    return caption;
}
