/*
 * Turns typed reads and writes into raw values in the host's settings store. A call joins the
 * software key, publisher, product and section into one path. Readers pass it to Query, which
 * opens the key without creating it, while writers pass it to Store, which creates the path first.
 * Text is the base for reals, rectangles and lists, so their readers start from ReadText and parse
 * the result. The delete calls open a parent key first, and the two that remove whole branches
 * hand the rest to DeleteKeyTree.
 */
#include "platform/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "host/SettingsStore.h"
#include "platform/ApplicationBase.h"
#include "platform/PlatformHost.h"

using kestro::host::SettingsRoot;
using kestro::host::SettingsStore;
using kestro::host::SettingsValue;

namespace {

constexpr const char* kSoftwareKey = "Software";

// Gives an empty name when there is no application object. Join then drops the product from the
// path, so sections sit directly under the publisher's key.
SafeString ApplicationName() {
    const ApplicationBase* application = GetApplication();
    return application != nullptr ? application->Name() : SafeString("");
}

SettingsRoot RootOf(int32_t scope) { return scope == 1 ? SettingsRoot::LocalMachine : SettingsRoot::CurrentUser; }

std::string Join(const std::string& parent, const String& name) {
    // An empty name opens the parent itself, as the registry does.
    if (name.IsEmpty()) return parent;
    return parent + "\\" + name.Text();
}

// The key's path when it can be opened, or created with create set.
std::string OpenPath(int32_t scope, const std::string& path, bool create) {
    SettingsStore& store = PlatformSettings();
    const bool open = create ? store.CreateKey(RootOf(scope), path) : store.KeyExists(RootOf(scope), path);
    // The empty string signals failure. It cannot be mistaken for a key, because the paths passed
    // in here start with the software key.
    return open ? path : std::string();
}

// Gives no value both for a key that cannot be opened and for whatever the store reports as
// absent, so callers have one failure case to handle.
std::optional<SettingsValue> Query(int32_t scope, const std::string& path, const String& name) {
    if (OpenPath(scope, path, false).empty()) return std::nullopt;
    return PlatformSettings().QueryValue(RootOf(scope), path, name.Text());
}

void Store(int32_t scope, const std::string& path, const String& name, const SettingsValue& value) {
    // A path that cannot be created (no rights to the machine's settings)
    // silently writes nothing.
    if (OpenPath(scope, path, true).empty()) return;
    PlatformSettings().SetValue(RootOf(scope), path, name.Text(), value);
}

}  // namespace

SettingsChanges::SettingsChanges() { PlatformSettings().BeginChanges(); }

SettingsChanges::~SettingsChanges() { End(); }

// Clearing fOpen before the store is called makes the set end once: after an explicit End the
// destructor does nothing, so it cannot close an enclosing set by mistake. The destructor drops
// the result, so a caller that must know whether the changes were kept has to call End itself.
bool SettingsChanges::End() {
    if (!fOpen) return true;
    fOpen = false;
    return PlatformSettings().EndChanges();
}

// The names go through the setters so that the replacements for empty names apply here as well.
// The product's replacement is looked up at this moment and does not follow a later change of the
// application's name.
Settings::Settings(const String& product, const String& publisher) : fPublisher(""), fProduct("") {
    SetProduct(product);
    SetPublisher(publisher);
}

void Settings::SetPublisher(const String& name) { fPublisher = name.IsEmpty() ? String(kDefaultPublisher) : name; }

void Settings::SetProduct(const String& name) {
    if (name.IsEmpty()) {
        ResetProduct();
    } else {
        fProduct = name;
    }
}

void Settings::ResetProduct() { fProduct = ApplicationName(); }

// Compares the two names only. The scope is an argument of each call and no part of the object's
// identity.
bool Settings::Equals(const Settings& other) const {
    return fPublisher == other.fPublisher && fProduct == other.fProduct;
}

// With publisher P, product Q and section S this gives Software\P\Q\S. An empty section gives
// Software\P\Q, so values can be kept in the product's key itself.
std::string Settings::SectionPath(const String& section) const {
    return Join(Join(Join(kSoftwareKey, fPublisher), fProduct), section);
}

// In the four Open methods only a create of exactly 1 creates the key; any other number, 2
// included, merely opens an existing one.
std::string Settings::OpenSoftwareKey(int32_t scope, int32_t create) const {
    return OpenPath(scope, kSoftwareKey, create == 1);
}

std::string Settings::OpenPublisherKey(int32_t scope, int32_t create) const {
    return OpenPath(scope, Join(kSoftwareKey, fPublisher), create == 1);
}

std::string Settings::OpenProductKey(int32_t scope, int32_t create) const {
    return OpenPath(scope, Join(Join(kSoftwareKey, fPublisher), fProduct), create == 1);
}

std::string Settings::OpenSectionKey(int32_t scope, const String& section, int32_t create) const {
    return OpenPath(scope, SectionPath(section), create == 1);
}

