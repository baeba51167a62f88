/*
 * Starts the media service, stops it and starts it again, expecting Started both times, so Stop
 * must allow a restart.
 */
#include "host/FfmpegMediaService.h"

#include <gtest/gtest.h>

namespace KESTRO_UNITY_ID {

using namespace kestro::host;

TEST(FfmpegMediaServiceTest, StartsWithTheLibrariesItWasBuiltAgainstAndStartsAgainAfterStop) {
    FfmpegMediaService media;
    EXPECT_EQ(media.Start(), MediaStart::Started);
    media.Stop();
    EXPECT_EQ(media.Start(), MediaStart::Started);
    media.Stop();
}

}  // namespace
