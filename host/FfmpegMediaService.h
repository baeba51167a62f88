#pragma once

#include "host/MediaService.h"

namespace kestro::host {

// Media playback through FFmpeg. Starting checks that the libraries the
// program was built against are the ones loaded, and that they can read the
// containers and codecs the game's media come in.
class FfmpegMediaService : public MediaService {
public:
    MediaStart Start() override;
    void Stop() override {}
};

}  // namespace kestro::host
