/*
 * App holds a Screen by value, so it needs the complete type.
 */
#pragma once

#include "media/Media.h"
#include "screens/Screen.h"

struct App {
    Screen screen;
};
