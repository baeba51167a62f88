/*
 * Core is an empty struct, and its header includes nothing else.
 */
#pragma once

struct Core {};
