/*
 * Low is an empty base struct whose header includes nothing else.
 */
#pragma once

struct Low {};
