/*
 * Media derives from Core, so the media folder depends on core.
 */
#pragma once

#include "core/Core.h"

struct Media : Core {};
