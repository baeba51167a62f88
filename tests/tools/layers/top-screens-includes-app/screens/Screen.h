/*
 * Screen includes app/App.h for its pointer member, and runtime/Runtime.h besides.
 */
#pragma once

#include "app/App.h"
#include "runtime/Runtime.h"

struct Screen {
    App* app;
};
