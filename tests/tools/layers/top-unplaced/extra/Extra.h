/*
 * Extra derives from Core, so the extra folder depends on core.
 */
#pragma once

#include "core/Core.h"

struct Extra : Core {};
