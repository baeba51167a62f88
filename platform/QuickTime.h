#pragma once

// The binding of the media library behind movies, pictures and sound. No
// library file is loaded: binding starts the media service the program was
// given, and unbinding stops it.
// (1) Binding is counted: only the first bind starts the service and only the
//     unbind that brings the count back to zero stops it.
// (2) A failed bind leaves the count as it was, so nothing is stopped for it.
// (3) The movie family starts only while the library is bound.
// (4) The display it is told to draw on is only borrowed: whoever owns the
//     display hold and its primary surface takes them back before they go.

#include <cstdint>

namespace kestro::host {
class MediaService;
}
class DisplayHold;
class PrimarySurface;

// Answers of the binding calls; 0 is success.
constexpr int32_t kQuickTimeLoadFailed = 63443;    // the library cannot be loaded
constexpr int32_t kQuickTimeEntryMissing = 63442;  // it lacks an entry point the program needs

// The selectors of the movie family's start and end calls.
constexpr uint32_t kEnterMoviesSelector = 0x00020001;
constexpr uint32_t kExitMoviesSelector = 0x00020002;

// The service that binding starts; null (the default) makes every bind fail
// with kQuickTimeLoadFailed. Returns the previous one.
kestro::host::MediaService* UseMediaService(kestro::host::MediaService* service);

// Binds the library (counted); 0, kQuickTimeLoadFailed or kQuickTimeEntryMissing.
int32_t InitializeQuickTime();
// Undoes one successful bind; the last one stops the media service.
void TerminateQuickTime();
int32_t QuickTimeBindCount();

// The movie family's start and end calls: one selector each, through the
// dispatcher. Start answers 0 while the library is bound, else
// kQuickTimeLoadFailed.
int32_t CallQuickTime(uint32_t selector);
int32_t EnterMovies();
void ExitMovies();

// The process-wide mark that the program's QuickTime start succeeded; the
// application base ends QuickTime at its destruction while the mark is set.
bool IsQuickTimeInitialised();
void SetQuickTimeInitialised(bool initialised);

// The program's start: binds and starts the movie family once; later calls
// answer 0 at once. The mark is set only when both succeeded.
int32_t StartQuickTime();
// Ends what StartQuickTime began, when it began something.
void StopQuickTime();

// The display taken for full-screen play and its primary surface, which movies
// draw on while they are set; null for none. Told whether or not the library
// is bound, so a later bind finds them; both answer 0.
int32_t QuickTimeUseDirectDraw(DisplayHold* display);
int32_t QuickTimeUsePrimarySurface(PrimarySurface* surface);
DisplayHold* QuickTimeDirectDraw();
PrimarySurface* QuickTimePrimarySurface();
