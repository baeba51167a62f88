/*
 * Keeps a program's window classes, windows and message queues in memory, and turns host events
 * into the numbered window messages its procedures expect. Handles lead to records that hold a
 * window's frame, flags, properties and pending paint area. Sent messages run the window's
 * procedure at once, while posted messages and translated input wait in two queues. A message loop
 * draws from those queues first, then gets paint messages made from the records, and the quit
 * last. Procedures may call back into the system and even destroy windows, so state is updated
 * before they run and records are not touched afterwards.
 */
#include "host/WindowSystem.h"

#include <algorithm>
#include <limits>

#include "host/Clock.h"
#include "host/Display.h"
#include "host/EventSource.h"
#include "host/HostEvent.h"

namespace kestro::host {

namespace {

// A window created with this style bit never becomes the host window, the one that lends its title
// to the display.
constexpr uint32_t kChildStyle = 0x40000000;
// As the index given to DragQueryFile, asks for the number of files instead of one path.
constexpr uint32_t kAllFiles = 0xFFFFFFFF;
// Key-message flags of lParam's high word: the previous state and the transition.
constexpr uint32_t kWasDown = 1u << 30;
constexpr uint32_t kReleasing = 1u << 31;
// Button and modifier flags that mouse messages carry in wParam (Alt is not one).
constexpr uint32_t kMouseKeyFlags = kModLeftButton | kModRightButton | kModShift | kModControl |
                                    kModMiddleButton;

// Only A to Z are folded, whatever the locale; other bytes must match exactly. The sizes are
// compared first because std::equal reads as many characters from b as a has.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
               return lower(x) == lower(y);
           });
}

// Property names are folded with this before they are used as keys, so a value set under "Icon" is
// found under "ICON".
std::string LowerName(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return lower;
}

// Each coordinate keeps its low 16 bits, so a negative one is stored in two's complement: (-1, 5)
// becomes 0x0005FFFF, and a reader must sign-extend the halves.
intptr_t PackPoint(int32_t x, int32_t y) {
    return static_cast<intptr_t>(MakeLong(static_cast<uint32_t>(x), static_cast<uint32_t>(y)));
}

// The smallest rectangle that covers both. An empty one is passed over, since its zero corner
// would otherwise stretch the result to the origin.
PixelRect Union(const PixelRect& a, const PixelRect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

}  // namespace

// The event source and clock are held for the object's whole life and must outlive it. The display
// may be null; captions are then kept only in the window records.
WindowSystem::WindowSystem(EventSource& events, const Clock& clock, Display* display)
    : fEvents(events), fClock(clock), fDisplay(display) {}

intptr_t WindowSystem::DefaultProcedure(WindowSystem& system, WindowHandle window, uint32_t message,
                                        uintptr_t, intptr_t) {
    switch (message) {
        case wm::kClose:
            // Closing only destroys the window. Ending the message loop takes a separate
            // PostQuitMessage.
            system.DestroyWindow(window);
            return 0;
        case wm::kQueryEndSession:
        case wm::kQueryOpen:
            // One means consent: the session may end, or the window may open.
            return 1;
        case wm::kPaint:
            // The paint area must be cleared even when nothing is drawn, or NextMessage would
            // offer the same paint message again and again.
            system.ValidateRect(window, nullptr);
            return 0;
        default:
            return 0;
    }
}

// --- Classes ---

const WindowClassInfo* WindowSystem::FindClass(uintptr_t module, std::string_view name) const {
    // The module must match exactly. Falling back to the classes of module 0 is left to the
    // callers, because registering and unregistering must not do it.
    for (const WindowClassInfo& info : fClasses) {
        if (info.module == module && SameName(info.className, name)) return &info;
    }
    return nullptr;
}

// Returns 0 for an empty name, a null procedure or a name the module already has. Different
// modules may use the same name.
uint16_t WindowSystem::RegisterClass(const WindowClassInfo& info) {
    if (info.className.empty() || info.procedure == nullptr) return 0;
    if (FindClass(info.module, info.className) != nullptr) return 0;
    fClasses.push_back(info);
    // Atoms of registered classes start where the system's string atoms do.
    return static_cast<uint16_t>(0xC000 + fClasses.size() - 1);
}

