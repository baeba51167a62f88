/*
 * View points to Runtime, whose header in turn includes screens/Screen.h.
 */
#pragma once

#include "runtime/Runtime.h"

struct View {
    Runtime* runtime;
};
