/*
 * Screen is an empty struct without includes; media/Media.h includes its header.
 */
#pragma once

struct Screen {};