// A module's own class hides one of the same name under module 0. With a null info the call only
// tests whether the class exists.
bool WindowSystem::GetClassInfo(uintptr_t module, std::string_view name, WindowClassInfo* info) const {
    const WindowClassInfo* found = FindClass(module, name);
    if (found == nullptr && module != 0) found = FindClass(0, name);
    if (found == nullptr) return false;
    if (info != nullptr) *info = *found;
    return true;
}

bool WindowSystem::UnregisterClass(std::string_view name, uintptr_t module) {
    const auto it = std::find_if(fClasses.begin(), fClasses.end(), [&](const WindowClassInfo& info) {
        return info.module == module && SameName(info.className, name);
    });
    if (it == fClasses.end()) return false;
    // Windows refer to their class by name and module, and ClassOf looks it up again later, so a
    // class stays while any window still uses it.
    for (const auto& [handle, record] : fWindows) {
        if (record.classModule == module && SameName(record.className, name)) return false;
    }
    fClasses.erase(it);
    return true;
}

// --- Windows ---

WindowSystem::WindowRecord* WindowSystem::Find(WindowHandle window) {
    // The pointer is good only while the window exists. Any procedure call may destroy the window,
    // so a record is not used after one.
    const auto it = fWindows.find(window);
    return it == fWindows.end() ? nullptr : &it->second;
}

const WindowSystem::WindowRecord* WindowSystem::Find(WindowHandle window) const {
    const auto it = fWindows.find(window);
    return it == fWindows.end() ? nullptr : &it->second;
}

// Looks for the class in the given module, then in module 0. An unknown class or parent yields 0
// before anything is stored.
WindowHandle WindowSystem::CreateWindowEx(const WindowCreation& creation) {
    const WindowClassInfo* info = FindClass(creation.module, creation.className);
    if (info == nullptr) info = FindClass(0, creation.className);
    if (info == nullptr) return 0;
    if (creation.parent != 0 && Find(creation.parent) == nullptr) return 0;

    const WindowHandle handle = fNextHandle;
    // Handles only count upwards, so a stale handle does not come to mean a newer window unless
    // the counter wraps.
    fNextHandle += 4;
    WindowRecord& record = fWindows[handle];
    record.className = info->className;
    record.classModule = info->module;
    // The procedure is copied into the record, so SetWindowWord can replace it for one window
    // without touching the class or its other windows.
    record.procedure = info->procedure;
    record.title = creation.title;
    record.style = creation.style;
    record.exStyle = creation.exStyle;
    record.parent = creation.parent;
    record.menu = creation.menu;
    // A negative size counts as zero, so the right edge is never left of the left one: x 10 with
    // width -5 gives a frame from 10 to 10.
    record.frame = {creation.x, creation.y, creation.x + std::max(creation.width, 0),
                    creation.y + std::max(creation.height, 0)};
    // A new window starts with its whole client area to be painted, but NextMessage holds the
    // paint message back until the window is visible.
    record.hasUpdate = true;
    record.update = {0, 0, record.frame.Width(), record.frame.Height()};
    // The front of the list is the top of the stacking order.
    fZOrder.insert(fZOrder.begin(), handle);
    const bool topLevel = (creation.style & kChildStyle) == 0;
    // The first top-level window takes the host role: it names the display's caption and receives
    // closes, dropped files and input that nobody else claims. When it is destroyed, the next
    // top-level window created takes over.
    if (topLevel && fHostWindow == 0) {
        fHostWindow = handle;
        if (fDisplay != nullptr) fDisplay->SetCaption(record.title);
    }
    // Sent only once the record is complete, so the procedure can already use its handle. An
    // answer of -1 refuses the creation; the window is then destroyed like any other and also gets
    // its destroy message.
    if (CallWindowProc(record.procedure, handle, wm::kCreate, 0, static_cast<intptr_t>(creation.param)) == -1) {
        DestroyWindow(handle);
        return 0;
    }
    return handle;
}

