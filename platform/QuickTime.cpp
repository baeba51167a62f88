/*
 * Keeps the process-wide state of the media library: the service, the bind count, the started mark
 * and the borrowed display. StartQuickTime binds, enters the movie family and sets the mark;
 * StopQuickTime undoes these in reverse. The state is in plain globals without a lock.
 */
#include "platform/QuickTime.h"

#include <utility>

#include "host/MediaService.h"

namespace {

kestro::host::MediaService* gService = nullptr;
int32_t gBindCount = 0;
bool gInitialised = false;
DisplayHold* gDirectDraw = nullptr;
PrimarySurface* gPrimarySurface = nullptr;

}  // namespace

kestro::host::MediaService* UseMediaService(kestro::host::MediaService* service) {
    return std::exchange(gService, service);
}

int32_t InitializeQuickTime() {
    // While bound, only the count moves; the service is not asked again.
    if (gBindCount > 0) {
        ++gBindCount;
        return 0;
    }
    if (gService == nullptr) return kQuickTimeLoadFailed;
    switch (gService->Start()) {
        case kestro::host::MediaStart::Started:
            // The count leaves zero only here, so a failed start needs no matching
            // TerminateQuickTime.
            gBindCount = 1;
            return 0;
        case kestro::host::MediaStart::Unavailable:
            return kQuickTimeLoadFailed;
        case kestro::host::MediaStart::Incomplete:
            return kQuickTimeEntryMissing;
    }
    return kQuickTimeLoadFailed;
}

void TerminateQuickTime() {
    if (gBindCount == 0) return;
    if (--gBindCount > 0) return;
    // Stop goes to the service installed at this moment, so the one that was started has to stay
    // installed until the last unbind.
    if (gService != nullptr) gService->Stop();
}

int32_t QuickTimeBindCount() { return gBindCount; }

int32_t CallQuickTime(uint32_t selector) {
    if (gBindCount == 0) return kQuickTimeLoadFailed;
    // The movie family keeps no state of its own here: playback state lives
    // with each movie, and the media service is ready while bound.
    (void)selector;
    return 0;
}

int32_t EnterMovies() { return CallQuickTime(kEnterMoviesSelector); }
void ExitMovies() { CallQuickTime(kExitMoviesSelector); }

bool IsQuickTimeInitialised() { return gInitialised; }
void SetQuickTimeInitialised(bool initialised) { gInitialised = initialised; }

int32_t StartQuickTime() {
    if (gInitialised) return 0;
    int32_t answer = InitializeQuickTime();
    if (answer != 0) return answer;
    answer = EnterMovies();
    if (answer != 0) {
        // The bind above succeeded, so it is given back before the failure is reported.
        TerminateQuickTime();
        return answer;
    }
    gInitialised = true;
    return 0;
}

void StopQuickTime() {
    if (!gInitialised) return;
    ExitMovies();
    TerminateQuickTime();
    gInitialised = false;
}

int32_t QuickTimeUseDirectDraw(DisplayHold* display) {
    gDirectDraw = display;
    return 0;
}

int32_t QuickTimeUsePrimarySurface(PrimarySurface* surface) {
    gPrimarySurface = surface;
    return 0;
}

DisplayHold* QuickTimeDirectDraw() { return gDirectDraw; }
PrimarySurface* QuickTimePrimarySurface() { return gPrimarySurface; }
