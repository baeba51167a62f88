#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "content/StoredField.h"
#include "content/GameDatabase.h"
#include "core/Font.h"
#include "core/ObjectRef.h"
#include "core/String.h"
#include "objectdb/lists/RecordFields.h"

// One piece of the game's media: a file or a clip of it (with a version per
// language), a resource, a text with its colour and box, or a coloured
// rectangle. The content sits in one packed text, the descriptor, whose layout
// follows the kind.
//
// Stored record after the persistent prefix:
//   0   text  fDescriptor           (101)
//   +0  u32   fNameAndLocales       (102)  bits 0-23 KVName id, 24-31 locale marks 8-15
//   +4  u32   fTriggersAndLocales   (103)  bits 0-23 KVTriggerList id, 24-30 locale
//                                          marks 1-7, 31 the common-version mark
//   +8  u8    fFlags                (104)  bits 0-2 the kind, 3-7 presentation flags
//   +9  u8    fCategoryNumber       (105)  the KVAssetCategory's number, 0 none
// The two ids share their words with the marks: every setter of an id keeps
// bits 24-31.
//
// Descriptor grammar, read from position 0 as a sequence of fields:
//   token      one length byte L, then L bytes
//   number     a token holding a decimal number
//   long text  a number token N, then N raw bytes (may exceed 127, any byte)
//   file name  a long text with every backslash stored as byte 127
// A version entry is: number index (0-8), file name, start, end. Entries stand
// in ascending index order.
// (1) Every read stays inside the descriptor: a length byte of 128 or more ends
//     the descriptor, and a field that runs past the end is cut there.
// (2) Every read moves the position forward, so a walk over the fields ends.
class KVAssetCategory;
class KVTriggerList;

struct AssetColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t unused = 0;
    bool operator==(const AssetColor&) const = default;
};

struct AssetRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const AssetRect&) const = default;
};

class KVAssetRef : public DescribedPersist<KVAssetRef> {
public:
    static constexpr int32_t kClassId = 53;
    static const RecordShape& Record();

    // Kind of a new asset: nothing in the descriptor.
    static constexpr uint8_t kNewKind = 6;
    static constexpr uint8_t kKindMask = 0x07;
    static constexpr uint32_t kIdMask = 0x00FFFFFF;

    KVAssetRef() = default;
    // The copy gets a KVName of its own holding the source's name text, and
    // exactly the source's locale marks.
    KVAssetRef(const KVAssetRef& other);
    // Sets the source's name text into the target's own KVName and adds the
    // source's marks of locales 8-15 to the target's.
    KVAssetRef& operator=(const KVAssetRef& other);
    using DescribedPersist<KVAssetRef>::CopyFrom;
    void CopyFrom(const KVAssetRef& other);

    // Locale marks 8-15 are not compared.
    bool Equals(const KVAssetRef& other) const;
    bool NotEquals(const KVAssetRef& other) const { return !Equals(other); }
    bool Greater(const KVAssetRef&) const { return false; }

    SafeString GetName(GameDatabase* database = nullptr) const;
    SafeString GetSecondName(GameDatabase* database = nullptr) const;
    void SetName(const String& text, GameDatabase* database = nullptr);
    void SetSecondName(const String& text, GameDatabase* database = nullptr);

    const SafeString& Descriptor() const { return fDescriptor; }

    uint8_t GetKind() const { return fFlags & kKindMask; }
    // Replaces the kind (higher bits of kind are ORed into the flags) and
    // empties the descriptor, whose layout follows the kind; does not mark the
    // asset changed.
    void SetKind(uint8_t kind);
    bool IsResource() const { return GetKind() == 0; }
    bool IsFileBased() const { return GetKind() == 1 || GetKind() == 3; }

    uint32_t GetNameId() const { return fNameAndLocales & kIdMask; }
    uint32_t GetTriggerListId() const { return fTriggersAndLocales & kIdMask; }
    // Null when the id names no trigger list.
    ObjectRef<KVTriggerList> GetTriggerList(GameDatabase* database = nullptr) const;
    // Bits of id above the 24 an id has are dropped, not spilled into the
    // marks.
    void SetNameId(uint32_t id) { SetStoredField(this, fNameAndLocales, KeepMarks(fNameAndLocales, id)); }
    void SetTriggerListId(uint32_t id) { SetStoredField(this, fTriggersAndLocales, KeepMarks(fTriggersAndLocales, id)); }

