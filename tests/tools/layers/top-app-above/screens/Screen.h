/*
 * Screen holds a Media by value, so it needs the complete type.
 */
#pragma once

#include "media/Media.h"

struct Screen {
    Media media;
};
