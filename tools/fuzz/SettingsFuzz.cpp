// Reads the fuzzer's bytes as a settings file and walks all of it: every key
// of both roots and every value. Whatever the bytes, this must end without a
// crash, a leak or undefined behaviour, and what was read must hold:
//   - every listed name can be queried, and every value's bytes fit its type;
//   - the text the store would write reads back without a warning, as a store
//     that writes the same text.
//   - the program's settings readers take every value under "Software" as
//     any kind (number, text, real, rectangle, list, bytes) without harm.
// A broken rule aborts, so that the fuzzer keeps the input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collections/List.h"
#include "host/FileSettingsStore.h"
#include "platform/PlatformHost.h"
#include "platform/Settings.h"

namespace {

using kestro::host::FileSettingsStore;
using kestro::host::SettingsRoot;
using kestro::host::SettingsValue;
using kestro::host::SettingsValueType;

void Check(bool rule) {
    if (!rule) std::abort();
}

// Reads the value under every kind, as the program's settings would when the
// key is Software\publisher\product\section (a deeper key is a section with
// backslashes in its name).
void ReadAsSettings(SettingsRoot root, const std::string& path, const std::string& name) {
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t end = path.find('\\', start);
        parts.push_back(path.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (parts.size() < 4 || parts[0] != "Software" || parts[1].empty() || parts[2].empty()) return;
    std::string section = parts[3];
    for (size_t i = 4; i < parts.size(); ++i) section += "\\" + parts[i];
    const int32_t scope = root == SettingsRoot::LocalMachine ? Settings::kMachineScope : Settings::kUserScope;
    const Settings settings(String(parts[2].c_str()), String(parts[1].c_str()));
    const String sectionText(section.c_str());
    const String nameText(name.c_str());
    settings.ReadNumber(sectionText, nameText, scope);
    settings.ReadShort(sectionText, nameText, scope);
    settings.ReadText(sectionText, nameText, scope);
    settings.ReadReal(sectionText, nameText, scope);
    settings.ReadRect(sectionText, nameText, scope);
    List<String> list;
    settings.ReadTextList(sectionText, nameText, list, scope);
    const uint32_t size = settings.ValueSize(sectionText, nameText, scope);
    if (size != 0 && size <= 4096) {
        std::vector<uint8_t> buffer(size);
        Check(settings.ReadBytes(sectionText, nameText, buffer.data(), size, scope) || sectionText.IsEmpty() || nameText.IsEmpty());
    }
}

void WalkKey(const FileSettingsStore& store, SettingsRoot root, const std::string& path) {
    for (const std::string& name : store.ValueNames(root, path)) {
        ReadAsSettings(root, path, name);
        std::optional<SettingsValue> value = store.QueryValue(root, path, name);
        Check(value.has_value());
        if (value->type == SettingsValueType::Number) Check(value->data.size() == 4);
        if (value->type == SettingsValueType::Text) Check(!value->data.empty() && value->data.back() == 0);
    }
    for (const std::string& name : store.SubKeys(root, path)) {
        const std::string subPath = path.empty() ? name : path + "\\" + name;
        Check(store.KeyExists(root, subPath));
        WalkKey(store, root, subPath);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto store = FileSettingsStore::FromText(bytes);
    PlatformHost host;
    host.settings = store.get();
    const PlatformHost previous = SetPlatformHost(host);
    for (SettingsRoot root : {SettingsRoot::CurrentUser, SettingsRoot::LocalMachine}) WalkKey(*store, root, "");
    SetPlatformHost(previous);

    const std::string text = store->ToText();
    auto again = FileSettingsStore::FromText(text);
    Check(again->LoadWarning().empty());
    Check(again->ToText() == text);
    return 0;
}
