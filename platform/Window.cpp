/*
 * Wraps the windows of a host window system in objects and turns their messages into handler
 * calls. Create or Attach enters a handle in the registry and puts EngineProcedure in place of the
 * window's procedure, keeping the old one in fPrevious. EngineProcedure finds the object by handle
 * and calls WindowProc, which unpacks the message for a handler; the default handlers mostly pack
 * it again and pass it to fPrevious. A class name must be set, as RegisterClass does, before
 * Create can work. Operations share one global window system and fall back to zero, false or
 * nothing while it is null.
 */
#include "platform/Window.h"

#include "platform/ApplicationBase.h"
#include "platform/Cursor.h"
#include "platform/Screen.h"

#include "host/Display.h"
#include "host/quickdraw/GraphicsPort.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using kestro::host::HighWord;
using kestro::host::LowWord;
using kestro::host::MakeLong;
using kestro::host::WindowSystem;
using kestro::host::WindowWord;
namespace wm = kestro::host::wm;
namespace sw = kestro::host::sw;

// The four arrow keys have consecutive codes, 37 to 40. OnKey tests that range by its two ends,
// and MoveCursorByKey reaches the two inner codes by adding to the left one.
constexpr uint32_t kVirtualKeyLeft = 37;
constexpr uint32_t kVirtualKeyDown = 40;

// Set and replaced through UseWindowSystem and not deleted here. It may be null at any time, even
// while Window objects exist, which is why methods test it on each call instead of relying on an
// earlier check.
WindowSystem* gSystem = nullptr;

// The window registry: {handle, object} pairs in the order windows were
// created or attached; lookups take the first pair of a handle.
std::vector<std::pair<HWND, Window*>>& Registry() {
    static std::vector<std::pair<HWND, Window*>> registry;
    return registry;
}

// The cast to 16 bits restores the sign of a packed coordinate: a low word of 0xFFFF becomes -1,
// not 65535. Mouse positions left of or above the client area depend on this.
int32_t SignedLow(intptr_t value) { return static_cast<int16_t>(LowWord(static_cast<uintptr_t>(value))); }
int32_t SignedHigh(intptr_t value) { return static_cast<int16_t>(HighWord(static_cast<uintptr_t>(value))); }
// The reverse of the two helpers above, x in the low word and y in the high one, so a handler can
// rebuild the lParam that WindowProc took apart.
intptr_t PackPoint(int32_t x, int32_t y) {
    return static_cast<intptr_t>(MakeLong(static_cast<uint32_t>(x), static_cast<uint32_t>(y)));
}

Rect ToRect(const kestro::host::PixelRect& r) { return Rect(r.left, r.top, r.right, r.bottom); }
kestro::host::PixelRect ToPixels(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Classes are kept per module; the module's address is its key.
uintptr_t ModuleKey(ModuleHandle module) { return reinterpret_cast<uintptr_t>(module); }

}  // namespace

// Returns the system used before, so a caller can put it back when it is done. Windows already
// made are not moved to the new system; their handles are simply used with it from now on.
kestro::host::WindowSystem* UseWindowSystem(kestro::host::WindowSystem* system) {
    return std::exchange(gSystem, system);
}

kestro::host::WindowSystem* WindowSystemInUse() { return gSystem; }

// --- Class and creation parameters ---

WindowClassParams::WindowClassParams() : fMenuName(""), fClassName("") {}

// The class gets the system's default procedure, not EngineProcedure. A new window therefore
// starts on the default one, and Subclass later saves that as fPrevious, where unhandled messages
// end up.
WindowClassParams::WindowClassParams(const SafeString& className) : fMenuName(""), fClassName(className) {
    fClass.style = 0x23;
    fClass.procedure = &WindowSystem::DefaultProcedure;
    fClass.module = ModuleKey(GetAppInstanceHandle());
    fClass.cursor = ::Cursor(CursorKind::kArrow).Handle();
    fClass.background = kWhiteBrush;
}

// A std::string must not be built from a null pointer, so an empty name becomes an empty string
// without its text being asked for.
kestro::host::WindowClassInfo WindowClassParams::Record() const {
    kestro::host::WindowClassInfo info = fClass;
    info.menuName = fMenuName.IsEmpty() ? std::string() : std::string(fMenuName.Text());
    info.className = fClassName.IsEmpty() ? std::string() : std::string(fClassName.Text());
    return info;
}

void WindowClassParams::FromRecord(const kestro::host::WindowClassInfo& info) {
    fClass = info;
    fMenuName = info.menuName.c_str();
    fClassName = info.className.c_str();
}

AppWindowClass::AppWindowClass(const SafeString& className) : WindowClassParams(className) {
    const auto icon = FindNamedProgramResource("APPICON", kGroupIconResource, GetAppInstanceHandle());
    // The address of the resource's data serves as the icon's handle. A program without that
    // resource gets the system's application icon, just as a missing own cursor falls back to the
    // arrow below.
    fClass.icon = icon ? reinterpret_cast<uintptr_t>(icon->data()) : kSystemApplicationIcon;
    const ::Cursor own("APPCURSOR");
    fClass.cursor = own.IsSet() ? own.Handle() : ::Cursor(CursorKind::kArrow).Handle();
    fMenuName = "APPMENU";
}

WindowSpec::WindowSpec() : fTitle("") {}

MainWindowSpec::MainWindowSpec() {
    // Without an application object the title stays empty, as the base constructor left it.
    if (ApplicationBase* application = GetApplication()) fTitle = application->Name();
    fStyle = kMainStyle;
}

// The null last argument makes this a pure question of existence, with no record filled in. An
// empty name or a missing window system counts as no such class.
bool ClassExists(uintptr_t module, const String& name) {
    if (gSystem == nullptr || name.IsEmpty()) return false;
    return gSystem->GetClassInfo(module, name.Text(), nullptr);
}

