#pragma once

// Writing a movie out as a self-contained QuickTime file: its first video
// track's frames at their times, its sound, and its captions. An edited movie
// comes out as one movie, its segments joined.

#include <string>

#include "platform/QuickTimeMovies.h"

// Replaces the file at path only once the whole movie is written and on the
// disc; false with a line in *error, the file as it was, when that fails.
bool WriteMovieFile(MovieData& movie, const std::string& path, std::string* error = nullptr);
