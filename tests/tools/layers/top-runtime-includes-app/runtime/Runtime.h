/*
 * Runtime includes app/App.h for a pointer, and App.h includes this header.
 */
#pragma once

#include "app/App.h"
#include "screens/Screen.h"

struct Runtime {
    App* app;
};
