// The hotspot change list: notices of action-scene movies become hotspot
// buttons, and buttons go again with their hotspots.
#include "app/HotspotChanges.h"

#include <algorithm>

#include "app/Application.h"
#include "app/HotspotArea.h"
#include "runtime/RuntimeObject.h"

namespace {

void NoteHotspotChange(HotspotEntry* entry, bool entered) {
    Application* const application = TheApplication();
    if (entry != nullptr && application != nullptr) application->AddHotspotChange(*entry, entered);
}

}  // namespace

void HotspotEntered(HotspotEntry* entry) { NoteHotspotChange(entry, true); }

void HotspotLeft(HotspotEntry* entry) { NoteHotspotChange(entry, false); }

void Application::AddHotspotChange(const HotspotEntry& hotspot, bool entered) {
    fHotspotChanges.push_back(HotspotChange{hotspot, entered});
}

void Application::ReserveHotspotChanges(int32_t count) {
    fHotspotChanges.clear();
    // Each hotspot comes and goes once in a pass through its movie.
    fHotspotChanges.reserve(2 * static_cast<size_t>(std::max(count, 1)));
}

void Application::RemoveHotspotChanges(const HotspotMovieElement* element) {
    if (element == nullptr) {
        fHotspotChanges.clear();
        return;
    }
    std::erase_if(fHotspotChanges, [element](const HotspotChange& change) { return change.fHotspot.element == element; });
}

char Application::ActionSceneDifficulty() const {
    return fPreferences != nullptr ? fPreferences->ActionSceneDifficulty() : 'N';
}

RuntimeObject* Application::HotspotButtonFor(const HotspotRecord& record) {
    if (fRuntimeObjects == nullptr || !fHotspotButtons.fRecordOf) return nullptr;
    for (RuntimeObject* const button : fRuntimeObjects->Snapshot(kHotspotButtonKind)) {
        const HotspotRecord* const made = fHotspotButtons.fRecordOf(*button);
        if (made != nullptr && made->Id() == record.Id() && made->Start() == record.Start() &&
            made->End() == record.End()) {
            return button;
        }
    }
    return nullptr;
}

void Application::ProcessHotspotChanges() {
    size_t index = 0;
    while (index < fHotspotChanges.size()) {
        const HotspotChange change = fHotspotChanges[index];
        const HotspotRecord* const stored = change.fHotspot.Record();
        // A notice whose hotspot is gone from its element can never be served.
        if (stored == nullptr) {
            fHotspotChanges.erase(fHotspotChanges.begin() + static_cast<std::ptrdiff_t>(index));
            continue;
        }
        HotspotRecord record = *stored;
        RuntimeObject* button = nullptr;
        if (change.fEntered) {
            record.SetRect(HotspotArea(record.ToRect(), ActionSceneDifficulty()));
            if (fHotspotButtons.fMake) button = fHotspotButtons.fMake(record);
        } else {
            button = HotspotButtonFor(record);
            if (button == nullptr) {
                ++index;
                continue;
            }
        }
        // The notice goes before the input turn, which may change the list
        // (a view that goes removes its movie's notices).
        fHotspotChanges.erase(fHotspotChanges.begin() + static_cast<std::ptrdiff_t>(index));
        if (button == nullptr) continue;
        if (change.fEntered) {
            fEventQueue.PostAttach(button);
        } else {
            fEventQueue.PostDetach(button);
        }
        ProcessEventQueue();
    }
}