int32_t Settings::ReadNumber(const String& section, const String& name, int32_t scope) const {
    const std::optional<SettingsValue> value = Query(scope, SectionPath(section), name);
    // The type is not examined: four bytes of anything are a number. A shorter
    // value fills the low bytes and leaves the high ones zero.
    if (!value || value->data.size() > 4) return 0;
    uint32_t number = 0;
    // The cast comes before the shift so that a high byte moved by 24 bits stays unsigned. The
    // bytes 34 12 (hex) give 0x1234, which is 4660.
    for (size_t i = 0; i < value->data.size(); ++i) number |= static_cast<uint32_t>(value->data[i]) << (8 * i);
    return static_cast<int32_t>(number);
}

// Keeps the low 16 bits, which undoes the widening in WriteShort: -1 is stored as FF FF FF FF and
// comes back as -1. A stored number outside the short range is cut, so 65537 reads as 1.
int16_t Settings::ReadShort(const String& section, const String& name, int32_t scope) const {
    return static_cast<int16_t>(ReadNumber(section, name, scope));
}

uint16_t Settings::ReadUShort(const String& section, const String& name, int32_t scope) const {
    return static_cast<uint16_t>(ReadNumber(section, name, scope));
}

String Settings::ReadText(const String& section, const String& name, int32_t scope) const {
    const std::optional<SettingsValue> value = Query(scope, SectionPath(section), name);
    if (!value || value->data.empty()) return String("");
    // Stored text may lack its NUL or hold one early: it ends at the first.
    const auto* bytes = reinterpret_cast<const char*>(value->data.data());
    // strnlen stops at the value's size, so bytes stored without a NUL are not read past their
    // end.
    const std::string text(bytes, strnlen(bytes, value->data.size()));
    return String(text.c_str());
}

double Settings::ReadReal(const String& section, const String& name, int32_t scope) const {
    const String text = ReadText(section, name, scope);
    // strtod alone would turn 12abc into 12, so the kind check decides first whether the text
    // counts as a number.
    if (text.IsEmpty() || !text.IsNumberOfKind(String::kDecimalKind)) return 0.0;
    return std::strtod(text.Text(), nullptr);
}

Rect Settings::ReadRect(const String& section, const String& name, int32_t scope) const {
    const String stored = ReadText(section, name, scope);
    if (stored.IsEmpty()) return Rect();
    const std::string_view text(stored.Text(), stored.Length());
    int32_t edges[4] = {};
    size_t start = 0;
    // When no space is left, start stays where it is, so later passes take the same piece again.
    // The text "10 20" gives the edges 10, 20, 20, 20.
    for (int32_t& edge : edges) {
        const size_t space = text.find(' ', start);
        std::string_view piece;
        if (space == std::string_view::npos) {
            // The rest serves every edge still missing.
            piece = text.substr(start);
        } else {
            piece = text.substr(start, space - start);
            start = space + 1;
        }
        edge = String(std::string(piece).c_str()).ToLong();
    }
    return Rect(edges[0], edges[1], edges[2], edges[3]);
}