// Destroy messages go from parent to child, while records vanish from child to parent. With A
// holding B and B holding C, the messages run A, B, C and the records go C, B, A.
bool WindowSystem::DestroyWindow(WindowHandle window) {
    WindowRecord* record = Find(window);
    if (record == nullptr) return false;
    // The window answers its destroy message while it still exists; its
    // children go after it, as they do on the system.
    CallWindowProc(record->procedure, window, wm::kDestroy, 0, 0);
    // The handles are gathered first because each recursive call erases from fWindows, which must
    // not happen while the loop walks it. A child already gone by its turn is simply refused.
    std::vector<WindowHandle> children;
    for (const auto& [handle, child] : fWindows) {
        if (child.parent == window) children.push_back(handle);
    }
    for (WindowHandle child : children) DestroyWindow(child);
    fWindows.erase(window);
    fZOrder.erase(std::remove(fZOrder.begin(), fZOrder.end(), window), fZOrder.end());
    // The references are cleared without messages, so InputTarget cannot return the dead handle.
    if (fFocus == window) fFocus = 0;
    if (fCapture == window) fCapture = 0;
    if (fHostWindow == window) fHostWindow = 0;
    // Messages still waiting for the window are dropped from both queues. Those posted with window
    // 0 stay.
    const auto addressed = [window](const QueuedMessage& m) { return m.window == window; };
    fPosted.erase(std::remove_if(fPosted.begin(), fPosted.end(), addressed), fPosted.end());
    fInput.erase(std::remove_if(fInput.begin(), fInput.end(), addressed), fInput.end());
    return true;
}

bool WindowSystem::IsWindow(WindowHandle window) const { return Find(window) != nullptr; }

std::string WindowSystem::GetClassName(WindowHandle window) const {
    const WindowRecord* record = Find(window);
    return record == nullptr ? std::string() : record->className;
}

// Returns a copy of the class as registered. Its procedure may differ from the window's own, which
// can be replaced.
std::optional<WindowClassInfo> WindowSystem::ClassOf(WindowHandle window) const {
    const WindowRecord* record = Find(window);
    if (record == nullptr) return std::nullopt;
    const WindowClassInfo* info = FindClass(record->classModule, record->className);
    if (info == nullptr) return std::nullopt;
    return *info;
}

// Zero also stands for an unknown window, so a caller that must tell it from a stored zero needs
// IsWindow.
intptr_t WindowSystem::GetWindowWord(WindowHandle window, WindowWord which) const {
    const WindowRecord* record = Find(window);
    if (record == nullptr) return 0;
    switch (which) {
        case WindowWord::Procedure: return reinterpret_cast<intptr_t>(record->procedure);
        case WindowWord::Parent: return static_cast<intptr_t>(record->parent);
        case WindowWord::Style: return static_cast<intptr_t>(record->style);
        case WindowWord::ExStyle: return static_cast<intptr_t>(record->exStyle);
        case WindowWord::UserData: return record->userData;
    }
    return 0;
}

// Returns the earlier value, or 0 when the change is refused. As the earlier value may itself be
// 0, that result alone does not prove failure.
intptr_t WindowSystem::SetWindowWord(WindowHandle window, WindowWord which, intptr_t value) {
    WindowRecord* record = Find(window);
    if (record == nullptr) return 0;
    const intptr_t previous = GetWindowWord(window, which);
    switch (which) {
        case WindowWord::Procedure:
            // A window always has a procedure to answer its messages.
            if (value == 0) return 0;
            record->procedure = reinterpret_cast<WindowProcedure>(value);
            break;
        case WindowWord::Parent: {
            // A window can never become its own ancestor: walks up the chain
            // (and destruction down it) must end.
            const auto parent = static_cast<WindowHandle>(value);
            // Climbs from the proposed parent. If A is B's parent and A is to be put under B, the
            // walk meets B, then A, and refuses. An unknown handle ends the walk and is refused
            // just below.
            for (WindowHandle up = parent; up != 0; up = Find(up) != nullptr ? Find(up)->parent : 0) {
                if (up == window) return 0;
            }
            if (parent != 0 && Find(parent) == nullptr) return 0;
            record->parent = parent;
            break;
        }
        // Only the stored word changes. Visibility and the host role are kept elsewhere and do not
        // follow the style bits.
        case WindowWord::Style: record->style = static_cast<uint32_t>(value); break;
        case WindowWord::ExStyle: record->exStyle = static_cast<uint32_t>(value); break;
        case WindowWord::UserData: record->userData = value; break;
    }
    return previous;
}

bool WindowSystem::SetTitle(WindowHandle window, std::string_view title) {
    WindowRecord* record = Find(window);
    if (record == nullptr) return false;
    record->title = title;
    // Other windows keep their title in the record only; the display shows the host window's.
    if (window == fHostWindow && fDisplay != nullptr) fDisplay->SetCaption(title);
    return true;
}