// --- Life ---

Window::Window() : fClassName("") {}

// Only wraps the handle: no registry entry is made and the window's procedure is left alone, so
// its messages do not reach this object. Attach is the way to receive them. With owns set, the
// destructor still destroys the window.
Window::Window(HWND handle, bool owns) : fHandle(handle), fOwnsWindow(owns), fClassName("") {}

// Makes a second window like the other's, not a second reference to the same one. While this
// constructor runs the object is still a plain Window, so a derived class's own GetClassParams is
// not used. If the copy fails, the object is left without a handle.
Window::Window(const Window& other) : fClassName("") { CreateLike(other); }

Window::~Window() {
    Destroy();
    // A window that outlives its object (one the object does not own) must not
    // keep reaching it: its procedure goes back to what it was and the entry
    // goes, where the registry once kept a pointer to a deleted object.
    auto& registry = Registry();
    // Walks the whole registry, since one object can be entered under several handles. The
    // iterator moves on by hand in one branch and comes from erase in the other, because erasing
    // invalidates the old one.
    for (auto it = registry.begin(); it != registry.end();) {
        if (it->second != this) {
            ++it;
            continue;
        }
        // The procedure is put back only while it is still ours. If someone has since put another
        // procedure on top, overwriting it would cut that one off.
        if (gSystem != nullptr && gSystem->GetWindowWord(it->first, WindowWord::Procedure) ==
                                      reinterpret_cast<intptr_t>(&Window::EngineProcedure)) {
            gSystem->SetWindowWord(it->first, WindowWord::Procedure, reinterpret_cast<intptr_t>(fPrevious));
        }
        it = registry.erase(it);
    }
}

void Window::Subclass(HWND handle) {
    // Entered before the procedure is swapped, so a message that arrives through EngineProcedure
    // finds its object from the start; without an entry EngineProcedure would answer 0 and drop
    // it.
    Registry().emplace_back(handle, this);
    if (gSystem == nullptr) return;
    fPrevious = reinterpret_cast<WNDPROC>(
        gSystem->SetWindowWord(handle, WindowWord::Procedure, reinterpret_cast<intptr_t>(&Window::EngineProcedure)));
}

// Takes over the messages of an existing window but leaves fOwnsWindow as it was, so whether
// DropHandle later destroys the window is decided by that flag, not by this call.
void Window::Attach(HWND handle) {
    fHandle = handle;
    Subclass(handle);
}

// Ends the hold on the window but keeps the class name, which Create needs right after calling
// this. A window that is not owned only loses its handle here: its registry entry stays until the
// window or the object is destroyed.
void Window::DropHandle() {
    if (fHandle == 0) return;
    if (fPort != nullptr) {
        fPort.reset();
        if (gSystem != nullptr) gSystem->ValidateRect(fHandle, nullptr);
    }
    // Destroying may send kDestroy back through EngineProcedure, which removes the registry entry
    // and zeroes fHandle itself; the assignment below then changes nothing, but it is needed for a
    // window that is not owned.
    if (fOwnsWindow && gSystem != nullptr) gSystem->DestroyWindow(fHandle);
    fHandle = 0;
}

// Beyond DropHandle this clears the class name, so Create returns 0 until a class is registered or
// adopted again. With no handle it returns at once and a name already set survives, as between
// RegisterClass and Create.
void Window::Destroy() {
    if (fHandle == 0) return;
    DropHandle();
    fClassName = "";
}

// Forgets the window without destroying it and without touching the registry. It is for a handle
// whose window is dealt with elsewhere; DropHandle is the call that ends an owned one. Ownership
// goes back to true for the next window.
void Window::Reset() {
    fHandle = 0;
    fPrevious = nullptr;
    fClassName = "";
    fOwnsWindow = true;
    fPort.reset();
}

// Gives a port whose coordinates start at the client area's top left corner. The port is made once
// and kept, but pixels, bounds and visible area are worked out on each call, so call this again
// after a move or a resize. Null means there is no live window.
kestro::host::GraphicsPort* Window::GetPort() {
    if (fHandle == 0 || gSystem == nullptr || !gSystem->IsWindow(fHandle)) return nullptr;
    const bool made = fPort == nullptr;
    if (made) fPort = std::make_unique<kestro::host::GraphicsPort>();
    kestro::host::PixMap& map = fPort->GetPixMap();
    kestro::host::Display* display = gSystem->GetDisplay();
    if (display != nullptr) {
        // With a display the port draws straight into the display's frame. Without one it gets
        // pixels of its own, allocated on the first call and kept by later ones through the
        // IsEmpty test.
        map.pixels.BorrowFrame(display->GetFrame());
    } else if (map.pixels.IsEmpty()) {
        // Pixels laid out as the display's frame would be.
        map.pixels.Allocate(kestro::host::kFrameWidth, kestro::host::kFrameHeight, kestro::host::kFrameLayout);
    }
    int32_t x = 0, y = 0;
    gSystem->ClientToScreen(fHandle, x, y);
    const kestro::host::PixelRect client = gSystem->ClientRect(fHandle);
    // The bounds are the frame seen from the client's corner. With the corner at screen (100, 50)
    // and a frame of 640 by 480 they are {-100, -50, 540, 430}, so client point (0, 0) falls on
    // frame pixel (100, 50).
    map.bounds = {-x, -y, map.pixels.Width() - x, map.pixels.Height() - y};
    fPort->fPortRect = {0, 0, client.Width(), client.Height()};
    // Cutting the client area to the frame keeps the visible part within existing pixels when the
    // window hangs over an edge of the screen.
    fPort->fVisible = kestro::host::ClipArea::FromRect(fPort->fPortRect.Intersect(map.bounds));
    // Colours are set just once, so colours chosen by drawing code survive later calls. ForeColor
    // and BackColor act on the current port, hence the switch to the new port and back to the
    // saved one.
    if (made) {
        kestro::host::GraphicsPort* savedPort = nullptr;
        kestro::host::GraphicsDevice* savedDevice = nullptr;
        kestro::host::GetGWorld(&savedPort, &savedDevice);
        kestro::host::SetGWorld(fPort.get(), nullptr);
        kestro::host::ForeColor(kestro::host::kBlackColor);
        kestro::host::BackColor(kestro::host::kWhiteColor);
        kestro::host::SetGWorld(savedPort, savedDevice);
    }
    return fPort.get();
}

