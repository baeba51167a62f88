/*
 * Runtime holds a Media by value, so it needs the complete type.
 */
#pragma once

#include "media/Media.h"

struct Runtime {
    Media media;
};