std::string WindowSystem::Title(WindowHandle window) const {
    const WindowRecord* record = Find(window);
    return record == nullptr ? std::string() : record->title;
}

PixelRect WindowSystem::WindowRect(WindowHandle window) const {
    const WindowRecord* record = Find(window);
    return record == nullptr ? PixelRect{} : record->frame;
}

PixelRect WindowSystem::ClientRect(WindowHandle window) const {
    const WindowRecord* record = Find(window);
    // The client area is as large as the frame, with nothing taken off for borders or a title bar,
    // and starts at 0, 0.
    return record == nullptr ? PixelRect{} : PixelRect{0, 0, record->frame.Width(), record->frame.Height()};
}

bool WindowSystem::MoveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height,
                              bool repaint) {
    WindowRecord* record = Find(window);
    if (record == nullptr) return false;
    const PixelRect old = record->frame;
    record->frame = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
    // Both frames are local copies, because the move handler may destroy the window before the
    // size check below.
    const PixelRect now = record->frame;
    // Done after the new frame is stored, so the area to paint has the new size.
    if (repaint) InvalidateRect(window, nullptr);
    if (old.left != now.left || old.top != now.top) SendMessage(window, wm::kMove, 0, PackPoint(x, y));
    if (old.Width() != now.Width() || old.Height() != now.Height()) {
        // The parameter carries the new width in its low half and the height in its high half. A
        // move without a change of size sends no size message, and the reverse.
        SendMessage(window, wm::kSize, 0, PackPoint(now.Width(), now.Height()));
    }
    return true;
}

// Returns whether the window was visible before, not whether the call succeeded.
bool WindowSystem::ShowWindow(WindowHandle window, int32_t command) {
    WindowRecord* record = Find(window);
    if (record == nullptr) return false;
    const bool was = record->visible;
    switch (command) {
        case sw::kHide: record->visible = false; break;
        case sw::kShowMinimized:
        case sw::kMinimize:
            // kShowMinimized also shows a hidden window, while kMinimize leaves it hidden and only
            // marks it iconic.
            record->visible = command == sw::kShowMinimized || record->visible;
            record->iconic = true;
            record->zoomed = false;
            break;
        case sw::kShowMaximized:
            record->visible = true;
            record->iconic = false;
            record->zoomed = true;
            break;
        case sw::kShowNormal:
        case sw::kRestore:
            record->visible = true;
            record->iconic = false;
            record->zoomed = false;
            break;
        // kShow and any unlisted command make the window visible and leave its iconic and zoomed
        // states alone.
        default: record->visible = true; break;
    }
    // Only the step from hidden to visible asks for a full repaint; showing a visible window again
    // does not.
    if (record->visible && !was) InvalidateRect(window, nullptr);
    return was;
}

bool WindowSystem::IsVisible(WindowHandle window) const {
    const WindowRecord* record = Find(window);
    return record != nullptr && record->visible;
}

bool WindowSystem::IsIconic(WindowHandle window) const {
    const WindowRecord* record = Find(window);
    return record != nullptr && record->iconic;
}

bool WindowSystem::IsZoomed(WindowHandle window) const {
    const WindowRecord* record = Find(window);
    return record != nullptr && record->zoomed;
}

// The result tells whether the window was disabled before the call. The procedure hears of it only
// when the state really changes.
bool WindowSystem::EnableWindow(WindowHandle window, bool enable) {
    WindowRecord* record = Find(window);
    if (record == nullptr) return false;
    const bool wasDisabled = !record->enabled;
    if (record->enabled != enable) {
        record->enabled = enable;
        SendMessage(window, wm::kEnable, enable ? 1 : 0, 0);
    }
    return wasDisabled;
}

bool WindowSystem::IsEnabled(WindowHandle window) const {
    const WindowRecord* record = Find(window);
    return record != nullptr && record->enabled;
}

WindowHandle WindowSystem::SetFocus(WindowHandle window) {
    const WindowHandle previous = fFocus;
    if (window != 0 && Find(window) == nullptr) return 0;
    if (window == previous) return previous;
    // Stored before either message goes out, so a handler that asks for input or moves the focus
    // sees the new state.
    fFocus = window;
    if (previous != 0) SendMessage(previous, wm::kKillFocus, window, 0);
    // The handler that just lost the focus may have moved it elsewhere or destroyed this window.
    // The check keeps a stale gain message from being sent.
    if (window != 0 && fFocus == window) SendMessage(window, wm::kSetFocus, previous, 0);
    return previous;
}

