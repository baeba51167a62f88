/*
 * View in screens points to App, whose header includes screens/Screen.h.
 */
#pragma once

#include "app/App.h"

struct View {
    App* app;
};
