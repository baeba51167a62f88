/*
 * Core is an empty struct, and its header depends on no folder.
 */
#pragma once

struct Core {};
