#pragma once

namespace kestro::host {

// What the program's movie and sound playback stands on. Starting it makes the
// decoders ready; a start that fails leaves nothing to stop.
enum class MediaStart {
    Started,
    Unavailable,  // the media libraries cannot be used at all
    Incomplete,   // they load, but lack something playback needs
};

class MediaService {
public:
    virtual ~MediaService() = default;
    virtual MediaStart Start() = 0;
    virtual void Stop() = 0;
};

}  // namespace kestro::host
