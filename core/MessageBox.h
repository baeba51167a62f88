#pragma once

#include <cstdint>

#include "core/String.h"
#include "host/Dialogs.h"

class Window;

// Message box flags and results, with the Windows values the program's callers
// and stored tables use.
constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_OKCANCEL = 0x1;
constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
constexpr uint32_t MB_YESNOCANCEL = 0x3;
constexpr uint32_t MB_YESNO = 0x4;
constexpr uint32_t MB_RETRYCANCEL = 0x5;
constexpr uint32_t MB_TYPEMASK = 0xF;
constexpr uint32_t MB_ICONERROR = 0x10;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONWARNING = 0x30;
constexpr uint32_t MB_ICONINFORMATION = 0x40;
constexpr uint32_t MB_ICONMASK = 0xF0;
constexpr uint32_t MB_SYSTEMMODAL = 0x1000;
constexpr uint32_t MB_TASKMODAL = 0x2000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The flags a box is shown with: a box that has no owner window (none given and
// no main window yet) is made system-modal.
uint32_t MessageBoxFlags(uint32_t flags, bool hasOwner);
// The buttons of the flags' low four bits; an unknown set shows OK.
kestro::host::DialogButtons MessageBoxButtons(uint32_t flags);
// The icon of the flags' icon bits; none for values other than the four icons.
kestro::host::DialogIcon MessageBoxIcon(uint32_t flags);

// Shows a message box and returns the number of the button pressed (IDOK ...).
// Texts without text show as "". Without an owner the application's main window
// owns the box.
int ShowMessageBox(const String& text, const String& caption, uint32_t flags, Window* owner = nullptr);
// The same under the application's name.
int ShowAppMessageBox(const String& text, uint32_t flags, Window* owner = nullptr);

// The application's name, the caption of its message boxes, and the class name
// of its main window.
SafeString ApplicationName();
SafeString ApplicationClassName();

// Asks the text followed by "?" with Yes and No buttons and a question icon;
// true when the answer is Yes. The caption is the application's name unless one
// is given.
bool AskYesNo(const String& text, Window* owner = nullptr);
bool AskYesNo(const String& text, const String& caption, Window* owner = nullptr);
// The same, with the box also task-modal.
bool AskYesNoTaskModal(const String& text, Window* owner = nullptr);
bool AskYesNoTaskModal(const String& text, const String& caption, Window* owner = nullptr);
