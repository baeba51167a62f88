/*
 * High is empty and includes nothing, while lib/low includes its header.
 */
#pragma once

struct High {};
