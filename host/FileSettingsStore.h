#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/FileCalls.h"
#include "host/SettingsStore.h"

namespace kestro::host {

// The settings tree, in memory and optionally backed by a text file that is
// replaced whole after every change. The file looks like this:
//
//   [HKEY_CURRENT_USER\Software\Vantrell\Kestro\Preferences]
//   "Volume"=number:75
//   "Name"=text:"Café"
//   "Blob"=hex:01,02,FF
//   "Odd"=hex(7):41,00,00       (any type whose data has no plainer form)
//
// Every key gets a section, so keys without values persist. Names and texts
// escape '%', '"', '[', ']' and control bytes as %HH; the other Windows-1252
// bytes appear as their UTF-8 characters. Lines starting with ';' are comments;
// the last line may lack its line end.
//
// A Number is 4 bytes and a Text ends with a NUL: SetValue refuses a value of
// either type that does not, and loading leaves such a value out (a hand-made
// "hex(4):01" say) and warns, keeping the rest of the file.
//
// The file is replaced by writing <file>.tmp beside it, syncing it, renaming
// it over the file and syncing the folder. When the path is a symbolic link,
// the file it leads to is replaced and the link stays.
//
// The file is written when a change is made, or, between BeginChanges and
// EndChanges, once when the outermost EndChanges comes; a value set as it
// was is no change. A file of more than 64 KB is damaged, and text of more
// is never written.
//
// When writing the file fails, the changing call returns false but its change
// stays in memory, so the session goes on with it; the file keeps its previous
// contents, the failure and its cause go to stderr, and the next successful
// write saves everything.
class FileSettingsStore : public SettingsStore {
public:
    // In memory only: nothing is read or written.
    FileSettingsStore();
    // Loads the file if it exists. A damaged file leaves the store empty, is
    // renamed to <file>.damaged (or .damaged.N if that is taken) and is reported
    // by LoadWarning() and on stderr. If it cannot be read or moved aside, the
    // store never writes, so the file is not lost. A path that is not a regular
    // file (a folder, FIFO, device or socket) is not damage: it is reported as
    // unreadable, never opened for reading if seen in time, never renamed or
    // replaced, and the store starts empty and never writes.
    explicit FileSettingsStore(std::filesystem::path file);
    ~FileSettingsStore() override;
    FileSettingsStore(const FileSettingsStore&) = delete;
    FileSettingsStore& operator=(const FileSettingsStore&) = delete;

    // An in-memory store holding what the file constructor would read from a
    // file with this text. Damage shows in LoadWarning() but is not printed.
    static std::unique_ptr<FileSettingsStore> FromText(std::string_view text);
    // The text the store writes to its file.
    std::string ToText() const;

    // Empty unless loading the file went wrong or left values out.
    const std::string& LoadWarning() const { return loadWarning_; }

    // $XDG_CONFIG_HOME/kestro/settings.ini, or .config/kestro/settings.ini in
    // HomeFolder() (host/Host.h).
    static std::filesystem::path DefaultPath();

    bool KeyExists(SettingsRoot root, std::string_view keyPath) const override;
    bool CreateKey(SettingsRoot root, std::string_view keyPath) override;
    bool DeleteKey(SettingsRoot root, std::string_view keyPath) override;
    std::vector<std::string> SubKeys(SettingsRoot root, std::string_view keyPath) const override;

    std::optional<SettingsValue> QueryValue(SettingsRoot root, std::string_view keyPath,
                                            std::string_view name) const override;
    bool SetValue(SettingsRoot root, std::string_view keyPath, std::string_view name,
                  const SettingsValue& value) override;
    bool DeleteValue(SettingsRoot root, std::string_view keyPath, std::string_view name) override;
    std::vector<std::string> ValueNames(SettingsRoot root, std::string_view keyPath) const override;
    void BeginChanges() override;
    bool EndChanges() override;

    // The file's writes, syncs and rename go through calls from now on (a
    // test's, which must outlive its use); null gives the system's back.
    void UseFileCalls(FileCalls* calls) { calls_ = calls != nullptr ? calls : &SystemFileCalls(); }

private:
    struct Key;
    using Roots = std::array<std::unique_ptr<Key>, 2>;

    static Roots NewRoots();
    // Returns the reason the text is damaged, or "" when it was read into
    // roots; values left out are described in dropped.
    static std::string Parse(std::string_view text, Roots& roots, std::vector<std::string>& dropped);
    void Load();
    // Takes the tree the text holds, warning about values left out; returns
    // the reason the text is damaged as a whole, or "" when it was taken.
    std::string Adopt(std::string_view text, const std::string& source, bool print);
    // Saves at once, or marks the tree unsaved while changes are gathered.
    bool Changed();
    bool Save();
    // Replaces the file by text; the reason it could not, or "".
    std::string WriteFile(const std::string& text);
    void Warn(std::string warning, bool print = true);

    const Key* Walk(SettingsRoot root, std::span<const std::string_view> names) const;
    const Key* Find(SettingsRoot root, std::string_view keyPath) const;
    Key* Find(SettingsRoot root, std::string_view keyPath);

    std::filesystem::path file_;
    bool saving_ = false;
    Roots roots_;
    std::string loadWarning_;
    int changeDepth_ = 0;
    bool unsaved_ = false;
    FileCalls* calls_ = &SystemFileCalls();
};

}  // namespace kestro::host