// Takes client coordinates and uses the bounds of the last GetPort call, so it does nothing before
// a port exists or when there is no display to present to.
void Window::ShowDrawn(const Rect& area) {
    if (fPort == nullptr || gSystem == nullptr) return;
    kestro::host::Display* display = gSystem->GetDisplay();
    if (display == nullptr) return;
    const kestro::host::PixelRect bounds = fPort->GetPixMap().bounds;
    const kestro::host::PixelRect local =
        kestro::host::PixelRect{area.left, area.top, area.right, area.bottom}.Intersect(fPort->fPortRect);
    if (local.IsEmpty()) return;
    // Taking the bounds away turns client into frame coordinates: with bounds starting at -100, a
    // left edge of 10 becomes 110.
    display->Present({local.left - bounds.left, local.top - bounds.top, local.right - bounds.left,
                      local.bottom - bounds.top});
}

// A class that already exists under this name in the application's module is adopted as it is, and
// counts as success. Only otherwise are parameters asked of GetClassParams and registered.
int Window::RegisterClass(const SafeString& name) {
    if (gSystem == nullptr) return 0;
    if (gSystem->GetClassInfo(ModuleKey(GetAppInstanceHandle()), name.Text(), nullptr)) {
        fClassName = name;
        return 1;
    }
    WindowClassParams params;
    GetClassParams(name, params);
    return RegisterClassParams(params);
}

// Unlike RegisterClass, this refuses a class that exists already. fClassName changes only on
// success, so a failed call leaves the earlier name usable.
int Window::RegisterClassParams(const WindowClassParams& params) {
    if (gSystem == nullptr || ClassExists(params.fClass.module, params.fClassName)) return 0;
    if (gSystem->RegisterClass(params.Record()) == 0) return 0;
    fClassName = params.fClassName;
    return 1;
}

int Window::CreateDefault() {
    WindowSpec spec;
    GetCreateParams(spec);
    return Create(spec);
}

// Returns 1 on success and 0 on failure. By the time the system is asked for the new window the
// old one is gone, so a failure there leaves the object with no window, though still with its
// class name.
int Window::Create(const WindowSpec& spec) {
    if (fClassName.IsEmpty() || gSystem == nullptr) return 0;
    DropHandle();
    kestro::host::WindowCreation creation;
    creation.exStyle = static_cast<uint32_t>(spec.fExStyle);
    creation.className = fClassName.Text();
    creation.title = spec.fTitle.IsEmpty() ? std::string() : std::string(spec.fTitle.Text());
    creation.style = static_cast<uint32_t>(spec.fStyle);
    creation.x = spec.fFrame.left;
    creation.y = spec.fFrame.top;
    // The system wants a size where the spec holds edges: left 100 and right 740 give a width of
    // 640.
    creation.width = spec.fFrame.right - spec.fFrame.left;
    creation.height = spec.fFrame.bottom - spec.fFrame.top;
    creation.parent = spec.fParent != nullptr ? spec.fParent->fHandle : 0;
    creation.menu = spec.fMenu;
    creation.module = ModuleKey(GetAppInstanceHandle());
    creation.param = spec.fCreateParam;
    const HWND handle = gSystem->CreateWindowEx(creation);
    if (handle == 0) return 0;
    gSystem->SetWindowWord(handle, WindowWord::ExStyle, spec.fExStyle);
    fHandle = handle;
    // The object is entered only after CreateWindowEx has returned, so messages sent during
    // creation go to the class's procedure and do not reach the handlers here.
    Subclass(handle);
    return 1;
}

// Reads class and creation parameters from the other window first and changes nothing here until
// both reads succeed. The spec includes the other's title, styles, frame, parent and menu, so the
// new window opens in the same place.
int Window::CreateLike(const Window& other) {
    if (other.fHandle == 0 || gSystem == nullptr) return 0;
    WindowClassParams params;
    WindowSpec spec;
    if (!other.ReadClassParams(params) || !other.ReadCreateParams(spec)) return 0;
    if (ClassExists(ModuleKey(GetAppInstanceHandle()), params.fClassName)) {
        fClassName = params.fClassName;
    } else {
        WindowClassParams own;
        // Only the class name is carried over; the rest of the class comes from this object's
        // GetClassParams, not from the other window's record.
        GetClassParams(params.fClassName, own);
        if (!ClassExists(own.fClass.module, own.fClassName)) RegisterClassParams(own);
    }
    return Create(spec);
}

// A live window is asked for its own class; without one the class is looked up by name in the
// application's module. The name must be set in either case, so a Window that merely wraps a
// handle gives 0 and cannot be copied.
int Window::ReadClassParams(WindowClassParams& params) const {
    if (fClassName.IsEmpty() || gSystem == nullptr) return 0;
    kestro::host::WindowClassInfo info;
    if (fHandle != 0) {
        const std::optional<kestro::host::WindowClassInfo> found = gSystem->ClassOf(fHandle);
        if (!found) return 0;
        info = *found;
    } else if (!gSystem->GetClassInfo(ModuleKey(GetAppInstanceHandle()), fClassName.Text(), &info)) {
        return 0;
    }
    params.FromRecord(info);
    return 1;
}

