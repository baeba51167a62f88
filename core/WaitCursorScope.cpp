/*
 * Puts the wait cursor up in the constructor and takes it back in the destructor, both through the
 * shared core environment.
 */
#include "core/WaitCursorScope.h"

#include "core/CoreEnvironment.h"

WaitCursorScope::WaitCursorScope(Window* captureWindow) {
    CoreEnvironment& environment = GetCoreEnvironment();
    // Saving the current cursor shows it once more, which changes nothing visible.
    fSavedCursor.fHandle = environment.CurrentCursor();
    if (fSavedCursor.fHandle != 0) environment.MakeCursorCurrent(fSavedCursor.fHandle);

    // Must follow the save above; otherwise the wait cursor itself would be saved and brought
    // back.
    const uintptr_t wait = environment.StandardCursor(kWaitCursor);
    environment.SetApplicationCursor(kWaitCursor, wait);
    if (wait != 0) environment.MakeCursorCurrent(wait);

    fCaptureWindow = captureWindow;
    if (fCaptureWindow != nullptr) environment.CaptureMouse(fCaptureWindow);
}

WaitCursorScope::~WaitCursorScope() {
    CoreEnvironment& environment = GetCoreEnvironment();
    environment.SetApplicationCursor(fSavedCursor.fKind, fSavedCursor.fHandle);
    if (fSavedCursor.fHandle != 0) environment.MakeCursorCurrent(fSavedCursor.fHandle);
    // A scope that captured nothing leaves a capture held elsewhere alone.
    if (fCaptureWindow != nullptr) environment.ReleaseMouseCapture();
}
