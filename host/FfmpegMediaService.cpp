#include "host/FfmpegMediaService.h"

#include <initializer_list>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace kestro::host {

MediaStart FfmpegMediaService::Start() {
    // A major version other than the headers' means another ABI: nothing in
    // it can be called safely.
    if (AV_VERSION_MAJOR(avformat_version()) != LIBAVFORMAT_VERSION_MAJOR ||
        AV_VERSION_MAJOR(avcodec_version()) != LIBAVCODEC_VERSION_MAJOR) {
        return MediaStart::Unavailable;
    }
    // Movies come as QuickTime files; their sound is also played from WAVE and AIFF.
    for (const char* format : {"mov", "wav", "aiff"}) {
        if (av_find_input_format(format) == nullptr) return MediaStart::Incomplete;
    }
    return MediaStart::Started;
}

}  // namespace kestro::host
