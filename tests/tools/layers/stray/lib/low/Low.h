/*
 * Low is an empty struct without includes, the base of Stray.
 */
#pragma once

struct Low {};
