// Reads the fuzzer's bytes as a settings file and walks all of it: every key
// of both roots and every value. Whatever the bytes, this must end without a
// crash, a leak or undefined behaviour, and what was read must hold:
//   - every listed name can be queried, and every value's bytes fit its type;
//   - the text the store would write reads back without a warning, as a store
//     that writes the same text.
// A broken rule aborts, so that the fuzzer keeps the input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "host/FileSettingsStore.h"

namespace {

using kestro::host::FileSettingsStore;
using kestro::host::SettingsRoot;
using kestro::host::SettingsValue;
using kestro::host::SettingsValueType;

void Check(bool rule) {
    if (!rule) std::abort();
}

void WalkKey(const FileSettingsStore& store, SettingsRoot root, const std::string& path) {
    for (const std::string& name : store.ValueNames(root, path)) {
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
    for (SettingsRoot root : {SettingsRoot::CurrentUser, SettingsRoot::LocalMachine}) WalkKey(*store, root, "");

    const std::string text = store->ToText();
    auto again = FileSettingsStore::FromText(text);
    Check(again->LoadWarning().empty());
    Check(again->ToText() == text);
    return 0;
}
