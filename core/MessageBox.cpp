/*
 * Turns Windows-style message box flags into the host's buttons and icon, shows the dialog and
 * returns the result as a button number. The yes/no questions go through Ask, which adds the
 * question mark and reduces the answer to a bool. They and the application-named box all end in
 * ShowMessageBox, which takes the dialog service from the core environment.
 */
#include "core/MessageBox.h"

#include <string>
#include <string_view>

#include "core/CoreEnvironment.h"

namespace {

using kestro::host::DialogButtons;
using kestro::host::DialogIcon;

// A string_view cannot be built from a null pointer, so null becomes an empty view. The view
// borrows the characters, so text has to outlive it.
std::string_view TextOf(const String& text) {
    return text.Text() != nullptr ? std::string_view(text.Text()) : std::string_view();
}

bool Ask(const String& text, const String& caption, uint32_t flags, Window* owner) {
    // Exactly one "?" is added, whatever the text ends in.
    String question(text);
    question.AppendChar('?');
    return ShowMessageBox(question, caption, flags, owner) == IDYES;
}

}  // namespace

uint32_t MessageBoxFlags(uint32_t flags, bool hasOwner) {
    // The other bits stay: 0x24 without an owner becomes 0x1024.
    return hasOwner ? flags : flags | MB_SYSTEMMODAL;
}

DialogButtons MessageBoxButtons(uint32_t flags) {
    // The low four bits hold one number, not separate switches: 0x3 is Yes/No/Cancel, not a mix of
    // 0x1 and 0x2.
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return DialogButtons::OkCancel;
        case MB_ABORTRETRYIGNORE:
            return DialogButtons::AbortRetryIgnore;
        case MB_YESNOCANCEL:
            return DialogButtons::YesNoCancel;
        case MB_YESNO:
            return DialogButtons::YesNo;
        case MB_RETRYCANCEL:
            return DialogButtons::RetryCancel;
        default:
            return DialogButtons::Ok;
    }
}

DialogIcon MessageBoxIcon(uint32_t flags) {
    // Compared as a whole value too: the warning's 0x30 contains the bits of both the error and
    // the question icon.
    switch (flags & MB_ICONMASK) {
        case MB_ICONERROR:
            return DialogIcon::Error;
        case MB_ICONQUESTION:
            return DialogIcon::Question;
        case MB_ICONWARNING:
            return DialogIcon::Warning;
        case MB_ICONINFORMATION:
            return DialogIcon::Information;
        default:
            return DialogIcon::None;
    }
}

int ShowMessageBox(const String& text, const String& caption, uint32_t flags, Window* owner) {
    CoreEnvironment& environment = GetCoreEnvironment();
    // The host's boxes are always modal; the flags' modality has nothing further
    // to choose there.
    const uint32_t shown = MessageBoxFlags(flags, owner != nullptr || environment.HasMainWindow());
    // The host takes the caption first, the reverse of this function's own order.
    const kestro::host::DialogResult result = environment.Dialogs().ShowMessage(
        TextOf(caption), TextOf(text), MessageBoxButtons(shown), MessageBoxIcon(shown));
    // The number is passed on unchanged, so DialogResult has to number its buttons as IDOK to IDNO
    // do; Ask relies on 6 for Yes.
    return static_cast<int>(result);
}

int ShowAppMessageBox(const String& text, uint32_t flags, Window* owner) {
    return ShowMessageBox(text, ApplicationName(), flags, owner);
}

SafeString ApplicationName() { return SafeString(GetCoreEnvironment().ApplicationName().c_str()); }

SafeString ApplicationClassName() {
    return SafeString(GetCoreEnvironment().ApplicationClassName().c_str());
}

bool AskYesNo(const String& text, Window* owner) {
    return Ask(text, ApplicationName(), MB_ICONQUESTION | MB_YESNO, owner);
}

bool AskYesNo(const String& text, const String& caption, Window* owner) {
    return Ask(text, caption, MB_ICONQUESTION | MB_YESNO, owner);
}

bool AskYesNoTaskModal(const String& text, Window* owner) {
    return Ask(text, ApplicationName(), MB_ICONQUESTION | MB_YESNO | MB_TASKMODAL, owner);
}

bool AskYesNoTaskModal(const String& text, const String& caption, Window* owner) {
    return Ask(text, caption, MB_ICONQUESTION | MB_YESNO | MB_TASKMODAL, owner);
}
