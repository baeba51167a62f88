/*
 * Packs what an asset shows or plays into one byte string, fDescriptor, and reads it back. The
 * kind in fFlags decides the layout: 0 a resource, 1 a file, 3 a file clip, 4 text, 5 a coloured
 * rectangle. The Append methods write fields in order; the Read methods take a position and move
 * it on, so readers must follow the order the writers used. Two further words each share a record
 * id with locale marks. Setters clear the descriptor, append the fields and then mark the object
 * changed, except for the in-memory clip setter.
 */
#include "content/KVAssetRef.h"

#include "content/AssetFormat.h"
#include "content/KVAssetCategory.h"
#include "content/KVName.h"
#include "content/KVTrigger.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

const RecordShape& KVAssetRef::Record()
{
    // The two Long fields go to the file as whole words, so the locale marks in their high bits
    // are stored together with the ids.
    static constexpr RecordDescription<KVAssetRef, 5> kRecord{{
        Text<&KVAssetRef::fDescriptor>("fDescriptor", 101),
        Long<&KVAssetRef::fNameAndLocales>("fNameAndLocales", 102),
        Long<&KVAssetRef::fTriggersAndLocales>("fTriggersAndLocales", 103),
        Byte<&KVAssetRef::fFlags>("fFlags", 104),
        Byte<&KVAssetRef::fCategoryNumber>("fCategoryNumber", 105),
    }};
    return kRecord;
}

// Empties the descriptor because its bytes only make sense for the old kind, so call this before
// appending fields. The kind goes in unmasked and must fit kKindMask, or it would alter the other
// flags. Marking the object changed is left to the caller.
void KVAssetRef::SetKind(uint8_t kind)
{
    fFlags = static_cast<uint8_t>((fFlags & ~kKindMask) | kind);
    fDescriptor.Assign("");
}

void KVAssetRef::ResetFields()
{
    fNameAndLocales = 0;
    fTriggersAndLocales = 0;
    fFlags = kNewKind;
    fCategoryNumber = 0;
}

namespace {

// Where each locale's mark sits: locales 1-7 in the trigger word from bit 30
// down, 8-15 in the name word from bit 31 down.
struct LocaleMark {
    bool inNameWord;
    int bit;
};

LocaleMark MarkOfLocale(int locale)
{
    // Locale 1 gives bit 30 and locale 7 gives bit 24. Bit 31 of the trigger word is not a locale:
    // it is the common version mark.
    if (locale <= 7) return {false, 31 - locale};
    // Locale 8 gives bit 31 and locale 15 gives bit 24.
    return {true, 39 - locale};
}

// Decimal text of a field's range; leading zeros are accepted ("007" is 7),
// anything else that is not a digit makes the whole field read as 0.
bool ParseDecimal(std::string_view text, bool allowSign, int64_t low, int64_t high, int64_t& value)
{
    bool negative = false;
    if (allowSign && !text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // Also catches a lone "-", whose sign has been removed by now.
    if (text.empty()) return false;
    int64_t magnitude = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        magnitude = magnitude * 10 + (ch - '0');
        // Stopping here keeps long digit runs from overflowing. The bound is high + 1 because the
        // lowest signed value has a magnitude one above the highest: -2147483648 must get through
        // the loop.
        if (magnitude > high + 1) return false;
    }
    value = negative ? -magnitude : magnitude;
    // The exact range test. With a high of 65535, the text "65536" passes the loop's bound and is
    // refused here.
    return value >= low && value <= high;
}

std::string_view View(const SafeString& text)
{
    return {text.CharPtr(0), text.Length()};
}

}  // namespace

bool KVAssetRef::HasLocale(int code) const
{
    // The check also keeps the shift valid, since MarkOfLocale does not test its argument.
    if (code < 1 || code > LocaleCount()) return false;
    const LocaleMark mark = MarkOfLocale(code);
    return ((mark.inNameWord ? fNameAndLocales : fTriggersAndLocales) >> mark.bit & 1u) != 0;
}

void KVAssetRef::SetLocale(int code, bool on)
{
    if (code < 1 || code > LocaleCount()) return;
    const LocaleMark mark = MarkOfLocale(code);
    SetMark(mark.inNameWord ? fNameAndLocales : fTriggersAndLocales, mark.bit, on);
}

