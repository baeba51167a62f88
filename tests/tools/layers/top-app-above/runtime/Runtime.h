/*
 * Runtime holds only a pointer to Screen but includes its whole header.
 */
#pragma once

#include "screens/Screen.h"

struct Runtime {
    Screen* screen;
};
