#pragma once

// The program's settings: named values under "Software", the publisher's key,
// the product's key and a section key chosen by each call, in the host's
// settings store. Nothing is cached: every call walks the key path again, so
// two Settings objects with the same names always see the same values.
// (1) Readers never create keys; writers create every missing key of the path.
// (2) A missing key or value is not an error: readers give 0, 0.0, the empty
//     text, the empty rectangle, an empty list or false.
// (3) A scope of 1 is the machine's settings; any other value the user's.
// Value encodings, which stored settings rely on:
//   number  4 bytes, low byte first          short  the 16 bits widened to 4 bytes
//   text    the characters and a NUL         real   "%.6f" text
//   rect    "left top right bottom" text     list   the items joined by 0x7F
//   bytes   the bytes as given

#include <cstdint>
#include <string>

#include "collections/Sequence.h"
#include "core/Rect.h"
#include "core/String.h"

namespace kestro::host {
class SettingsStore;
}

class Settings {
public:
    static constexpr const char* kDefaultPublisher = "Vantrell";
    static constexpr char kListSeparator = 0x7F;
    static constexpr int32_t kMachineScope = 1;
    static constexpr int32_t kUserScope = 0;

    // An empty product stands for the application's name, an empty publisher
    // for the default publisher.
    Settings(const String& product, const String& publisher);
    Settings(const Settings& other) = default;
    Settings& operator=(const Settings& other) = default;
    virtual ~Settings() = default;

    String Publisher() const { return fPublisher; }
    void SetPublisher(const String& name);
    String Product() const { return fProduct; }
    void SetProduct(const String& name);
    void ResetProduct();
    bool Equals(const Settings& other) const;
    bool operator==(const Settings& other) const { return Equals(other); }
    bool operator!=(const Settings& other) const { return !Equals(other); }

    int32_t ReadNumber(const String& section, const String& name, int32_t scope = kUserScope) const;
    int16_t ReadShort(const String& section, const String& name, int32_t scope = kUserScope) const;
    uint16_t ReadUShort(const String& section, const String& name, int32_t scope = kUserScope) const;
    String ReadText(const String& section, const String& name, int32_t scope = kUserScope) const;
    double ReadReal(const String& section, const String& name, int32_t scope = kUserScope) const;
    Rect ReadRect(const String& section, const String& name, int32_t scope = kUserScope) const;
    void ReadTextList(const String& section, const String& name, Sequence<String>& list,
                      int32_t scope = kUserScope) const;
    // True only when exactly size bytes were read. A missing value zeroes the
    // buffer; a shorter one leaves what was read in it.
    bool ReadBytes(const String& section, const String& name, void* buffer, uint32_t size,
                   int32_t scope = kUserScope) const;
    uint32_t ValueSize(const String& section, const String& name, int32_t scope = kUserScope) const;
    bool ValueExists(const String& section, const String& name, int32_t scope = kUserScope) const;
    bool SectionExists(const String& section, int32_t scope = kUserScope) const;
    bool ProductKeyExists(int32_t scope = kUserScope) const;
    bool PublisherKeyExists(int32_t scope = kUserScope) const;

    void WriteNumber(const String& section, const String& name, int32_t value, int32_t scope = kUserScope);
    void WriteShort(const String& section, const String& name, int16_t value, int32_t scope = kUserScope);
    void WriteUShort(const String& section, const String& name, uint16_t value, int32_t scope = kUserScope);
    void WriteText(const String& section, const String& name, const String& text, int32_t scope = kUserScope);
    void WriteReal(const String& section, const String& name, double value, int32_t scope = kUserScope);
    void WriteRect(const String& section, const String& name, const Rect& rect, int32_t scope = kUserScope);
    void WriteTextList(const String& section, const String& name, Sequence<String>& list,
                       int32_t scope = kUserScope);
    // Size 0 creates the keys and writes no value.
    void WriteBytes(const String& section, const String& name, const void* data, uint32_t size,
                    int32_t scope = kUserScope);

    bool DeleteValue(const String& section, const String& name, int32_t scope = kUserScope);
    bool DeleteSection(const String& section, int32_t scope = kUserScope);
    bool DeleteProductKey(int32_t scope = kUserScope);
    bool DeletePublisherKey(int32_t scope = kUserScope);

    // The store's path of each key, for callers that work on keys themselves;
    // empty when the key cannot be opened (or, with create 1, created).
    std::string OpenSoftwareKey(int32_t scope, int32_t create) const;
    std::string OpenPublisherKey(int32_t scope, int32_t create) const;
    std::string OpenProductKey(int32_t scope, int32_t create) const;
    std::string OpenSectionKey(int32_t scope, const String& section, int32_t create) const;

private:
    std::string SectionPath(const String& section) const;

    SafeString fPublisher;
    SafeString fProduct;
};

// The settings written in its lifetime are one set of changes, which the
// host's store keeps together (a file written once) when it ends; sets nest,
// and only the outermost writes.
class SettingsChanges {
public:
    SettingsChanges();
    // Ends the set, unless End did.
    ~SettingsChanges();
    SettingsChanges(const SettingsChanges&) = delete;
    SettingsChanges& operator=(const SettingsChanges&) = delete;
    // Ends the set; false when the store could not keep it.
    bool End();

private:
    bool fOpen = true;
};

// Removes the key name under parent with every key below it; true only when
// all of them went.
bool DeleteKeyTree(kestro::host::SettingsStore& store, int32_t scope, const std::string& parent,
                   const std::string& name);
