/*
 * Media derives from Core, and its header includes screens/Screen.h as well.
 */
#pragma once

#include "core/Core.h"
#include "screens/Screen.h"

struct Media : Core {};
