#pragma once

#include <memory>

namespace kestro::host {

// Keeps the ALSA library's own diagnostics off stderr while it is held. SDL
// reaches ALSA through the same shared library, which prints a screenful of
// configuration errors when no sound card exists; the program says in one
// line of its own that it plays without sound instead. Only the library's
// error handler changes: stderr itself is left alone.
// (1) While an AlsaMessages lives, the library drops its messages; its end
//     puts the library's default handler back. Once loaded, the library
//     stays loaded for the run.
// (2) Without the library (no ALSA on the machine) it holds nothing.
class AlsaMessages {
public:
    // Loads the library, when present, and silences it.
    static std::unique_ptr<AlsaMessages> Silence();
    ~AlsaMessages();
    AlsaMessages(const AlsaMessages&) = delete;
    AlsaMessages& operator=(const AlsaMessages&) = delete;

    // Whether the library was found and its handler replaced.
    bool Silenced() const { return fLibrary != nullptr; }

private:
    AlsaMessages() = default;

    void* fLibrary = nullptr;
};

}  // namespace kestro::host