    uint8_t GetCategoryNumber() const { return fCategoryNumber; }
    void SetCategoryNumber(uint8_t number) { SetStoredField(this, fCategoryNumber, number); }
    // The first category of the content store, in the store's order, whose
    // number is the asset's; null for number 0 (no category) or none found.
    ObjectRef<KVAssetCategory> FindCategory(GameDatabase* database = nullptr) const;
    // The same search in the current database: the category's id, or 0.
    uint32_t FindCategoryId() const;

    // The defaults of every field but the descriptor; does not mark changed.
    void ResetFields();

    // Presentation flags. Bit 5 is reported in place (0 or 0x20).
    bool GetFlag3() const { return (fFlags & 0x08) != 0; }
    void SetFlag3(bool on) { SetFlagBit(0x08, on); }
    bool HasHotspots() const { return (fFlags & 0x10) != 0; }
    void SetHasHotspots(bool on) { SetFlagBit(0x10, on); }
    uint8_t GetFlag5() const { return fFlags & 0x20; }
    void SetFlag5(uint8_t bit) { SetStoredField(this, fFlags, (fFlags & ~0x20) | bit); }
    bool GetFlag6() const { return (fFlags & 0x40) != 0; }
    void SetFlag6(bool on) { SetFlagBit(0x40, on); }
    bool GetFlag7() const { return (fFlags & 0x80) != 0; }
    void SetFlag7(bool on) { SetFlagBit(0x80, on); }

    // Locales 1-10 by code, 11-15 as extra locale 1-5.
    static constexpr int LocaleCount() { return 10; }
    static constexpr int ExtraLocaleCount() { return 5; }
    bool HasLocale(int code) const;
    void SetLocale(int code, bool on);
    bool HasExtraLocale(int n) const;
    void SetExtraLocale(int n, bool on);
    bool HasLocales() const;
    bool HasCommonVersion() const { return (fTriggersAndLocales & 0x80000000u) != 0; }
    void SetCommonVersion(bool on);
    bool HasOnlyCommonVersion() const { return HasCommonVersion() && !HasLocales(); }
    bool HasLanguage(int language) const;
    static int LanguageOfLocale(int code, int extra);

    // Field readers: pos is read and moved past the field.
    SafeString ReadToken(uint32_t& pos) const;
    SafeString ReadLongText(uint32_t& pos) const;
    SafeString ReadFileName(uint32_t& pos) const;
    uint8_t ReadByte(uint32_t& pos) const;
    uint8_t ReadCharNumber(uint32_t& pos) const { return static_cast<uint8_t>(ReadShortNumber(pos)); }
    uint16_t ReadShortNumber(uint32_t& pos) const;
    int32_t ReadLongNumber(uint32_t& pos) const;
    uint32_t ReadULongNumber(uint32_t& pos) const;
    uint32_t ReadMilliseconds(uint32_t& pos) const { return ReadULongNumber(pos); }
    AssetColor ReadColor(uint32_t& pos) const;
    AssetRect ReadRect(uint32_t& pos) const;

    // Field appenders: add one field at the end; do not mark changed.
    void AppendToken(const String& text);
    void AppendByte(uint8_t byte);
    void AppendCharNumber(uint32_t value) { AppendULongNumber(value & 0xFF); }
    void AppendShortNumber(uint32_t value) { AppendULongNumber(value & 0xFFFF); }
    void AppendULongNumber(uint32_t value);
    void AppendLongNumber(int32_t value);
    void AppendMilliseconds(uint32_t value) { AppendULongNumber(value); }
    void AppendLongText(const String& text);
    void AppendFileName(const String& name);
    void AppendColor(const AssetColor& color);
    void AppendRect(const AssetRect& rect);
    // A text asset keeps no font: appends nothing.
    void AppendFont(const Font&) {}