bool KVAssetRef::HasExtraLocale(int n) const
{
    if (n < 1 || n > ExtraLocaleCount()) return false;
    // Extra locales are numbered on from the ordinary ones. With ten ordinary locales, extra 1 is
    // locale 11 and sits at bit 28. Only the name word is read, so LocaleCount() + n must be at
    // least 8.
    return (fNameAndLocales >> MarkOfLocale(LocaleCount() + n).bit & 1u) != 0;
}

void KVAssetRef::SetExtraLocale(int n, bool on)
{
    if (n < 1 || n > ExtraLocaleCount()) return;
    SetMark(fNameAndLocales, MarkOfLocale(LocaleCount() + n).bit, on);
}

bool KVAssetRef::HasLocales() const
{
    // The mask covers bits 24 to 30, the marks of locales 1 to 7. Bit 31 is left out, so an asset
    // with just the common version mark has no locales.
    return (fNameAndLocales & ~kIdMask) != 0 || (fTriggersAndLocales & 0x7F000000u) != 0;
}

void KVAssetRef::SetCommonVersion(bool on)
{
    SetMark(fTriggersAndLocales, 31, on);
}

// Changes one bit of the word and keeps the rest, including the record id that shares it. The word
// must be one of this object's own stored fields.
void KVAssetRef::SetMark(uint32_t& word, int bit, bool on)
{
    const uint32_t mask = 1u << bit;
    SetStoredField(this, word, on ? (word | mask) : (word & ~mask));
}

// Several locales can share a language, so one marked locale that maps to it is enough. Each loop
// passes 0 for the other argument of LanguageOfLocale, so that just one of its tables is used.
bool KVAssetRef::HasLanguage(int language) const
{
    for (int locale = 1; locale <= LocaleCount(); ++locale) {
        if (HasLocale(locale) && LanguageOfLocale(locale, 0) == language) return true;
    }
    for (int n = 1; n <= ExtraLocaleCount(); ++n) {
        if (HasExtraLocale(n) && LanguageOfLocale(0, n) == language) return true;
    }
    return false;
}

// A code from 1 to 10 wins over extra; 0 means that neither is in range. Codes 4 and 5 both give
// language 4, and codes 8 to 10 give 7. Results stay within 0 to 7, which the version slots in
// RewriteFile rely on.
int KVAssetRef::LanguageOfLocale(int code, int extra)
{
    static constexpr int kByCode[] = {0, 1, 2, 3, 4, 4, 5, 6, 7, 7, 7};
    static constexpr int kByExtra[] = {0, 2, 4, 5, 5, 7};
    if (code >= 1 && code <= 10) return kByCode[code];
    if (extra >= 1 && extra <= 5) return kByExtra[extra];
    return 0;
}

// A token is one length byte followed by that many bytes: a 3 at position 10 returns the bytes at
// 11 to 13 and leaves pos at 14. At the end of the descriptor the result is empty.
SafeString KVAssetRef::ReadToken(uint32_t& pos) const
{
    const std::string_view bytes = View(fDescriptor);
    if (pos >= bytes.size()) {
        pos = static_cast<uint32_t>(bytes.size());
        return SafeString();
    }
    const auto length = static_cast<uint8_t>(bytes[pos]);
    // The writers never make such a byte; taken as signed it would move the
    // position backwards, so it ends the descriptor instead.
    if (length >= 128) {
        pos = static_cast<uint32_t>(bytes.size());
        return SafeString();
    }
    // pos is below the size here, so pos + 1 is at most the size and substr cannot throw. A token
    // cut off by the end returns the bytes that are there.
    const std::string_view text = bytes.substr(pos + 1, length);
    pos = static_cast<uint32_t>(std::min<size_t>(pos + 1u + length, bytes.size()));
    return SafeString(text.data(), static_cast<uint32_t>(text.size()));
}