bool Window::ReadCreateParams(WindowSpec& spec) const {
    if (fHandle == 0 || gSystem == nullptr) return false;
    spec.fTitle = gSystem->Title(fHandle).c_str();
    spec.fStyle = static_cast<int32_t>(gSystem->GetWindowWord(fHandle, WindowWord::Style));
    spec.fExStyle = static_cast<int32_t>(gSystem->GetWindowWord(fHandle, WindowWord::ExStyle));
    spec.fFrame = WindowRect();
    // The parent is found through the registry, so a parent window without an object here is read
    // as none.
    spec.fParent = ParentWindow();
    spec.fMenu = gSystem->GetMenu(fHandle);
    // The creation parameter is taken from the window's user data word, not from the value once
    // handed to CreateWindowEx.
    spec.fCreateParam = static_cast<uintptr_t>(gSystem->GetWindowWord(fHandle, WindowWord::UserData));
    return true;
}

// --- Registry ---

Window* Window::FromHandle(HWND handle) {
    for (const auto& [h, window] : Registry()) {
        if (h == handle) return window;
    }
    return nullptr;
}

Window* Window::CaptureWindow() { return gSystem == nullptr ? nullptr : FromHandle(gSystem->Capture()); }

// Null can mean that no system is set or that the handle the system returned has no object in the
// registry, so it does not prove that nothing held the capture.
Window* Window::SetCapture() {
    if (gSystem == nullptr) return nullptr;
    return FromHandle(gSystem->SetCapture(fHandle));
}

Window* Window::ParentWindow() const { return FromHandle(ParentHandle()); }

intptr_t Window::EngineProcedure(WindowSystem& system, HWND window, uint32_t message, uintptr_t wParam,
                                 intptr_t lParam) {
    Window* object = FromHandle(window);
    // Reached when a window still has this procedure but no entry; answering 0 avoids a call
    // through a null object.
    if (object == nullptr) return 0;
    // Destruction is settled here and reaches neither WindowProc nor the previous procedure. It
    // also covers a window destroyed by someone else: with fHandle at 0, a later Destroy or the
    // destructor will not destroy it again.
    if (message == wm::kDestroy) {
        auto& registry = Registry();
        const auto entry = std::find_if(registry.begin(), registry.end(),
                                        [window](const auto& pair) { return pair.first == window; });
        system.SetWindowWord(window, WindowWord::Procedure, reinterpret_cast<intptr_t>(object->fPrevious));
        if (entry != registry.end()) registry.erase(entry);
        object->fHandle = 0;
        return 0;
    }
    WindowMessage record(message, wParam, lParam);
    object->WindowProc(window, record);
    return record.fResult;
}

// --- Cracking ---

void Window::WindowProc(HWND window, WindowMessage& m) {
    const uintptr_t w = m.fWParam;
    const intptr_t l = m.fLParam;
    const auto x = SignedLow(l);
    const auto y = SignedHigh(l);
    const auto keys = static_cast<uint32_t>(w);
    switch (m.fMessage) {
        case wm::kActivate: OnActivate(window, LowWord(w), static_cast<HWND>(l), HighWord(w) != 0); break;
        case wm::kClose: OnClose(window); break;
        case wm::kCommand: OnCommand(window, LowWord(w), static_cast<HWND>(l), HighWord(w)); break;
        case wm::kEnable: OnEnable(window, w != 0); break;
        case wm::kGetMinMaxInfo: OnGetMinMaxInfo(window, l); break;
        case wm::kSetFocus: OnSetFocus(window, static_cast<HWND>(w)); break;
        case wm::kKeyDown:
        case wm::kKeyUp:
            // For key messages lParam carries the repeat count in its low word and the flags in
            // its high word; OnKey packs them back in the same order.
            OnKey(window, static_cast<uint32_t>(w), m.fMessage == wm::kKeyDown, LowWord(static_cast<uintptr_t>(l)),
                  HighWord(static_cast<uintptr_t>(l)));
            break;
        case wm::kSysKeyDown:
        case wm::kSysKeyUp:
            OnSysKey(window, static_cast<uint32_t>(w), m.fMessage == wm::kSysKeyDown,
                     LowWord(static_cast<uintptr_t>(l)), HighWord(static_cast<uintptr_t>(l)));
            break;
        case wm::kChar: OnChar(window, static_cast<uint32_t>(w), LowWord(static_cast<uintptr_t>(l))); break;
        case wm::kImeChar: OnImeChar(window, static_cast<uint32_t>(w), LowWord(static_cast<uintptr_t>(l))); break;
        case wm::kDeadChar: OnDeadChar(window, static_cast<uint32_t>(w), LowWord(static_cast<uintptr_t>(l))); break;
        case wm::kKillFocus: OnKillFocus(window, static_cast<HWND>(w)); break;
        case wm::kInitMenu: OnInitMenu(window, w); break;
        case wm::kMenuSelect: {
            // Our windows have no menus, so no item opens a submenu.
            const int32_t flags = w >= 0xFFFF0000u ? -1 : HighWord(w);
            OnMenuSelect(window, static_cast<uintptr_t>(l), LowWord(w), 0, flags);
            break;
        }
        case wm::kMouseMove: OnMouseMove(window, x, y, keys); break;
        case wm::kLButtonDown: OnLButtonDown(window, false, x, y, keys); break;
        case wm::kLButtonDblClk: OnLButtonDown(window, true, x, y, keys); break;
        case wm::kLButtonUp: OnLButtonUp(window, x, y, keys); break;
        case wm::kRButtonDown: OnRButtonDown(window, false, x, y, keys); break;
        case wm::kRButtonDblClk: OnRButtonDown(window, true, x, y, keys); break;
        case wm::kRButtonUp: OnRButtonUp(window, x, y, keys); break;
        case wm::kMButtonDown: OnMButtonDown(window, false, x, y, keys); break;
        case wm::kMButtonDblClk: OnMButtonDown(window, true, x, y, keys); break;
        case wm::kMButtonUp: OnMButtonUp(window, x, y, keys); break;
        case wm::kMove: OnMove(window, x, y); break;
        case wm::kPaint: OnPaint(window); break;
        // The two query messages return at once, because their handler's answer is the result and
        // the zero stored after the switch would overwrite it.
        case wm::kQueryEndSession: m.fResult = static_cast<int16_t>(OnQueryEndSession(window)); return;
        case wm::kQueryOpen: m.fResult = static_cast<int16_t>(OnQueryOpen(window)); return;
        // The scroll position is sign-extended from 16 bits, so positions from -32768 to 32767
        // come through.
        case wm::kHScroll: OnHScroll(window, static_cast<HWND>(l), LowWord(w), static_cast<int16_t>(HighWord(w))); break;
        case wm::kVScroll: OnVScroll(window, static_cast<HWND>(l), LowWord(w), static_cast<int16_t>(HighWord(w))); break;
        case wm::kSize: OnSize(window, static_cast<uint32_t>(w), x, y); break;
        case wm::kTimer: OnTimer(window, static_cast<uint32_t>(w)); break;
        case wm::kDropFiles: OnDropFiles(window, w); break;
        default:
            // A message without a case goes to the previous procedure unchanged, and here its
            // result is kept.
            m.fResult = gSystem == nullptr ? 0 : gSystem->CallWindowProc(fPrevious, window, m.fMessage, w, l);
            return;
    }
    // Messages with a handler answer 0, whatever the previous procedure returned, since PassOn
    // drops that value.
    m.fResult = 0;
}

