/*
 * Stray sits directly in lib, in no subfolder, and derives from Low.
 */
#pragma once

#include "lib/low/Low.h"

struct Stray : Low {};