// A decimal count in a token comes first, then the raw bytes. "hello" is stored as 1, '5',
// "hello", so pos moves by 7. A count that does not parse reads as 0 and gives an empty text.
SafeString KVAssetRef::ReadLongText(uint32_t& pos) const
{
    const uint32_t count = ReadULongNumber(pos);
    const std::string_view bytes = View(fDescriptor);
    // substr throws for a start past the end, hence the clamp; it shortens a count that is too
    // large by itself.
    const std::string_view text = bytes.substr(std::min<size_t>(pos, bytes.size()), count);
    pos = static_cast<uint32_t>(pos + text.size());
    return SafeString(text.data(), static_cast<uint32_t>(text.size()));
}

SafeString KVAssetRef::ReadFileName(uint32_t& pos) const
{
    SafeString name = ReadLongText(pos);
    // Undoes the replacement made in AppendFileName, so callers see ordinary backslashes.
    name.ReplaceChar('\x7f', '\\');
    return name;
}

// Reads one raw byte with no length in front. At the end it gives 0 and leaves pos alone.
uint8_t KVAssetRef::ReadByte(uint32_t& pos) const
{
    const std::string_view bytes = View(fDescriptor);
    if (pos >= bytes.size()) return 0;
    return static_cast<uint8_t>(bytes[pos++]);
}

uint16_t KVAssetRef::ReadShortNumber(uint32_t& pos) const
{
    // The token is consumed even when its text is not a valid number, so the fields after it are
    // still read from the right place.
    const SafeString token = ReadToken(pos);
    int64_t value = 0;
    return ParseDecimal(View(token), false, 0, 65535, value) ? static_cast<uint16_t>(value) : 0;
}

int32_t KVAssetRef::ReadLongNumber(uint32_t& pos) const
{
    const SafeString token = ReadToken(pos);
    int64_t value = 0;
    return ParseDecimal(View(token), true, INT32_MIN, INT32_MAX, value) ? static_cast<int32_t>(value) : 0;
}

uint32_t KVAssetRef::ReadULongNumber(uint32_t& pos) const
{
    const SafeString token = ReadToken(pos);
    int64_t value = 0;
    return ParseDecimal(View(token), false, 0, UINT32_MAX, value) ? static_cast<uint32_t>(value) : 0;
}

AssetColor KVAssetRef::ReadColor(uint32_t& pos) const
{
    // Each read moves pos, so these separate statements fix the order as red, green, blue,
    // matching AppendColor.
    AssetColor color;
    color.red = ReadCharNumber(pos);
    color.green = ReadCharNumber(pos);
    color.blue = ReadCharNumber(pos);
    return color;
}

AssetRect KVAssetRef::ReadRect(uint32_t& pos) const
{
    AssetRect rect;
    rect.left = ReadLongNumber(pos);
    rect.top = ReadLongNumber(pos);
    rect.right = ReadLongNumber(pos);
    rect.bottom = ReadLongNumber(pos);
    return rect;
}

void KVAssetRef::AppendToken(const String& text)
{
    // A token holds at most 127 bytes: a longer one would read back as the
    // end of the descriptor.
    const uint32_t length = std::min<uint32_t>(text.Length(), 127);
    fDescriptor.AppendChar(static_cast<char>(length));
    fDescriptor.AppendRange(text.CharPtr(0), length);
}

void KVAssetRef::AppendByte(uint8_t byte)
{
    fDescriptor.AppendChar(static_cast<char>(byte));
}

// A 32-bit number has at most ten digits, so AppendToken's length limit never shortens it.
void KVAssetRef::AppendULongNumber(uint32_t value)
{
    const std::string text = std::to_string(value);
    AppendToken(SafeString(text.c_str()));
}

void KVAssetRef::AppendLongNumber(int32_t value)
{
    const std::string text = std::to_string(value);
    AppendToken(SafeString(text.c_str()));
}

void KVAssetRef::AppendLongText(const String& text)
{
    // Writing the length as its own token lets the text be longer than the 127 bytes a token can
    // hold, and lets it contain any byte value.
    AppendULongNumber(text.Length());
    fDescriptor.AppendRange(text.CharPtr(0), text.Length());
}

void KVAssetRef::AppendFileName(const String& name)
{
    // The replacement is made in a copy, so the caller's name keeps its backslashes.
    SafeString stored(name);
    stored.ReplaceChar('\\', '\x7f');
    AppendLongText(stored);
}

void KVAssetRef::AppendColor(const AssetColor& color)
{
    AppendULongNumber(color.red);
    AppendULongNumber(color.green);
    AppendULongNumber(color.blue);
}

