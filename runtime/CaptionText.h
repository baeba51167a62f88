#pragma once

// A caption text of the game screen. The application owns two, made with its
// other managers; they show nothing until a caption is given to them.

#include <cstdint>

class EventQueue;

class CaptionText {
public:
    CaptionText() = default;
    CaptionText(const CaptionText&) = delete;
    CaptionText& operator=(const CaptionText&) = delete;

    // Whether a caption is up; none is until captions can be given.
    bool IsShowing() const { return fShowing; }
    // The idle turn's step of a showing caption; 0 when its next string
    // cannot be loaded.
    int32_t Update(EventQueue& queue) {
        (void)queue;
        return 1;
    }
    // Takes the caption's string away; with a queue, the caption is updated.
    void Cancel(EventQueue* queue);
    // 0 stops the caption; a start waits until captions can be given.
    void SetActive(int32_t active) {
        if (active == 0) fShowing = false;
    }

private:
    bool fShowing = false;
};