WindowHandle WindowSystem::SetCapture(WindowHandle window) {
    const WindowHandle previous = fCapture;
    if (Find(window) != nullptr) fCapture = window;
    return previous;
}

// Puts the window directly below another, or on top when after is 0. With A, B, C from the top,
// placing A after B gives B, A, C.
bool WindowSystem::PlaceAfter(WindowHandle window, WindowHandle after) {
    if (Find(window) == nullptr || window == after || (after != 0 && Find(after) == nullptr)) return false;
    fZOrder.erase(std::remove(fZOrder.begin(), fZOrder.end(), window), fZOrder.end());
    // The position is looked up after the erase, which would have invalidated it. A window placed
    // after itself was refused above, as it would no longer be in the list.
    const auto at = after == 0 ? fZOrder.begin() : std::find(fZOrder.begin(), fZOrder.end(), after) + 1;
    fZOrder.insert(at, window);
    return true;
}

bool WindowSystem::SendToBottom(WindowHandle window) {
    if (Find(window) == nullptr) return false;
    fZOrder.erase(std::remove(fZOrder.begin(), fZOrder.end(), window), fZOrder.end());
    fZOrder.push_back(window);
    return true;
}

bool WindowSystem::ClientToScreen(WindowHandle window, int32_t& x, int32_t& y) const {
    const WindowRecord* record = Find(window);
    if (record == nullptr) return false;
    // Parent chains have no cycles (SetWindowWord refuses one), so the walk ends.
    for (; record != nullptr; record = Find(record->parent)) {
        // Each frame is relative to its parent, so the offsets add up: a child at 10, 20 in a
        // window at 100, 50 turns its point 1, 2 into 111, 72.
        x += record->frame.left;
        y += record->frame.top;
    }
    return true;
}

bool WindowSystem::ScreenToClient(WindowHandle window, int32_t& x, int32_t& y) const {
    int32_t originX = 0;
    int32_t originY = 0;
    // Converts the client origin to the screen and subtracts it, so the two conversions stay exact
    // opposites. On failure x and y are left unchanged.
    if (!ClientToScreen(window, originX, originY)) return false;
    x -= originX;
    y -= originY;
    return true;
}

uintptr_t WindowSystem::GetMenu(WindowHandle window) const {
    const WindowRecord* record = Find(window);
    return record == nullptr ? 0 : record->menu;
}

bool WindowSystem::SetMenu(WindowHandle window, uintptr_t menu) {
    WindowRecord* record = Find(window);
    if (record == nullptr) return false;
    record->menu = menu;
    return true;
}

bool WindowSystem::UpdateWindow(WindowHandle window) {
    const WindowRecord* record = Find(window);
    if (record == nullptr) return false;
    // Sent directly, so pending painting is done at once instead of waiting for the queues to have
    // nothing else to offer.
    if (record->hasUpdate) SendMessage(window, wm::kPaint, 0, 0);
    return true;
}

// A missing property and one stored as 0 both read as 0.
uintptr_t WindowSystem::GetProp(WindowHandle window, std::string_view name) const {
    const WindowRecord* record = Find(window);
    if (record == nullptr) return 0;
    const auto it = record->props.find(LowerName(name));
    return it == record->props.end() ? 0 : it->second;
}

bool WindowSystem::SetProp(WindowHandle window, std::string_view name, uintptr_t value) {
    WindowRecord* record = Find(window);
    if (record == nullptr || name.empty()) return false;
    record->props[LowerName(name)] = value;
    return true;
}

// Hands back the value it removes, or 0 if there was none.
uintptr_t WindowSystem::RemoveProp(WindowHandle window, std::string_view name) {
    WindowRecord* record = Find(window);
    if (record == nullptr) return 0;
    const auto it = record->props.find(LowerName(name));
    if (it == record->props.end()) return 0;
    const uintptr_t value = it->second;
    record->props.erase(it);
    return value;
}