void KVAssetRef::AppendRect(const AssetRect& rect)
{
    AppendLongNumber(rect.left);
    AppendLongNumber(rect.top);
    AppendLongNumber(rect.right);
    AppendLongNumber(rect.bottom);
}

SafeString KVAssetRef::GetFileName(uint32_t* start, uint32_t* end) const
{
    uint32_t pos = 0;
    SafeString name = ReadFileName(pos);
    // Only a clip stores times in its head. For other kinds start and end are not written, so
    // callers set them beforehand, as AddVersion does with 0.
    if (GetKind() == 3) {
        if (start != nullptr) *start = ReadMilliseconds(pos);
        if (end != nullptr) *end = ReadMilliseconds(pos);
    }
    return name;
}

// Skips the head, then walks the version entries: index, file name, start, end. An index of -1
// takes the first entry. When nothing matches, the name is empty and both times are 0.
SafeString KVAssetRef::FindVersion(int32_t index, uint32_t* start, uint32_t* end) const
{
    if (start != nullptr) *start = 0;
    if (end != nullptr) *end = 0;
    uint32_t pos = 0;
    ReadFileName(pos);
    if (GetKind() == 3) {
        ReadMilliseconds(pos);
        ReadMilliseconds(pos);
    }
    // Skips the long text that WriteFileHead puts between the head and the versions.
    ReadLongText(pos);
    // Every read moves pos forward or to the end, so the walk ends.
    while (pos < fDescriptor.Length()) {
        const uint32_t entryIndex = ReadULongNumber(pos);
        // The search relies on ascending indexes: looking for 3 among entries 1, 2 and 5 stops at
        // 5.
        if (index != -1 && entryIndex > static_cast<uint32_t>(index)) break;
        SafeString name = ReadFileName(pos);
        const uint32_t entryStart = ReadMilliseconds(pos);
        const uint32_t entryEnd = ReadMilliseconds(pos);
        if (index == -1 || entryIndex == static_cast<uint32_t>(index)) {
            if (start != nullptr) *start = entryStart;
            if (end != nullptr) *end = entryEnd;
            return name;
        }
    }
    return SafeString();
}

// Builds the descriptor anew around a new head while keeping the versions already there. They are
// first copied into slots numbered by version index, because WriteFileHead empties the descriptor
// they are read from. The object is not marked changed here.
void KVAssetRef::RewriteFile(uint8_t kind, const SafeString& name, uint32_t start, uint32_t end, bool addVersion,
                             uint32_t index, const String& versionName, uint32_t versionStart,
                             uint32_t versionEnd)
{
    struct Slot {
        SafeString name;
        uint32_t start = 0;
        uint32_t end = 0;
    };
    std::array<Slot, 9> slots;
    if (IsFileBased()) {
        auto fill = [&](int slot) { slots[slot].name = FindVersion(slot, &slots[slot].start, &slots[slot].end); };
        if (HasOnlyCommonVersion()) {
            fill(0);
        } else {
            // Slot 8 holds the common version when language versions stand beside it; an asset
            // with only the common version uses slot 0. Versions of languages without a mark are
            // not copied and so drop out.
            if (HasCommonVersion()) fill(8);
            for (int language = 1; language <= 7; ++language) {
                if (HasLanguage(language)) fill(language);
            }
        }
    }
    // Must come after the slots are filled: FindVersion uses the old kind to decide whether the
    // head holds two times to skip. Changing from 1 to 3 earlier would make it misread the old
    // descriptor.
    fFlags = static_cast<uint8_t>((fFlags & ~kKindMask) | (kind & kKindMask));
    WriteFileHead(kind, name, start, end);
    // Going through the slots from 0 to 8 writes the kept versions in the ascending order
    // FindVersion expects. An empty name marks a slot without a version.
    for (uint32_t slot = 0; slot < slots.size(); ++slot) {
        if (slots[slot].name.IsEmpty()) continue;
        AppendULongNumber(slot);
        AppendFileName(slots[slot].name);
        AppendMilliseconds(slots[slot].start);
        AppendMilliseconds(slots[slot].end);
    }
    if (addVersion) {
        AppendULongNumber(index);
        AppendFileName(versionName);
        AppendMilliseconds(versionStart);
        AppendMilliseconds(versionEnd);
    }
}