    SafeString GetFileName(uint32_t* start = nullptr, uint32_t* end = nullptr) const;
    // index -1 gives the first entry whatever its index.
    SafeString FindVersion(int32_t index, uint32_t* start = nullptr, uint32_t* end = nullptr) const;
    void SetFile(const String& name);
    void SetFileClip(const String& name, uint32_t start, uint32_t end);
    // As SetFileClip, but the asset is not marked changed: for a store the
    // program only reads, the clip lasts while a reference keeps this copy
    // loaded and never reaches the file.
    void SetFileClipInMemory(const String& name, uint32_t start, uint32_t end);
    void AddVersion(uint32_t index, const String& name, uint32_t start, uint32_t end);
    void RemoveVersions();

    // A resource names its type by the resource kind 0-8 of the media layer's
    // mapping; reading maps the kind back to a type code and an asset format.
    static int32_t ResourceKindOfType(uint32_t type);
    // The asset format of a resource of that type, as GetResourceFormat reads it
    // back from a resource asset.
    static uint32_t ResourceFormatOfType(uint32_t type);
    void SetResource(uint32_t number, uint32_t type);
    // type is written only for kinds that map back to a type code.
    uint32_t GetResource(uint32_t& type) const;
    uint32_t GetResourceFormat() const;

    // Asset formats and media categories (AssetFormat's codes), by kind: a
    // resource by its resource kind, a file by its name's extension, text and
    // colour by their kind; kinds 2, 6 and 7 are unknown.
    uint32_t GetFileFormat() const;
    uint32_t GetVersionFormat(int32_t index) const;
    uint32_t GetFormat() const;
    // A file's format is that of the language's version; other kinds as
    // GetFormat.
    uint32_t GetFormatForLanguage(int32_t index) const;
    uint32_t GetMediaCategory() const;
    // The system font: the font of a text asset is not stored.
    static Font GetFont() { return Font::FromKind(Font::kSystemKind); }

    void SetColorRect(const AssetColor& color, const AssetRect& rect);
    void GetColorRect(AssetColor& color, AssetRect& rect) const;
    void SetTextContent(const String& text, const AssetColor& color, const AssetRect& rect);
    void GetTextContent(SafeString& text, AssetColor& color, AssetRect& rect) const;
    // The font is neither stored nor given back.
    void SetTextContent(const String& text, const Font&, const AssetColor& color, const AssetRect& rect)
    {
        SetTextContent(text, color, rect);
    }
    void GetTextContent(SafeString& text, const Font&, AssetColor& color, AssetRect& rect) const
    {
        GetTextContent(text, color, rect);
    }

    // How many descriptor bytes follow the last field of the kind's layout:
    // a resource's two numbers, a text's long text, colour and box, a
    // colour's colour and box. Nothing reads such bytes. A file or clip ends
    // in version entries, which run to the end, and kinds 2, 6 and 7 have no
    // layout: 0 for them.
    uint32_t BytesAfterLastField() const;

    SafeString fDescriptor;
    uint32_t fNameAndLocales = 0;
    uint32_t fTriggersAndLocales = 0;
    uint8_t fFlags = kNewKind;
    uint8_t fCategoryNumber = 0;

private:
    void SetFlagBit(uint8_t mask, bool on)
    {
        SetStoredField(this, fFlags, on ? (fFlags | mask) : (fFlags & ~mask));
    }
    void SetMark(uint32_t& word, int bit, bool on);
    // Rewrites a file-based descriptor with kind, main file and times, keeping
    // the versions the locale marks still name.
    void RewriteFile(uint8_t kind, const SafeString& name, uint32_t start, uint32_t end, bool addVersion,
                     uint32_t index, const String& versionName, uint32_t versionStart, uint32_t versionEnd);
    // Starts the descriptor afresh with the main file (and its times for a
    // clip) and the empty text that ends the head.
    void WriteFileHead(uint8_t kind, const SafeString& name, uint32_t start, uint32_t end);
    void MarkChanged() { ApplyStateEvent(CNeoPersist::kEventModified); }

    static uint32_t KeepMarks(uint32_t word, uint32_t id) { return (word & ~kIdMask) | (id & kIdMask); }
};

class ObjectDatabase;

// A line for each asset of the database whose descriptor holds bytes after
// its last field ("asset 62868: 3 bytes after the descriptor's last field"),
// in the order of the assets' ids. Failures of the database pass to the
// caller's failure frame.
std::vector<std::string> DescriptorTailWarnings(ObjectDatabase& database);
