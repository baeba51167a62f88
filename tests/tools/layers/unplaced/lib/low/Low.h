/*
 * Low is an empty struct without includes, the base of Other.
 */
#pragma once

struct Low {};
