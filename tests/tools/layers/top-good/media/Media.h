/*
 * Media derives from Core, and its header also pulls in GoogleTest.
 */
#pragma once

#include "core/Core.h"
#include "gtest/gtest.h"

struct Media : Core {};