bool WindowSystem::InvalidateRect(WindowHandle window, const PixelRect* rect) {
    WindowRecord* record = Find(window);
    if (record == nullptr) return false;
    const PixelRect client{0, 0, record->frame.Width(), record->frame.Height()};
    // The area is clipped to the client rectangle. One wholly outside it succeeds without marking
    // anything.
    const PixelRect area = rect == nullptr ? client : rect->Intersect(client);
    if (area.IsEmpty()) return true;
    // Only one bounding rectangle is kept: 0, 0 to 10, 10 joined with 90, 90 to 100, 100 marks
    // everything from 0, 0 to 100, 100.
    record->update = record->hasUpdate ? Union(record->update, area) : area;
    record->hasUpdate = true;
    return true;
}

bool WindowSystem::ValidateRect(WindowHandle window, const PixelRect* rect) {
    WindowRecord* record = Find(window);
    if (record == nullptr) return false;
    // One bounding rectangle cannot have a hole cut in it: a part validated
    // leaves the whole area to be painted, which paints too much, never too little.
    if (rect == nullptr || (rect->left <= record->update.left && rect->top <= record->update.top &&
                            rect->right >= record->update.right && rect->bottom >= record->update.bottom)) {
        record->hasUpdate = false;
        record->update = {};
    }
    return true;
}

bool WindowSystem::GetUpdateRect(WindowHandle window, PixelRect* rect) const {
    const WindowRecord* record = Find(window);
    const bool has = record != nullptr && record->hasUpdate;
    // The rectangle is emptied when nothing is pending. Reading the area does not validate it.
    if (rect != nullptr) *rect = has ? record->update : PixelRect{};
    return has;
}

void WindowSystem::DragAcceptFiles(WindowHandle window, bool accept) {
    if (WindowRecord* record = Find(window)) record->acceptsFiles = accept;
}

bool WindowSystem::AcceptsFiles(WindowHandle window) const {
    const WindowRecord* record = Find(window);
    return record != nullptr && record->acceptsFiles;
}

// Returns the file count for kAllFiles, otherwise the length of the path in bytes without a
// terminator. An unknown drop or an index past the end gives 0.
uint32_t WindowSystem::DragQueryFile(uintptr_t drop, uint32_t index, std::string* path) const {
    const auto it = fDrops.find(drop);
    if (it == fDrops.end()) return 0;
    if (index == kAllFiles) return static_cast<uint32_t>(it->second.size());
    if (index >= it->second.size()) return 0;
    if (path != nullptr) *path = it->second[index];
    return static_cast<uint32_t>(it->second[index].size());
}

// A drop's paths are kept until this call, so whoever handles the drop message must make it. An
// unknown drop is ignored.
void WindowSystem::DragFinish(uintptr_t drop) { fDrops.erase(drop); }

// --- Messages ---

intptr_t WindowSystem::CallWindowProc(WindowProcedure procedure, WindowHandle window, uint32_t message,
                                      uintptr_t wParam, intptr_t lParam) {
    if (procedure == nullptr) return 0;
    return procedure(*this, window, message, wParam, lParam);
}

// Runs the procedure on the caller's stack and returns its answer, overtaking whatever is queued.
// An unknown window answers 0.
intptr_t WindowSystem::SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const WindowRecord* record = Find(window);
    if (record == nullptr) return 0;
    return CallWindowProc(record->procedure, window, message, wParam, lParam);
}

bool WindowSystem::PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Window 0 is allowed and addresses the loop itself: DispatchMessage does nothing with such a
    // message.
    if (window != 0 && Find(window) == nullptr) return false;
    fPosted.push_back({window, message, wParam, lParam, static_cast<uint32_t>(fClock.Milliseconds())});
    return true;
}

void WindowSystem::PostQuitMessage(int32_t exitCode) {
    // The quit is a flag, not a queued message, so work already waiting comes first. A second call
    // merely replaces the exit code.
    fQuitPosted = true;
    fQuitCode = exitCode;
}

// Capture wins over focus, and the host window takes what is left. The result is 0 when there is
// none of them.
WindowHandle WindowSystem::InputTarget() const {
    if (fCapture != 0) return fCapture;
    if (fFocus != 0) return fFocus;
    return fHostWindow;
}