void Window::PassOn(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (gSystem != nullptr) gSystem->CallWindowProc(fPrevious, window, message, wParam, lParam);
}

// Unlike PassOn this hands back the previous procedure's result, for a caller that has to answer
// with it.
intptr_t Window::CallPrevious(HWND window, const WindowMessage& message) {
    if (gSystem == nullptr) return 0;
    return gSystem->CallWindowProc(fPrevious, window, message.fMessage, message.fWParam, message.fLParam);
}

// --- Default handlers: the message rebuilt for the previous procedure ---

void Window::OnActivate(HWND window, uint32_t state, HWND other, bool minimised) {
    PassOn(window, wm::kActivate, MakeLong(state, minimised ? 1 : 0), static_cast<intptr_t>(other));
}

// Asks OnQueryEndSession first and destroys the window only on a nonzero answer. The message is
// not passed on, so the previous procedure cannot close the window a second time.
void Window::OnClose(HWND) {
    if (OnQueryEndSession(fHandle) != 0) Destroy();
}

void Window::OnCommand(HWND window, uint32_t id, HWND control, uint32_t notifyCode) {
    PassOn(window, wm::kCommand, MakeLong(id, notifyCode), static_cast<intptr_t>(control));
}

void Window::OnEnable(HWND window, bool enable) { PassOn(window, wm::kEnable, enable ? 1 : 0, 0); }
void Window::OnGetMinMaxInfo(HWND window, intptr_t info) { PassOn(window, wm::kGetMinMaxInfo, 0, info); }
void Window::OnSetFocus(HWND window, HWND losing) { PassOn(window, wm::kSetFocus, losing, 0); }

void Window::OnKey(HWND window, uint32_t key, bool down, uint32_t repeat, uint32_t flags) {
    PassOn(window, down ? wm::kKeyDown : wm::kKeyUp, key, static_cast<intptr_t>(MakeLong(repeat, flags)));
}

void Window::OnSysKey(HWND window, uint32_t key, bool down, uint32_t repeat, uint32_t flags) {
    PassOn(window, down ? wm::kSysKeyDown : wm::kSysKeyUp, key, static_cast<intptr_t>(MakeLong(repeat, flags)));
}

void Window::OnChar(HWND window, uint32_t ch, uint32_t repeat) { PassOn(window, wm::kChar, ch, repeat); }
void Window::OnImeChar(HWND window, uint32_t ch, uint32_t repeat) { PassOn(window, wm::kImeChar, ch, repeat); }
void Window::OnDeadChar(HWND window, uint32_t ch, uint32_t repeat) { PassOn(window, wm::kDeadChar, ch, repeat); }
void Window::OnKillFocus(HWND window, HWND receiving) { PassOn(window, wm::kKillFocus, receiving, 0); }
void Window::OnInitMenu(HWND window, uintptr_t menu) { PassOn(window, wm::kInitMenu, menu, 0); }

// A submenu, when given, takes the menu's place in lParam. WindowProc passes 0 for it, so there
// the menu itself goes back.
void Window::OnMenuSelect(HWND window, uintptr_t menu, uint32_t item, uintptr_t submenu, int32_t flags) {
    PassOn(window, wm::kMenuSelect, MakeLong(item, static_cast<uint32_t>(flags)),
           static_cast<intptr_t>(submenu != 0 ? submenu : menu));
}

