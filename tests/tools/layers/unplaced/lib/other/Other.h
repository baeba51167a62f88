/*
 * Other derives from Low, so lib/other depends on lib/low here.
 */
#pragma once

#include "lib/low/Low.h"

struct Other : Low {};
