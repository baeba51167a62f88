#pragma once

// The title object: the live presence (kind 0) of the open game's title, so
// that the title's own triggers take part in the script events like those of
// any other triggered object. The game flow makes one when a game opens.

#include "runtime/RuntimeObject.h"

class KVTitle;

class TitleObject : public TriggeredObject {
public:
    // Without a title: no definition, so it fires nothing.
    TitleObject() = default;
    // Binds the title with its trigger list; null binds nothing.
    explicit TitleObject(KVTitle* title);

    int32_t GetKind() const override { return kTitleKind; }
};
