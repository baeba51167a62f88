/*
 * Core is an empty struct without includes, the base of Media.
 */
#pragma once

struct Core {};