// Starts a file descriptor: the name, two times for a clip, then an empty long text. For kind 1
// and "a.wav" that is 1, '5', "a.wav", 1, '0', nine bytes in all. It leaves fFlags alone, so kind
// must agree with the kind stored there.
void KVAssetRef::WriteFileHead(uint8_t kind, const SafeString& name, uint32_t start, uint32_t end)
{
    fDescriptor.Assign("");
    AppendFileName(name);
    if (kind == 3) {
        AppendMilliseconds(start);
        AppendMilliseconds(end);
    }
    // FindVersion always skips one long text here; without it the first version's index would be
    // taken for that text's length.
    AppendLongText(SafeString(""));
}

void KVAssetRef::SetFile(const String& name)
{
    RewriteFile(1, SafeString(name), 0, 0, false, 0, SafeString(), 0, 0);
    MarkChanged();
}

void KVAssetRef::SetFileClip(const String& name, uint32_t start, uint32_t end)
{
    RewriteFile(3, SafeString(name), start, end, false, 0, SafeString(), 0, 0);
    MarkChanged();
}

// Same result as SetFileClip, but the object is not marked changed.
void KVAssetRef::SetFileClipInMemory(const String& name, uint32_t start, uint32_t end)
{
    RewriteFile(3, SafeString(name), start, end, false, 0, SafeString(), 0, 0);
}

void KVAssetRef::AddVersion(uint32_t index, const String& name, uint32_t start, uint32_t end)
{
    uint32_t oldStart = 0;
    uint32_t oldEnd = 0;
    // The present file is read out first, since RewriteFile clears the descriptor. An asset that
    // was not file based becomes kind 1 with an empty file name and the new version behind it.
    const SafeString oldName = IsFileBased() ? GetFileName(&oldStart, &oldEnd) : SafeString();
    const uint8_t kind = IsFileBased() ? GetKind() : 1;
    RewriteFile(kind, oldName, oldStart, oldEnd, true, index, name, start, end);
    MarkChanged();
}

void KVAssetRef::RemoveVersions()
{
    if (!IsFileBased()) return;
    uint32_t start = 0;
    uint32_t end = 0;
    const SafeString name = GetFileName(&start, &end);
    const uint8_t kind = GetKind();
    // Writing the head alone is what drops the versions. Kind, file, clip times and locale marks
    // stay.
    WriteFileHead(kind, name, start, end);
    MarkChanged();
}

void KVAssetRef::SetColorRect(const AssetColor& color, const AssetRect& rect)
{
    SetKind(5);
    AppendColor(color);
    AppendRect(rect);
    MarkChanged();
}

// Does not test the kind; the fields only mean a colour and a rectangle for kind 5. Numbers
// missing from a short descriptor read as 0.
void KVAssetRef::GetColorRect(AssetColor& color, AssetRect& rect) const
{
    uint32_t pos = 0;
    color = ReadColor(pos);
    rect = ReadRect(pos);
}

void KVAssetRef::SetTextContent(const String& text, const AssetColor& color, const AssetRect& rect)
{
    SetKind(4);
    // Text comes first, then colour and rectangle; GetTextContent reads them in the same order.
    AppendLongText(text);
    AppendColor(color);
    AppendRect(rect);
    MarkChanged();
}

void KVAssetRef::GetTextContent(SafeString& text, AssetColor& color, AssetRect& rect) const
{
    uint32_t pos = 0;
    text = ReadLongText(pos);
    color = ReadColor(pos);
    rect = ReadRect(pos);
}

KVAssetRef::KVAssetRef(const KVAssetRef& other)
{
    CopyFrom(other);
}

KVAssetRef& KVAssetRef::operator=(const KVAssetRef& other)
{
    // Assigning an object to itself does nothing, so it is not marked changed either.
    if (&other != this) CopyFrom(other);
    return *this;
}

