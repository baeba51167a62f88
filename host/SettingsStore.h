#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestro::host {

// The program keeps its settings as a registry: a tree of keys under two
// roots, each key holding named, typed values. Key paths use
// backslashes ("Software\Vantrell\Kestro\Preferences"); key and value names are
// matched without regard to ASCII case and keep the case they were created with.
// The empty value name is the key's default value.
enum class SettingsRoot { CurrentUser, LocalMachine };

// The numbers are the registry's value types.
enum class SettingsValueType : uint32_t { Text = 1, Binary = 3, Number = 4 };

struct SettingsValue {
    SettingsValueType type = SettingsValueType::Binary;
    std::vector<uint8_t> data;  // Number: 4 bytes little-endian; Text: the bytes and a NUL

    static SettingsValue Number(uint32_t value);
    static SettingsValue Text(std::string_view text);
    static SettingsValue Bytes(const void* data, size_t size);
    bool operator==(const SettingsValue&) const = default;
};

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual bool KeyExists(SettingsRoot root, std::string_view keyPath) const = 0;
    // Creates the key and every missing key above it.
    virtual bool CreateKey(SettingsRoot root, std::string_view keyPath) = 0;
    // Removes a key that has no subkeys, with its values; false when it has
    // subkeys or is missing.
    virtual bool DeleteKey(SettingsRoot root, std::string_view keyPath) = 0;
    // Names of a key's subkeys, in the order they were created.
    virtual std::vector<std::string> SubKeys(SettingsRoot root, std::string_view keyPath) const = 0;

    virtual std::optional<SettingsValue> QueryValue(SettingsRoot root, std::string_view keyPath,
                                                    std::string_view name) const = 0;
    // Stores a value in an existing key; false when the key is missing or the
    // bytes do not fit the type (a Number is 4 bytes, a Text ends with a NUL).
    virtual bool SetValue(SettingsRoot root, std::string_view keyPath, std::string_view name,
                          const SettingsValue& value) = 0;
    virtual bool DeleteValue(SettingsRoot root, std::string_view keyPath, std::string_view name) = 0;
    virtual std::vector<std::string> ValueNames(SettingsRoot root, std::string_view keyPath) const = 0;

    // The changes made from BeginChanges to its EndChanges are one set, kept
    // together: a store that writes them out does so once, when the
    // outermost set ends. Sets nest. EndChanges answers whether the set is
    // kept (false: it lasts only for this run).
    virtual void BeginChanges() {}
    virtual bool EndChanges() { return true; }
};

}  // namespace kestro::host
