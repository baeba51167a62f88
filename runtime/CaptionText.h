#pragma once

// A caption text of the game screen. The application owns two, made with its
// other managers; they show nothing until a caption is given to them.
class CaptionText {
public:
    CaptionText() = default;
    CaptionText(const CaptionText&) = delete;
    CaptionText& operator=(const CaptionText&) = delete;
};
