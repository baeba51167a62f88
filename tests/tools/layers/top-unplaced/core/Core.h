/*
 * Core is an empty struct without includes, the base of Extra.
 */
#pragma once

struct Core {};
