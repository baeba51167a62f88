#pragma once

#include <cstdint>

class Window;

// Shows the wait cursor for the length of a blocking wait and, when a window is
// given, lets that window hold the mouse capture. At its end the cursor that was
// showing before comes back and the capture is released; nested scopes so
// restore in reverse order. A scope begun while no cursor was showing leaves the
// wait cursor up, as there is nothing to bring back.
class WaitCursorScope {
public:
    explicit WaitCursorScope(Window* captureWindow = nullptr);
    virtual ~WaitCursorScope();
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;

    static constexpr int32_t kWaitCursor = 3;

private:
    // A cursor value as the application keeps it: kind and handle (0 for none).
    struct CursorValue {
        int32_t fKind = 0;
        uintptr_t fHandle = 0;
    };

    Window* fCaptureWindow = nullptr;
    CursorValue fSavedCursor;
};