// Makes at most one message from a host event. Some events act here instead: a paint marks the
// host window and a drop stores its path.
std::optional<QueuedMessage> WindowSystem::Translate(const HostEvent& event) {
    QueuedMessage m;
    m.window = InputTarget();
    m.timeMs = event.timeMs;
    // Picks the message for the event's button out of three. An event without a known button is
    // dropped by the callers.
    const auto button = [&](uint32_t left, uint32_t right, uint32_t middle) {
        switch (event.button) {
            case MouseButton::Left: m.message = left; return true;
            case MouseButton::Right: m.message = right; return true;
            case MouseButton::Middle: m.message = middle; return true;
            case MouseButton::None: return false;
        }
        return false;
    };
    switch (event.type) {
        case HostEventType::MouseMove:
            m.message = wm::kMouseMove;
            break;
        case HostEventType::MouseDown:
            if (!button(wm::kLButtonDown, wm::kRButtonDown, wm::kMButtonDown)) return std::nullopt;
            break;
        case HostEventType::MouseUp:
            if (!button(wm::kLButtonUp, wm::kRButtonUp, wm::kMButtonUp)) return std::nullopt;
            break;
        case HostEventType::MouseDoubleClick:
            if (!button(wm::kLButtonDblClk, wm::kRButtonDblClk, wm::kMButtonDblClk)) return std::nullopt;
            break;
        case HostEventType::KeyDown:
        case HostEventType::KeyUp: {
            const bool down = event.type == HostEventType::KeyDown;
            // With Alt held, keys are system keys, as the menu bar would take them.
            const bool system = (event.modifiers & kModAlt) != 0;
            m.message = system ? (down ? wm::kSysKeyDown : wm::kSysKeyUp) : (down ? wm::kKeyDown : wm::kKeyUp);
            m.wParam = event.virtualKey;
            // The low bits hold the repeat count and the top two the key's history: a repeat with
            // count 1 gives 0x40000001, a release 0xC0000001.
            uint32_t flags = down ? event.repeatCount : 1u;
            if (!down) flags |= kWasDown | kReleasing;
            else if (event.isRepeat) flags |= kWasDown;
            m.lParam = static_cast<intptr_t>(flags);
            return m.window == 0 ? std::nullopt : std::optional<QueuedMessage>(m);
        }
        case HostEventType::Char:
            // Typed characters arrive as host events of their own, so the loop needs no step that
            // derives them from key presses.
            m.message = wm::kChar;
            m.wParam = event.character;
            m.lParam = 1;
            return m.window == 0 ? std::nullopt : std::optional<QueuedMessage>(m);
        case HostEventType::FocusGained:
        case HostEventType::FocusLost:
            // Focus changes are sent, not queued: SetFocus delivers them.
            return std::nullopt;
        case HostEventType::Paint:
            // No message is queued: NextMessage makes one from the marked area, so several host
            // paints end in a single repaint.
            InvalidateRect(fHostWindow, nullptr);
            return std::nullopt;
        case HostEventType::Close:
            // A close always concerns the host window, whichever window has the focus or the
            // capture.
            m.window = fHostWindow;
            m.message = wm::kClose;
            return m.window == 0 ? std::nullopt : std::optional<QueuedMessage>(m);
        case HostEventType::Quit:
            m.window = 0;
            m.message = wm::kQuit;
            // Going through 32 bits keeps a negative code intact: -1 travels as 0xFFFFFFFF and is
            // turned back into -1 by TakeHostEvents.
            m.wParam = static_cast<uintptr_t>(static_cast<uint32_t>(event.exitCode));
            return m;
        case HostEventType::DropFile: {
            m.window = fHostWindow;
            // Checked before the path is stored, so a refused drop leaves no entry behind. Each
            // file dropped becomes a drop of its own.
            if (!AcceptsFiles(m.window)) return std::nullopt;
            const uintptr_t drop = fNextDrop++;
            fDrops[drop].push_back(event.path);
            m.message = wm::kDropFiles;
            m.wParam = drop;
            return m;
        }
    }
    // Only mouse events get this far; the other cases have returned. Without a window to take them
    // they are dropped.
    if (m.window == 0) return std::nullopt;
    m.wParam = event.modifiers & kMouseKeyFlags;
    m.lParam = PackPoint(event.x, event.y);
    return m;
}