void Window::OnMouseMove(HWND window, int32_t x, int32_t y, uint32_t keys) {
    PassOn(window, wm::kMouseMove, keys, PackPoint(x, y));
}
void Window::OnLButtonDown(HWND window, bool isDouble, int32_t x, int32_t y, uint32_t keys) {
    PassOn(window, isDouble ? wm::kLButtonDblClk : wm::kLButtonDown, keys, PackPoint(x, y));
}
void Window::OnLButtonUp(HWND window, int32_t x, int32_t y, uint32_t keys) {
    PassOn(window, wm::kLButtonUp, keys, PackPoint(x, y));
}
void Window::OnRButtonDown(HWND window, bool isDouble, int32_t x, int32_t y, uint32_t keys) {
    PassOn(window, isDouble ? wm::kRButtonDblClk : wm::kRButtonDown, keys, PackPoint(x, y));
}
void Window::OnRButtonUp(HWND window, int32_t x, int32_t y, uint32_t keys) {
    PassOn(window, wm::kRButtonUp, keys, PackPoint(x, y));
}
void Window::OnMButtonDown(HWND window, bool isDouble, int32_t x, int32_t y, uint32_t keys) {
    PassOn(window, isDouble ? wm::kMButtonDblClk : wm::kMButtonDown, keys, PackPoint(x, y));
}
void Window::OnMButtonUp(HWND window, int32_t x, int32_t y, uint32_t keys) {
    PassOn(window, wm::kMButtonUp, keys, PackPoint(x, y));
}
void Window::OnMove(HWND window, int32_t x, int32_t y) { PassOn(window, wm::kMove, 0, PackPoint(x, y)); }
void Window::OnPaint(HWND window) { PassOn(window, wm::kPaint, 0, 0); }
// Nonzero means yes: by default a window agrees to close and to open. A handler that returns 0
// here also stops OnClose.
int32_t Window::OnQueryEndSession(HWND) { return 1; }
int32_t Window::OnQueryOpen(HWND) { return 1; }

void Window::OnHScroll(HWND window, HWND bar, uint32_t code, int32_t position) {
    PassOn(window, wm::kHScroll, MakeLong(code, static_cast<uint32_t>(position)), static_cast<intptr_t>(bar));
}
void Window::OnVScroll(HWND window, HWND bar, uint32_t code, int32_t position) {
    PassOn(window, wm::kVScroll, MakeLong(code, static_cast<uint32_t>(position)), static_cast<intptr_t>(bar));
}
void Window::OnSize(HWND window, uint32_t type, int32_t width, int32_t height) {
    PassOn(window, wm::kSize, type, PackPoint(width, height));
}
void Window::OnTimer(HWND window, uint32_t id) { PassOn(window, wm::kTimer, id, 0); }

// Uses the first dropped file, index 0, and ignores further ones. DragFinish comes last because
// the path is read through the drop handle, and it runs even when there is no application to take
// the path.
void Window::OnDropFiles(HWND, uintptr_t drop) {
    if (gSystem == nullptr) return;
    std::string path;
    gSystem->DragQueryFile(drop, 0, &path);
    if (ApplicationBase* application = GetApplication()) application->SetDocumentPath(String(path.c_str()));
    gSystem->DragFinish(drop);
}

void Window::GetClassParams(const SafeString& className, WindowClassParams& params) {
    params = WindowClassParams(className);
}

void Window::GetCreateParams(WindowSpec& spec) { spec = WindowSpec(); }

// --- Thin operations ---

uintptr_t Window::GetProp(const String& name) const {
    // A String may have null text, so the empty string is passed in its place; SetProp and
    // RemoveProp do the same, so all three agree on the name.
    return fHandle == 0 || gSystem == nullptr ? 0 : gSystem->GetProp(fHandle, name.Text() ? name.Text() : "");
}
bool Window::SetProp(const String& name, uintptr_t value) {
    return fHandle != 0 && gSystem != nullptr && gSystem->SetProp(fHandle, name.Text() ? name.Text() : "", value);
}
uintptr_t Window::RemoveProp(const String& name) {
    return fHandle == 0 || gSystem == nullptr ? 0 : gSystem->RemoveProp(fHandle, name.Text() ? name.Text() : "");
}
Rect Window::WindowRect() const {
    return fHandle == 0 || gSystem == nullptr ? Rect() : ToRect(gSystem->WindowRect(fHandle));
}
Rect Window::ClientRect() const {
    return fHandle == 0 || gSystem == nullptr ? Rect() : ToRect(gSystem->ClientRect(fHandle));
}
Size Window::ClientSize() const {
    const Rect client = ClientRect();
    return Size(client.right - client.left, client.bottom - client.top);
}
bool Window::MoveTo(const Rect& frame, bool repaint) {
    return fHandle != 0 && gSystem != nullptr &&
           gSystem->MoveWindow(fHandle, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                               repaint);
}
// Without an update area, rect is overwritten with a default Rect, so a caller must not expect its
// old value to survive a false result. The unnamed flag has no effect.
bool Window::GetUpdateRect(Rect& rect, bool) const {
    kestro::host::PixelRect update;
    const bool has = fHandle != 0 && gSystem != nullptr && gSystem->GetUpdateRect(fHandle, &update);
    rect = has ? ToRect(update) : Rect();
    return has;
}
void Window::InvalidateAll(bool) {
    if (fHandle != 0 && gSystem != nullptr) gSystem->InvalidateRect(fHandle, nullptr);
}
void Window::InvalidateRect(const Rect& rect, bool) {
    const kestro::host::PixelRect area = ToPixels(rect);
    if (fHandle != 0 && gSystem != nullptr) gSystem->InvalidateRect(fHandle, &area);
}
void Window::ValidateAll() {
    if (fHandle != 0 && gSystem != nullptr) gSystem->ValidateRect(fHandle, nullptr);
}
void Window::ValidateRect(const Rect& rect) {
    const kestro::host::PixelRect area = ToPixels(rect);
    if (fHandle != 0 && gSystem != nullptr) gSystem->ValidateRect(fHandle, &area);
}
void Window::SetFocus() {
    if (fHandle != 0 && gSystem != nullptr) gSystem->SetFocus(fHandle);
}
// A null other, or one without a window, is passed as handle 0; what position that means is up to
// the window system.
bool Window::PlaceBehind(const Window* other) {
    return fHandle != 0 && gSystem != nullptr && gSystem->PlaceAfter(fHandle, other != nullptr ? other->fHandle : 0);
}
bool Window::SendToBottom() { return fHandle != 0 && gSystem != nullptr && gSystem->SendToBottom(fHandle); }
bool Window::BringToTop() { return fHandle != 0 && BringToTop(fHandle); }
bool Window::BringToTop(HWND handle) { return gSystem != nullptr && gSystem->BringToTop(handle); }
// Our windows own no pop-ups: there is nothing to show or hide.
bool Window::ShowOwnedPopups(bool) { return fHandle != 0 && gSystem != nullptr && gSystem->IsWindow(fHandle); }
bool Window::Update() { return fHandle != 0 && gSystem != nullptr && gSystem->UpdateWindow(fHandle); }
// The host's window cannot flash its caption; the answer is whether it is active.
bool Window::Flash(bool) { return fHandle != 0 && gSystem != nullptr && gSystem->Focus() == fHandle; }
bool Window::ClientToScreen(Point& point) const {
    return fHandle != 0 && gSystem != nullptr && gSystem->ClientToScreen(fHandle, point.x, point.y);
}
bool Window::ScreenToClient(Point& point) const {
    return gSystem != nullptr && gSystem->ScreenToClient(fHandle, point.x, point.y);
}
bool Window::SetMenu(uintptr_t menu) { return fHandle != 0 && gSystem != nullptr && gSystem->SetMenu(fHandle, menu); }
uintptr_t Window::GetMenu() const { return fHandle == 0 || gSystem == nullptr ? 0 : gSystem->GetMenu(fHandle); }
// Menus are not drawn: the host's window has no menu bar.
bool Window::DrawMenuBar() { return fHandle != 0 && gSystem != nullptr && gSystem->IsWindow(fHandle); }

