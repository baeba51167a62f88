#include "host/sdl/AlsaMessages.h"

#include <dlfcn.h>

namespace kestro::host {

namespace {

// The library's name as SDL loads it, so both share one copy.
constexpr const char* kAlsaLibrary = "libasound.so.2";

// The shape of the library's error handler and of the call that sets it; a
// null handler puts the library's default back.
using ErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using SetErrorHandler = int (*)(ErrorHandler handler);

void DropMessage(const char*, int, const char*, int, const char*, ...) {}

SetErrorHandler SetterOf(void* library) {
    return reinterpret_cast<SetErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
}

}  // namespace

std::unique_ptr<AlsaMessages> AlsaMessages::Silence() {
    std::unique_ptr<AlsaMessages> messages(new AlsaMessages());
    // The library stays loaded for the rest of the run, even once SDL lets
    // go of it: what it cached stays reachable and a later start finds it.
    void* const library = dlopen(kAlsaLibrary, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (library == nullptr) return messages;
    const SetErrorHandler set = SetterOf(library);
    if (set == nullptr || set(&DropMessage) != 0) {
        dlclose(library);
        return messages;
    }
    messages->fLibrary = library;
    return messages;
}

AlsaMessages::~AlsaMessages() {
    if (fLibrary == nullptr) return;
    if (const SetErrorHandler set = SetterOf(fLibrary)) set(nullptr);
    dlclose(fLibrary);
}

}  // namespace kestro::host