void KVAssetRef::CopyFrom(const KVAssetRef& other)
{
    fDescriptor = other.fDescriptor;
    if (GameDatabase* database = CurrentGameDatabase(); database != nullptr) {
        // The name is carried over as text through SetNameText, not by copying the other's name
        // id. Without a current database this step is skipped and the asset keeps its own name id.
        const SafeString name = other.GetName(database);
        uint32_t id = GetNameId();
        SetNameText(database, name, this, &id);
        fNameAndLocales = KeepMarks(fNameAndLocales, id);
    }
    // The other's id bits are masked off, so only its locale marks are added to the name word.
    fNameAndLocales |= other.fNameAndLocales & ~kIdMask;
    fTriggersAndLocales = other.fTriggersAndLocales;
    fCategoryNumber = other.fCategoryNumber;
    fFlags = other.fFlags;
    MarkChanged();
}

bool KVAssetRef::Equals(const KVAssetRef& other) const
{
    // Names are compared as text, so equal names held by different name records still match.
    return View(fDescriptor) == View(other.fDescriptor) && View(GetName()) == View(other.GetName()) &&
           fTriggersAndLocales == other.fTriggersAndLocales && fCategoryNumber == other.fCategoryNumber &&
           fFlags == other.fFlags;
}

SafeString KVAssetRef::GetName(GameDatabase* database) const
{
    return GetNameText(NameDatabase(database), GetNameId());
}

SafeString KVAssetRef::GetSecondName(GameDatabase* database) const
{
    return GetSecondNameText(NameDatabase(database), GetNameId());
}

void KVAssetRef::SetName(const String& text, GameDatabase* database)
{
    database = NameDatabase(database);
    if (database == nullptr) return;
    // The id shares its word with locale marks, so SetNameText works on a local copy and SetNameId
    // puts the result back.
    uint32_t id = GetNameId();
    SetNameText(database, text, this, &id);
    SetNameId(id);
}

void KVAssetRef::SetSecondName(const String& text, GameDatabase* database)
{
    database = NameDatabase(database);
    if (database == nullptr) return;
    uint32_t id = GetNameId();
    SetSecondNameText(database, text, this, &id);
    SetNameId(id);
}

namespace {

// What a stored resource kind reads back as, indexed by kind. Stored records
// read the pattern, sound and palette kinds back as "Unknown", unlike the
// format a resource type itself maps to (ResourceKindFromType).
constexpr uint32_t kStoredKindFormats[] = {6, 12, 7, 31, 13, 31, 26, 31, 31};

constexpr uint32_t kUnknownFormat = 31;

}  // namespace

int32_t KVAssetRef::ResourceKindOfType(uint32_t type)
{
    return static_cast<int32_t>(ResourceKind::FromType(type).Kind());
}

uint32_t KVAssetRef::ResourceFormatOfType(uint32_t type)
{
    // The table has nine entries and the index is not checked, so this relies on the kind being 0
    // to 8.
    return kStoredKindFormats[ResourceKindOfType(type)];
}

void KVAssetRef::SetResource(uint32_t number, uint32_t type)
{
    SetKind(0);
    // The kind comes first, then the number: kind 2 and number 130 are stored as 1, '2', 3, "130".
    AppendLongNumber(ResourceKindOfType(type));
    AppendULongNumber(number);
    MarkChanged();
}

uint32_t KVAssetRef::GetResource(uint32_t& type) const
{
    uint32_t pos = 0;
    const int32_t kind = ReadLongNumber(pos);
    const uint32_t number = ReadULongNumber(pos);
    // For a kind outside 0 to 8 type is left as the caller set it, while the number is still
    // returned.
    if (kind >= 0 && kind <= 8) ResourceKind(static_cast<uint32_t>(kind)).WindowsType(type);
    return number;
}

uint32_t KVAssetRef::GetResourceFormat() const
{
    uint32_t pos = 0;
    const int32_t kind = ReadLongNumber(pos);
    // Kind 2 gives format 7 and kind 9 gives 31. An empty descriptor reads as kind 0 and so gives
    // 6.
    return kind >= 0 && kind <= 8 ? kStoredKindFormats[kind] : kUnknownFormat;
}

uint32_t KVAssetRef::GetFileFormat() const
{
    return AssetFormat::FromPath(GetFileName()).Code();
}

uint32_t KVAssetRef::GetVersionFormat(int32_t index) const
{
    return AssetFormat::FromPath(FindVersion(index)).Code();
}

