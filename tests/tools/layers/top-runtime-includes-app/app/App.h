/*
 * App holds Runtime and Screen by value, so it needs both complete.
 */
#pragma once

#include "runtime/Runtime.h"
#include "screens/Screen.h"

struct App {
    Runtime runtime;
    Screen screen;
};