bool Window::Show(int32_t command) { return fHandle != 0 && gSystem != nullptr && gSystem->ShowWindow(fHandle, command); }
bool Window::Maximize() { return Show(sw::kShowMaximized); }
// The comma expression discards ShowWindow's answer: the result is true whenever there is a handle
// and a system. RestoreFromIcon does the same, while Show and Maximize return the real answer.
bool Window::Minimize() { return fHandle != 0 && gSystem != nullptr && (gSystem->ShowWindow(fHandle, sw::kMinimize), true); }
bool Window::RestoreFromIcon() {
    return fHandle != 0 && gSystem != nullptr && (gSystem->ShowWindow(fHandle, sw::kRestore), true);
}
bool Window::IsIconic() const { return fHandle != 0 && gSystem != nullptr && gSystem->IsIconic(fHandle); }
bool Window::IsZoomed() const { return fHandle != 0 && gSystem != nullptr && gSystem->IsZoomed(fHandle); }
bool Window::IsEnabled() const { return fHandle != 0 && gSystem != nullptr && gSystem->IsEnabled(fHandle); }
bool Window::Enable(bool enable) { return fHandle != 0 && gSystem != nullptr && gSystem->EnableWindow(fHandle, enable); }
bool Window::IsVisible() const { return fHandle != 0 && gSystem != nullptr && gSystem->IsVisible(fHandle); }
bool Window::SetTitle(const String& title) {
    return fHandle != 0 && gSystem != nullptr && gSystem->SetTitle(fHandle, title.Text() ? title.Text() : "");
}
int32_t Window::TitleLength() const {
    return fHandle == 0 || gSystem == nullptr ? 0 : static_cast<int32_t>(gSystem->Title(fHandle).size());
}
void Window::GetTitle(String& title) const {
    title = fHandle == 0 || gSystem == nullptr ? "" : gSystem->Title(fHandle).c_str();
}
int32_t Window::Style() const {
    return fHandle == 0 || gSystem == nullptr ? 0 : static_cast<int32_t>(gSystem->GetWindowWord(fHandle, WindowWord::Style));
}
int32_t Window::SetStyle(int32_t style) {
    return fHandle == 0 || gSystem == nullptr ? 0
                                              : static_cast<int32_t>(gSystem->SetWindowWord(fHandle, WindowWord::Style, style));
}
int32_t Window::ExStyle() const {
    return fHandle == 0 || gSystem == nullptr ? 0
                                              : static_cast<int32_t>(gSystem->GetWindowWord(fHandle, WindowWord::ExStyle));
}
int32_t Window::SetExStyle(int32_t style) {
    return fHandle == 0 || gSystem == nullptr ? 0
                                              : static_cast<int32_t>(gSystem->SetWindowWord(fHandle, WindowWord::ExStyle, style));
}
intptr_t Window::UserData() const {
    return fHandle == 0 || gSystem == nullptr ? 0 : gSystem->GetWindowWord(fHandle, WindowWord::UserData);
}
HWND Window::ParentHandle() const {
    return fHandle == 0 || gSystem == nullptr ? 0 : static_cast<HWND>(gSystem->GetWindowWord(fHandle, WindowWord::Parent));
}
// The style is set before the two show commands, so the window is maximised and restored under the
// new style. It is left by the restore command, whatever its show state was before. A result of 0
// can be the old style or the lack of a window.
int32_t Window::SetStyleAndRefresh(int32_t style) {
    if (fHandle == 0 || gSystem == nullptr) return 0;
    const int32_t previous = SetStyle(style);
    gSystem->ShowWindow(fHandle, sw::kShowMaximized);
    gSystem->ShowWindow(fHandle, sw::kRestore);
    return previous;
}
void Window::AcceptDroppedFiles(bool accept) {
    if (gSystem != nullptr) gSystem->DragAcceptFiles(fHandle, accept);
}
intptr_t Window::Send(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return gSystem == nullptr ? 0 : gSystem->SendMessage(fHandle, message, wParam, lParam);
}
void Window::SetRedraw(bool redraw) { Send(wm::kSetRedraw, redraw ? 1 : 0, 0); }
// WindowProc answers 0 to kClose whether or not OnClose went through, so true does not prove that
// the window is gone. A refusal by OnQueryEndSession gives true as well.
bool Window::Close() { return Send(wm::kClose, 0, 0) == 0; }