void WindowSystem::TakeHostEvents(uint32_t waitMs) {
    // Once the program is to end, later input is left with the host: the quit
    // comes right after what is already queued.
    if (fHostQuit) return;
    HostEvent event;
    // Waits only if nothing is ready and a wait was asked for, then takes everything else the host
    // has without waiting again.
    bool got = fEvents.Poll(event);
    if (!got && waitMs != 0) got = fEvents.Wait(event, waitMs);
    while (got) {
        if (const std::optional<QueuedMessage> m = Translate(event)) {
            if (m->message == wm::kQuit) {
                // The host's quit ends the loop with its code once the messages
                // before it are handled.
                PostQuitMessage(static_cast<int32_t>(m->wParam));
                // Stops further reading until NextMessage has handed out the quit.
                fHostQuit = true;
                return;
            }
            fInput.push_back(*m);
        }
        got = fEvents.Poll(event);
    }
}

// Posted messages come before input, then paints, then the quit. Both bounds are inclusive, and
// messages outside them keep their place in the queue.
bool WindowSystem::NextMessage(QueuedMessage& message, bool remove, uint32_t first, uint32_t last) {
    const auto inRange = [first, last](const QueuedMessage& queued) {
        return queued.message >= first && queued.message <= last;
    };
    for (std::deque<QueuedMessage>* queue : {&fPosted, &fInput}) {
        const auto found = std::find_if(queue->begin(), queue->end(), inRange);
        if (found == queue->end()) continue;
        message = *found;
        if (remove) queue->erase(found);
        return true;
    }
    if (wm::kPaint >= first && wm::kPaint <= last) {
        for (const auto& [handle, record] : fWindows) {
            // Paint messages are never removed, even with remove set. They come back until the
            // window's area is validated or the window is hidden.
            if (record.hasUpdate && record.visible) {
                message = {handle, wm::kPaint, 0, 0, static_cast<uint32_t>(fClock.Milliseconds())};
                return true;
            }
        }
    }
    // The quit ignores the range, so a loop that filters its messages still learns that the
    // program is ending.
    if (fQuitPosted) {
        message = {0, wm::kQuit, static_cast<uintptr_t>(static_cast<uint32_t>(fQuitCode)), 0,
                   static_cast<uint32_t>(fClock.Milliseconds())};
        // Taking the quit clears both flags, which lets host events be read again afterwards.
        if (remove) fQuitPosted = fHostQuit = false;
        return true;
    }
    return false;
}

bool WindowSystem::PeekMessage(QueuedMessage& message, bool remove) {
    return PeekMessage(message, remove, 0, std::numeric_limits<uint32_t>::max());
}

bool WindowSystem::PeekMessage(QueuedMessage& message, bool remove, uint32_t first, uint32_t last) {
    // The host is asked only when both queues are empty, so a queued message outside the range is
    // enough to skip it here.
    if (fPosted.empty() && fInput.empty()) TakeHostEvents(0);
    return NextMessage(message, remove, first, last);
}

bool WindowSystem::WaitMessage(uint32_t timeoutMs) {
    return WaitMessage(timeoutMs, 0, std::numeric_limits<uint32_t>::max());
}

bool WindowSystem::WaitMessage(uint32_t timeoutMs, uint32_t first, uint32_t last) {
    QueuedMessage message;
    // The message found stays queued; the caller still has to fetch it.
    if (PeekMessage(message, false, first, last)) return true;
    // Asks the host directly, since PeekMessage may have skipped it. Any event ends the wait, so
    // false can come back before the time is up.
    TakeHostEvents(timeoutMs);
    return NextMessage(message, false, first, last);
}

int WindowSystem::GetMessage(QueuedMessage& message) {
    // The host is asked again after each short wait, so nothing it sends in
    // the meantime is missed.
    for (;;) {
        if (PeekMessage(message, true)) break;
        TakeHostEvents(50);
        if (NextMessage(message, true, 0, std::numeric_limits<uint32_t>::max())) break;
    }
    // Zero for a quit ends a loop that runs while the result is non-zero. The exit code is in the
    // message's wParam.
    return message.message == wm::kQuit ? 0 : 1;
}

intptr_t WindowSystem::DispatchMessage(const QueuedMessage& message) {
    // Messages for no window, the quit among them, have no procedure to go to; the loop must deal
    // with them itself.
    if (message.window == 0) return 0;
    return SendMessage(message.window, message.message, message.wParam, message.lParam);
}

}  // namespace kestro::host
