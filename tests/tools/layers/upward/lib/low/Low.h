/*
 * Low includes lib/high/High.h, so the dependency runs from low to high.
 */
#pragma once

#include "lib/high/High.h"

struct Low {};