// --- The main window ---

void MainWindowBase::OnActivate(HWND window, uint32_t state, HWND other, bool minimised) {
    SetFocus();
    Window::OnActivate(window, state, other, minimised);
}

// Closing the main window also ends the program, so the quit message is posted only after the
// close has been agreed to. The question comes before Destroy because Destroy zeroes fHandle.
void MainWindowBase::OnClose(HWND) {
    if (OnQueryEndSession(fHandle) == 0) return;
    Destroy();
    if (gSystem != nullptr) gSystem->PostQuitMessage(0);
}

void MainWindowBase::OnCommand(HWND window, uint32_t id, HWND control, uint32_t notifyCode) {
    // The numbers in the handler names do not follow the ids: 269 leads to OnCommand1 and 263 to
    // OnCommand3. Id 257 has no case and goes to the base class like any unknown id.
    switch (id) {
        case 269: OnCommand1(window); return;
        case 256: OnCommand2(window); return;
        case 263: OnCommand3(window); return;
        case 258: OnCommand4(window); return;
        case 259: OnCommand5(window); return;
        case 260: OnCommand6(window); return;
        case 261: OnCommand7(window); return;
        case 262: OnCommand8(window); return;
        case 264: OnCommand9(window); return;
        case 265: OnCommand10(window); return;
        case 266: OnCommand11(window); return;
        case 267: OnCommand12(window); return;
        case 268: OnCommand13(window); return;
        default: Window::OnCommand(window, id, control, notifyCode); return;
    }
}

// Holding a key speeds the cursor up. A key-up sets the step to 1; a key-down with repeat count 1
// then makes it 2 and moves by 2, the next one by 3. Any key raises the step, though only arrows
// move the cursor. Nothing is passed to the previous procedure.
void MainWindowBase::OnKey(HWND, uint32_t key, bool down, uint32_t repeat, uint32_t) {
    if (!down) {
        fKeyStep = 1;
        return;
    }
    fKeyStep += static_cast<int32_t>(repeat);
    if (key >= kVirtualKeyLeft && key <= kVirtualKeyDown) MoveCursorByKey(key);
}

void MainWindowBase::OnInitMenu(HWND window, uintptr_t menu) { Window::OnInitMenu(window, menu); }
void MainWindowBase::OnMenuSelect(HWND window, uintptr_t menu, uint32_t item, uintptr_t submenu, int32_t flags) {
    Window::OnMenuSelect(window, menu, item, submenu, flags);
}
void MainWindowBase::OnPaint(HWND window) { Window::OnPaint(window); }
int32_t MainWindowBase::OnQueryEndSession(HWND window) { return Window::OnQueryEndSession(window); }

// Supplies the application's icon, cursor and menu name through AppWindowClass, where the base
// class would give plain defaults.
void MainWindowBase::GetClassParams(const SafeString& className, WindowClassParams& params) {
    params = AppWindowClass(className);
}

void MainWindowBase::GetCreateParams(WindowSpec& spec) { spec = MainWindowSpec(); }

void MainWindowBase::MoveCursorByKey(uint32_t key) {
    Point point = CursorPosition();
    switch (key) {
        case kVirtualKeyLeft: point.x -= fKeyStep; break;
        case kVirtualKeyLeft + 1: point.y -= fKeyStep; break;
        case kVirtualKeyLeft + 2: point.x += fKeyStep; break;
        case kVirtualKeyDown: point.y += fKeyStep; break;
        default: return;
    }
    const Rect bounds = WindowRect();
    // The right and bottom edges lie outside the window, so for edges 100 and 740 x stays within
    // 100 to 739. The inner max covers an empty rectangle, because std::clamp requires that its
    // lower limit not exceed the upper one.
    point.x = std::clamp(point.x, bounds.left, std::max(bounds.left, bounds.right - 1));
    point.y = std::clamp(point.y, bounds.top, std::max(bounds.top, bounds.bottom - 1));
    SetCursorPosition(point);
}

// Centres over the other window, or over the screen when that one has no handle. False can also
// mean that the window was already in place, so it is not a sure sign of failure.
bool Window::CenterOver(const Window& other) {
    if (fHandle == 0 || gSystem == nullptr) return false;
    Screen screen;
    const Rect reference = other.fHandle != 0 ? other.WindowRect() : screen.Bounds();
    const Rect own = WindowRect();
    const int32_t width = own.right - own.left;
    const int32_t height = own.bottom - own.top;
    const auto place = [](int32_t start, int32_t span, int32_t size, int32_t limit) {
        const int32_t centred = start + (span - size) / 2;
        // Start 100, span 400, size 200 and limit 640 give 200. With size 700 the limit leaves
        // -60, and the outer max turns that into 0, so a window larger than the screen keeps its
        // left and top edges in view.
        return std::max(0, std::min(centred, limit - size));
    };
    const int32_t left = place(reference.left, reference.right - reference.left, width, screen.Width());
    const int32_t top = place(reference.top, reference.bottom - reference.top, height, screen.Height());
    if (left == own.left && top == own.top) return false;
    return gSystem->MoveWindow(fHandle, left, top, width, height, true);
}
