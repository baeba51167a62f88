#pragma once

// What the rest of the runtime asks of the asset players (kind 27) and their
// shared media: whether a movie is up on the screen.

class ClipObject;

// The media plays a movie of the plain format (23) drawn on no backdrop of
// its own; false for null.
bool IsPlainMovieMedia(const ClipObject* media);
// A live player that is not suspended shows a media element with a non-empty
// frame that has not finished.
bool IsVisibleMovieRunning();
