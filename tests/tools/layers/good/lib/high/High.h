/*
 * High derives from Low, so lib/high depends on lib/low here.
 */
#pragma once

#include "lib/low/Low.h"

struct High : Low {};