uint32_t KVAssetRef::GetFormat() const
{
    switch (GetKind()) {
        case 0:
            return GetResourceFormat();
        case 1:
        case 3:
            return GetFileFormat();
        case 4:
            return AssetFormat::kText;
        case 5:
            return AssetFormat::kColorRect;
        default:
            return AssetFormat::kUnknown;
    }
}

// Only file-based assets have versions, so for the others the index has no effect. An index of -1
// asks for the first version.
uint32_t KVAssetRef::GetFormatForLanguage(int32_t index) const
{
    return IsFileBased() ? GetVersionFormat(index) : GetFormat();
}

// Uses the same cases as GetFormat, so a new kind has to be added to both switches.
uint32_t KVAssetRef::GetMediaCategory() const
{
    switch (GetKind()) {
        case 0:
            return AssetFormat::CategoryOf(GetResourceFormat());
        case 1:
        case 3:
            return AssetFormat::CategoryOf(GetFileFormat());
        case 4:
            return AssetFormat::kTextCategory;
        case 5:
            return AssetFormat::kStill;
        default:
            return AssetFormat::kUnknownCategory;
    }
}

ObjectRef<KVTriggerList> KVAssetRef::GetTriggerList(GameDatabase* database) const
{
    return FindContent<KVTriggerList>(static_cast<int32_t>(GetTriggerListId()), database);
}

// Walks the categories and returns the first one with this asset's number, so with duplicates the
// order of the selection decides. Number 0 means no category and skips the walk.
ObjectRef<KVAssetCategory> KVAssetRef::FindCategory(GameDatabase* database) const
{
    if (fCategoryNumber == 0) return {};
    ObjectSelection categories = SelectClass(KVAssetCategory::kClassId, database);
    while (CNeoPersist* next = categories.NextObject()) {
        // Takes over the reference that NextObject hands out and releases it at the end of each
        // pass. The returned ObjectRef holds its own, so the match outlives this one.
        ObjectRef<CNeoPersist> held(next, kAdoptRef);
        auto* category = dynamic_cast<KVAssetCategory*>(next);
        if (category != nullptr && category->GetCategoryNumber() == fCategoryNumber) {
            return ObjectRef<KVAssetCategory>(category);
        }
    }
    return {};
}

uint32_t KVAssetRef::FindCategoryId() const
{
    const ObjectRef<KVAssetCategory> category = FindCategory(CurrentGameDatabase());
    return category.IsNull() ? 0 : static_cast<uint32_t>(category->fID);
}

// Reads past the fields of the asset's kind and counts what is left: a resource whose fields take
// 6 bytes of an 8-byte descriptor gives 2.
uint32_t KVAssetRef::BytesAfterLastField() const
{
    uint32_t pos = 0;
    switch (GetKind()) {
        case 0:
            ReadLongNumber(pos);
            ReadULongNumber(pos);
            break;
        case 4:
            ReadLongText(pos);
            ReadColor(pos);
            ReadRect(pos);
            break;
        case 5:
            ReadColor(pos);
            ReadRect(pos);
            break;
        default:
            // File kinds end in a list of versions that runs to the end of the descriptor, so no
            // fixed last field exists to measure from.
            return 0;
    }
    const size_t size = View(fDescriptor).size();
    return pos < size ? static_cast<uint32_t>(size - pos) : 0;
}

std::vector<std::string> DescriptorTailWarnings(ObjectDatabase& database)
{
    std::vector<std::string> warnings;
    ObjectSelection assets(KVAssetRef::kClassId, &database, nullptr);
    while (CNeoPersist* const next = assets.NextObject()) {
        const ObjectRef<CNeoPersist> held(next, kAdoptRef);
        const auto* const asset = dynamic_cast<const KVAssetRef*>(next);
        // An object that is not a KVAssetRef counts as having no extra bytes and gives no warning.
        const uint32_t extra = asset != nullptr ? asset->BytesAfterLastField() : 0;
        if (extra != 0) {
            warnings.push_back("asset " + std::to_string(asset->fID) + ": " + std::to_string(extra) +
                               (extra == 1 ? " byte" : " bytes") + " after the descriptor's last field");
        }
    }
    return warnings;
}
