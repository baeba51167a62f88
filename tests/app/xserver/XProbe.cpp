// Xlib's macros (None, Status, Bool...) stay in this file, which includes
// no other header of ours and is compiled alone.
#include "tests/app/xserver/XProbe.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

std::optional<ShownPointer> ReadShownPointer(const std::string& display) {
    ::Display* const connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) return std::nullopt;
    std::optional<ShownPointer> shown;
    int eventBase = 0;
    int errorBase = 0;
    if (XFixesQueryExtension(connection, &eventBase, &errorBase)) {
        if (XFixesCursorImage* const image = XFixesGetCursorImage(connection)) {
            shown.emplace();
            shown->width = image->width;
            shown->height = image->height;
            shown->hotX = image->xhot;
            shown->hotY = image->yhot;
            // Xlib hands the pixels over in longs, one a pixel.
            const size_t count = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
            for (size_t i = 0; i < count; ++i) shown->pixels.push_back(static_cast<uint32_t>(image->pixels[i]));
            XFree(image);
        }
    }
    XCloseDisplay(connection);
    return shown;
}

bool LeaveKeyboardToNoOne(const std::string& display) {
    ::Display* const connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) return false;
    XSetInputFocus(connection, None, RevertToNone, CurrentTime);
    XSync(connection, False);
    XCloseDisplay(connection);
    return true;
}