void Settings::ReadTextList(const String& section, const String& name, Sequence<String>& list,
                            int32_t scope) const {
    // Emptied before the read, so a missing value leaves no items from an earlier use of the list.
    list.RemoveAll();
    const String stored = ReadText(section, name, scope);
    if (stored.IsEmpty()) return;
    const std::string_view text(stored.Text(), stored.Length());
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(kListSeparator, start);
        // Empty items between separators are kept, and a separator at the very end yields one more
        // empty item. The loop therefore adds one item more than there are separators.
        const std::string_view item = text.substr(start, end == std::string_view::npos ? end : end - start);
        list.AddTail(String(std::string(item).c_str()));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

bool Settings::ReadBytes(const String& section, const String& name, void* buffer, uint32_t size,
                         int32_t scope) const {
    // Bad arguments return before the buffer is touched, unlike a missing value, which zeroes it.
    // An empty section or name is refused here, although the other readers pass it on.
    if (section.IsEmpty() || name.IsEmpty() || size == 0 || buffer == nullptr) return false;
    const std::optional<SettingsValue> value = Query(scope, SectionPath(section), name);
    // A value larger than the buffer fails the read as the registry does.
    if (!value || value->data.size() > size) {
        std::memset(buffer, 0, size);
        return false;
    }
    // An empty value is skipped because its data pointer may be null, which memcpy does not allow
    // even for no bytes. With a 3-byte value and a size of 8, the first three bytes are replaced,
    // the other five keep their old contents and the result is false.
    if (!value->data.empty()) std::memcpy(buffer, value->data.data(), value->data.size());
    return value->data.size() == size;
}

// A result of 0 means either a missing value or an empty one; ValueExists tells them apart.
uint32_t Settings::ValueSize(const String& section, const String& name, int32_t scope) const {
    const std::optional<SettingsValue> value = Query(scope, SectionPath(section), name);
    return value ? static_cast<uint32_t>(value->data.size()) : 0;
}

bool Settings::ValueExists(const String& section, const String& name, int32_t scope) const {
    return Query(scope, SectionPath(section), name).has_value();
}

bool Settings::SectionExists(const String& section, int32_t scope) const {
    return !OpenSectionKey(scope, section, 0).empty();
}

bool Settings::ProductKeyExists(int32_t scope) const { return !OpenProductKey(scope, 0).empty(); }

bool Settings::PublisherKeyExists(int32_t scope) const { return !OpenPublisherKey(scope, 0).empty(); }

void Settings::WriteNumber(const String& section, const String& name, int32_t value, int32_t scope) {
    Store(scope, SectionPath(section), name, SettingsValue::Number(static_cast<uint32_t>(value)));
}

void Settings::WriteShort(const String& section, const String& name, int16_t value, int32_t scope) {
    WriteNumber(section, name, value, scope);
}

// The value is widened without a sign, so 65535 is stored as FF FF 00 00, where WriteShort would
// extend the sign bit.
void Settings::WriteUShort(const String& section, const String& name, uint16_t value, int32_t scope) {
    WriteNumber(section, name, value, scope);
}

void Settings::WriteText(const String& section, const String& name, const String& text, int32_t scope) {
    Store(scope, SectionPath(section), name, SettingsValue::Text(std::string_view(text.Text(), text.Length())));
}

void Settings::WriteReal(const String& section, const String& name, double value, int32_t scope) {
    // The largest double has 309 digits before the point; with the sign, the point, six decimals
    // and the NUL that is 318 characters. Six decimals are all that survive a round trip:
    // 0.0000001 is stored as 0.000000.
    char text[400];
    std::snprintf(text, sizeof text, "%.6f", value);
    WriteText(section, name, String(text), scope);
}

void Settings::WriteRect(const String& section, const String& name, const Rect& rect, int32_t scope) {
    // Four edges of at most 11 characters, three spaces and the NUL need 48 characters.
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %d %d", rect.left, rect.top, rect.right, rect.bottom);
    WriteText(section, name, String(text), scope);
}

// The items "", "a", "", "b" are stored as a, two separators and b, and ReadTextList gives back
// three items: "a", "", "b". A null item counts as an empty one.
void Settings::WriteTextList(const String& section, const String& name, Sequence<String>& list, int32_t scope) {
    std::string text;
    const int32_t count = static_cast<int32_t>(list.Count());
    for (int32_t i = 0; i < count; ++i) {
        const String* item = list.SeekValue(i);
        // Leading empty items leave no trace: a separator goes only after text.
        if (!text.empty()) text += kListSeparator;
        if (item != nullptr) text.append(item->Text(), item->Length());
    }
    Store(scope, SectionPath(section), name, SettingsValue::Text(text));
}

void Settings::WriteBytes(const String& section, const String& name, const void* data, uint32_t size,
                          int32_t scope) {
    const std::string path = SectionPath(section);
    // Null data is treated like size 0. A value already stored under the name stays as it was.
    if (size == 0 || data == nullptr) {
        OpenPath(scope, path, true);
        return;
    }
    Store(scope, path, name, SettingsValue::Bytes(data, size));
}

bool Settings::DeleteValue(const String& section, const String& name, int32_t scope) {
    const std::string path = OpenSectionKey(scope, section, 0);
    return !path.empty() && PlatformSettings().DeleteValue(RootOf(scope), path, name.Text());
}

// Asks the store to delete the section's key in one call, without walking its subkeys as
// DeleteKeyTree does.
bool Settings::DeleteSection(const String& section, int32_t scope) {
    // An empty section would name the product's key itself, which is not a section.
    if (section.IsEmpty() || OpenProductKey(scope, 0).empty()) return false;
    return PlatformSettings().DeleteKey(RootOf(scope), SectionPath(section));
}

// The publisher's key is opened as the parent, and DeleteKeyTree appends the product to it. An
// empty product is refused, since it names no key of its own.
bool Settings::DeleteProductKey(int32_t scope) {
    const std::string publisher = OpenPublisherKey(scope, 0);
    if (publisher.empty() || fProduct.IsEmpty()) return false;
    return DeleteKeyTree(PlatformSettings(), scope, publisher, fProduct.Text());
}

bool Settings::DeletePublisherKey(int32_t scope) {
    const std::string software = OpenSoftwareKey(scope, 0);
    if (software.empty() || fPublisher.IsEmpty()) return false;
    return DeleteKeyTree(PlatformSettings(), scope, software, fPublisher.Text());
}

// Works depth first: a key's subkeys are removed before the key itself. An empty name or a missing
// key gives false and deletes nothing.
bool DeleteKeyTree(SettingsStore& store, int32_t scope, const std::string& parent, const std::string& name) {
    const std::string path = parent.empty() ? name : parent + "\\" + name;
    if (name.empty() || !store.KeyExists(RootOf(scope), path)) return false;
    bool removedAll = true;
    // Always the first subkey: each removal moves the next one to the front.
    for (;;) {
        const std::vector<std::string> subKeys = store.SubKeys(RootOf(scope), path);
        if (subKeys.empty()) break;
        if (!DeleteKeyTree(store, scope, path, subKeys.front())) {
            // The subkey that failed may still be first in the list, so going on could try it
            // forever. The key itself is still tried below, but the result stays false.
            removedAll = false;
            break;
        }
    }
    const bool deleted = store.DeleteKey(RootOf(scope), path);
    return removedAll && deleted;
}
