#pragma once

// A movie with a hotspot file beside it: clickable rectangles, each alive during
// one stretch of the movie's time. Opening the movie reads the hotspots and
// schedules two movie-time call-backs per hotspot; while the movie plays they
// call the owner's begins and ends call-backs with the hotspot's entry. Posting
// those as events for the click handling is the owner's business.
// (1) fEntries[i] holds this element and the fHotspots node of record i; the
//     scheduled call-backs carry entry addresses, so fEntries is resized only
//     after every call-back of the movie has been cancelled.
// (2) Each open starts from no hotspots: the list of an earlier movie is never
//     appended to, and none of its call-backs survives.
// (3) A missing or foreign hotspot file leaves the movie a plain movie.

#include <cstdint>
#include <vector>

#include "media/HotspotFile.h"
#include "media/MovieElement.h"

class HotspotMovieElement;

// What a hotspot's call-backs carry: the element and the list node that holds
// the hotspot.
struct HotspotEntry {
    HotspotMovieElement* element = nullptr;
    Position node = 0;

    // Null for an entry that holds no node.
    const HotspotRecord* Record() const;
};

class HotspotMovieElement : public MovieElement {
public:
    using HotspotCallback = void (*)(HotspotEntry* entry);

    HotspotMovieElement() = default;
    ~HotspotMovieElement() override;

    // The movie element's forms, then LoadHotspots; false only when the movie
    // cannot be opened.
    bool Open(const String& path) override;
    bool OpenInWindow(const String& path, Window* window);
    bool OpenOnElement(const String& path, DisplayElement* element);

    // Reads the ".HOT" file beside the movie and schedules its hotspots; true
    // when a hotspot file was found and read. Hotspots loaded before are
    // forgotten first, with the movie's scheduled call-backs.
    bool LoadHotspots(const String& moviePath);
    // Two call-backs per hotspot, each clamped into the played range: the
    // selection when there is one, else the whole movie.
    void ScheduleHotspots();
    // For a new played range.
    void RescheduleHotspots();

    HotspotList* Hotspots() { return &fHotspots; }
    const std::vector<HotspotEntry>& Entries() const { return fEntries; }

    void SetBeginContext(uintptr_t context) { fBeginContext = context; }
    void SetEndContext(uintptr_t context) { fEndContext = context; }
    uintptr_t BeginContext() const { return fBeginContext; }
    uintptr_t EndContext() const { return fEndContext; }
    void SetOnBegin(HotspotCallback callback) { fOnBegin = callback; }
    void SetOnEnd(HotspotCallback callback) { fOnEnd = callback; }
    void ClearOnBegin() { fOnBegin = nullptr; }
    void ClearOnEnd() { fOnEnd = nullptr; }
    void ClearCallbacks();

    virtual void HotspotBegins(HotspotEntry* entry);
    virtual void HotspotEnds(HotspotEntry* entry);

private:
    // Forgets the hotspots, opens the movie by the given form and, when that
    // succeeds, loads the hotspots beside it.
    template <typename OpenMovie>
    bool OpenWithHotspots(const String& path, OpenMovie openMovie);
    void ForgetHotspots();
    static void BeginsFired(void* entry);
    static void EndsFired(void* entry);

    std::vector<HotspotEntry> fEntries;
    HotspotList fHotspots;
    uintptr_t fBeginContext = 0;
    uintptr_t fEndContext = 0;
    HotspotCallback fOnBegin = nullptr;
    HotspotCallback fOnEnd = nullptr;
};
