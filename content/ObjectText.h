#pragma once

#include "core/Rect.h"
#include "core/String.h"

// What the text forms of world objects share.
//
// The place of a world object as texts show it: the names of the levels that
// hold it, outermost first, each followed by ",". The levels are followed
// through the links the runtime sets on live objects (a character view's or a
// link's view, a view's view point, a view point's location, a location's
// node), never by searching the store; the first link that is not set ends
// the place there, and every level outside it is left out.
class CNeoPersist;

// Appends the place that container (a character view, view, view point,
// location or node; null for none) makes, container itself included, as the
// innermost level. Names come from the current database.
void AppendPlace(SafeString& text, CNeoPersist* container);

// Appends "L: left T: top R: right B: bottom", in signed decimal.
void AppendEdges(SafeString& text, const Rect& rect);
