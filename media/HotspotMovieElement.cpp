/*
 * Opens a movie, loads the hotspots beside it and turns movie time into begin and end calls to the
 * owner. The three open forms share OpenWithHotspots, which forgets the old hotspots, opens the
 * movie through the base class and lets LoadHotspots fill the list, make an entry for each node
 * and schedule the call-backs. A call-back that fires brings back its entry's address, and the
 * entry leads to the element whose virtual HotspotBegins or HotspotEnds is called.
 */
#include "media/HotspotMovieElement.h"

#include <cstddef>
#include <vector>

const HotspotRecord* HotspotEntry::Record() const {
    return element != nullptr && node != 0 ? element->Hotspots()->ValueAtPosition(node) : nullptr;
}

// The list goes before the entries that point into it, then the movie with its
// call-backs; nothing runs the movie in between.
HotspotMovieElement::~HotspotMovieElement() {
    fHotspots.RemoveAll();
    fEntries.clear();
}

template <typename OpenMovie>
bool HotspotMovieElement::OpenWithHotspots(const String& path, OpenMovie openMovie) {
    // Comes before openMovie, while an earlier movie is still open and its call-backs can be
    // cancelled.
    ForgetHotspots();
    // A movie that fails to open leaves no hotspots, as the earlier ones are already gone.
    if (!openMovie()) return false;
    LoadHotspots(path);
    return true;
}

bool HotspotMovieElement::Open(const String& path) {
    return OpenWithHotspots(path, [&] { return MovieElement::Open(path); });
}

bool HotspotMovieElement::OpenInWindow(const String& path, Window* window) {
    return OpenWithHotspots(path, [&] { return MovieElement::OpenInWindow(path, window); });
}

bool HotspotMovieElement::OpenOnElement(const String& path, DisplayElement* element) {
    return OpenWithHotspots(path, [&] { return MovieElement::OpenOnElement(path, element); });
}

void HotspotMovieElement::ForgetHotspots() {
    // See (1): the call-backs go before the entries they carry.
    if (IsOpen()) CancelAllScheduled();
    fHotspots.RemoveAll();
    fEntries.clear();
}

bool HotspotMovieElement::LoadHotspots(const String& moviePath) {
    ForgetHotspots();
    FileAccess file;
    if (!file.Open(HotspotFile::PathForMovie(Path(moviePath)), FileAccess::kRead)) return false;
    if (!HotspotFile::ReadHotspotFile(file, fHotspots)) return false;
    fEntries.resize(fHotspots.Count());
    size_t i = 0;
    for (Position p = fHotspots.FirstPosition(); p != fHotspots.EndPosition(); p = fHotspots.NextPosition(p)) {
        fEntries[i++] = HotspotEntry{this, p};
    }
    ScheduleHotspots();
    return true;
}

void HotspotMovieElement::ScheduleHotspots() {
    const uint32_t scale = uint32_t(TimeScale());
    ScaledTime rangeStart = ScaledTime::FromMilliseconds(Milliseconds(0), scale);
    ScaledTime rangeEnd = Duration();
    // GetSelection replaces both ends of the range, which until then spans 0 to the movie's
    // duration.
    if (HasSelection()) GetSelection(rangeStart, rangeEnd);
    for (HotspotEntry& entry : fEntries) {
        const HotspotRecord* record = entry.Record();
        if (record == nullptr) continue;
        ScaledTime start = ScaledTime::FromMilliseconds(record->Start(), scale);
        ScaledTime end = ScaledTime::FromMilliseconds(record->End(), scale);
        // With a selection of 2000 to 5000 ms, a hotspot alive from 1000 to 8000 begins at 2000
        // and ends at 5000.
        if (rangeEnd < end) end = rangeEnd;
        if (start < rangeStart) start = rangeStart;
        // A call-back that cannot be made leaves that time unnoticed.
        ScheduleAt(start, &BeginsFired, &entry);
        ScheduleAt(end, &EndsFired, &entry);
    }
}

void HotspotMovieElement::RescheduleHotspots() {
    if (!IsOpen()) return;
    // Without this the old call-backs would still fire beside the new ones. The entries themselves
    // stay, so their addresses remain good.
    CancelAllScheduled();
    ScheduleHotspots();
}

void HotspotMovieElement::ClearCallbacks() {
    fBeginContext = 0;
    fEndContext = 0;
    fOnBegin = nullptr;
    fOnEnd = nullptr;
}

void HotspotMovieElement::HotspotBegins(HotspotEntry* entry) {
    // The context word is not passed along; the owner can read it through the entry's element.
    if (fOnBegin != nullptr) fOnBegin(entry);
}

void HotspotMovieElement::HotspotEnds(HotspotEntry* entry) {
    if (fOnEnd != nullptr) fOnEnd(entry);
}

void HotspotMovieElement::BeginsFired(void* entry) {
    // The pointer is the entry address that ScheduleHotspots gave to ScheduleAt.
    auto* hotspot = static_cast<HotspotEntry*>(entry);
    hotspot->element->HotspotBegins(hotspot);
}

void HotspotMovieElement::EndsFired(void* entry) {
    auto* hotspot = static_cast<HotspotEntry*>(entry);
    hotspot->element->HotspotEnds(hotspot);
}
