#pragma once

#include <cstdint>

#include "core/FormatArgs.h"

// The engine's text type: 8-bit Windows-1252 characters in a NUL-terminated heap
// buffer owned by the object. A String may hold no text at all (a null text
// pointer); that is distinct from "" in storage but equal to it in every length,
// emptiness and comparison question. SafeString never holds a null text.
//
// Buffers grow by the capacity rule (RoundCapacity) and are reused while they are
// large enough; operations report by result, 1 for done and 0 for nothing done or
// out of memory, and leave the text unchanged when they fail. Counts and start
// positions are unsigned 32-bit; String::kAll as a count means "to the end".
// Editing operations accept a source that lies inside the string's own buffer.

// Defined by the object database.
class CNeoBlobData;
class CNeoFormat;
class CNeoPersist;
// core/RecordBuffer.h
class RecordStream;
class String;

// The interface through which a text field of a persistent object is stored:
// the text lies in a block of its own (its bytes and a NUL) and the owner's
// record holds the block's file position and length.
class StorableText {
public:
    virtual ~StorableText() = default;

    // Writes the field's reference (and the text, when it changed); nothing
    // for a field that was never attached or read.
    virtual void WriteTo(RecordStream* stream, uint32_t tag) = 0;
    // Reads the reference and takes the block's text; a field without a block
    // does nothing when there is no owner.
    virtual void ReadFrom(RecordStream* stream, uint32_t tag, CNeoPersist* owner) = 0;
    // Marks a changed text for writing (its block's commit); false without a block.
    virtual bool Commit(RecordStream* stream, bool force, bool compact) = 0;
    // Gives the text its block and file space when the owner is added to a file.
    virtual void Attach(CNeoPersist* owner) = 0;
    // Gives the block's file space back.
    virtual void FreeStored() = 0;
    // The bytes the owner's record needs for the field.
    virtual uint32_t StoredSize(const CNeoFormat* format) const = 0;
};

// What the stored text operations need of the object database, which keeps
// the blocks; it installs itself at start-up (SetStoredTextService). Without
// it a string stores nothing and reads nothing.
class StoredTextService {
public:
    virtual ~StoredTextService() = default;

    virtual void WriteTo(String& text, CNeoBlobData*& blob, RecordStream* stream, uint32_t tag) = 0;
    virtual void ReadFrom(String& text, CNeoBlobData*& blob, RecordStream* stream, uint32_t tag,
                          CNeoPersist* owner) = 0;
    virtual bool Commit(String& text, CNeoBlobData*& blob, bool force, bool compact) = 0;
    virtual void Attach(String& text, CNeoBlobData*& blob, CNeoPersist* owner) = 0;
    virtual void FreeStored(CNeoBlobData* blob) = 0;
    virtual uint32_t StoredSize(const CNeoFormat* format) = 0;
    // Frees the block's bytes held in memory and the block itself.
    virtual void DestroyBlob(CNeoBlobData* blob) = 0;
};

// Installs the service (null removes it); returns the previous one.
StoredTextService* SetStoredTextService(StoredTextService* service);

class String : public StorableText {
public:
    static constexpr uint32_t kAll = 0xFFFFFFFE;

    // Number kinds of IsNumberOfKind.
    enum NumberKind : uint32_t {
        kShortKind = 0,
        kUShortKind = 1,
        kIntKind = 2,
        kUIntKind = 3,
        kLongKind = 4,
        kULongKind = 5,
        kInt64Kind = 6,
        kUInt64Kind = 7,
        kDecimalKind = 8,
    };

    String();
    String(const char* text);  // NOLINT: texts convert implicitly
    String(const String& other);
    // The first count characters (all when the text is shorter).
    String(const String& other, uint32_t count);
    String(const char* text, uint32_t count);
    // The first count characters in a buffer with room for `room` characters.
    String(const char* text, uint32_t count, uint32_t room);
    String(const String& other, uint32_t count, uint32_t room);
    // ch repeated count times; no text for a count of 0.
    String(char ch, uint32_t count);

    // Decimal texts of numbers.
    explicit String(int16_t value);
    explicit String(uint16_t value);
    explicit String(int32_t value);
    explicit String(uint32_t value);
    explicit String(int64_t value);
    explicit String(uint64_t value);
    // Fixed-point text with `digits` digits after the point (FromDouble).
    String(double value, uint32_t digits);

    ~String() override;

    // --- StorableText (kept in fBlob through the StoredTextService) ---
    void WriteTo(RecordStream* stream, uint32_t tag) override;
    void ReadFrom(RecordStream* stream, uint32_t tag, CNeoPersist* owner) override;
    bool Commit(RecordStream* stream, bool force, bool compact) override;
    void Attach(CNeoPersist* owner) override;
    void FreeStored() override;
    uint32_t StoredSize(const CNeoFormat* format) const override;
    // The stored-text block; null until the text is first attached or read.
    CNeoBlobData* StoredBlock() const { return fBlob; }

    // Both go through the virtual Assign, so a SafeString stays non-null.
    String& operator=(const String& other);
    String& operator=(const char* text);

    // --- Assignment (virtual: SafeString re-establishes its text after each) ---
    virtual int Assign(const char* text);
    // Nothing (0) when other is this very string.
    virtual int Assign(const String& other);
    // Exactly count bytes (NULs included) followed by a NUL.
    virtual int AssignBytes(const char* bytes, uint32_t count);
    // Wide text converted character by character to Windows-1252 ('?' for
    // characters it cannot show).
    virtual int Assign(const wchar_t* text);
    // The assignment worker: up to count characters from text + start. A start
    // beyond the source's end gives "". Returns 0 and changes nothing when text
    // is this string's own buffer; a null text frees the buffer.
    virtual int AssignRange(const char* text, uint32_t start, uint32_t count);
    virtual int AssignRange(const String& other, uint32_t start, uint32_t count);
    virtual int Fill(char ch, uint32_t count);
    virtual int AssignLeft(const char* text, uint32_t count);
    virtual int AssignLeft(const String& other, uint32_t count);

    // Length-prefixed text: p[0] characters from p + 1. 0 for null p.
    int AssignPascal(const unsigned char* p);
    // Assigns "" when there is no text.
    void EnsureText();

    // --- Length and capacity ---
    uint32_t Length() const;
    uint32_t MaxLength() const;
    uint32_t Capacity() const { return fCapacity; }
    bool IsEmpty() const;
    // Cuts the text to n characters, or extends it to n with fill (a NUL fill only
    // reserves room).
    int SetLength(uint32_t n, char fill);
    int Truncate(uint32_t n);
    // The text becomes "" keeping its buffer; no text stays no text.
    int Clear();
    // Frees the buffer: no text, capacity 0.
    void Release();
    // A new buffer for n bytes by the capacity rule, keeping the text cut to fit;
    // 0 frees the text.
    int SetCapacity(uint32_t n);

    // --- Character access ---
    // Out-of-range indexes give the shared NUL byte, whose writes change no string.
    // An index past the text's end (but inside the buffer) gives its NUL.
    char* CharAt(int32_t index);
    const char* CharAt(int32_t index) const;
    char* CharPtr(uint32_t index);
    const char* CharPtr(uint32_t index) const;
    // fText + index for any index inside the buffer, even past the NUL.
    char* RawCharAt(uint32_t index);
    int SetCharAt(uint32_t index, char ch);
    // index is cut to the length; at the end the character is appended.
    int SetChar(uint32_t index, char ch);
    const char* CharsFrom(uint32_t start, uint32_t end) const;

    // --- Editing ---
    int Append(const String& text);
    int AppendText(const char* text);
    int AppendCount(const char* text, uint32_t count);
    int AppendRange(const char* text, uint32_t count);
    int AppendChar(char ch);
    int AppendChars(char ch, uint32_t count);
    int AppendSpaces(uint32_t count);

    int Prepend(const char* text, uint32_t count);
    int Prepend(const String& text);
    int Prepend(const char* text);
    int PrependChar(char ch);
    int PrependChars(char ch, uint32_t count);
    int PrependSpaces(uint32_t count);

    // pos is cut to the length.
    int Insert(uint32_t pos, const char* text);
    int Insert(uint32_t pos, const char* text, uint32_t count);
    // Refuses a pos beyond the length.
    int InsertChars(uint32_t pos, char ch, uint32_t count);
    // Refuses a range that runs past the end; 1 only when text remained behind it.
    int Delete(uint32_t start, uint32_t count);

    int ReplaceCharAt(uint32_t pos, const char* text);
    int ReplaceAll(const String& find, const String& replacement, uint32_t from);
    int ReplaceChar(char from, char to);
    // Removes control characters (1 to 31), '<', '>', '|' and the characters of set.
    void RemoveChars(const String& set);
    void TrimLeading(char ch);
    void TrimLeft();
    void TrimRight();
    // Both change A-Z (a-z) only: the program sets no locale, and bytes
    // above 127 are left as they stand.
    void MakeUpper();
    void MakeLower();
    bool IsUpper() const;
    bool IsLower() const;
    // '\' travels as DEL (127) in packed file-name fields.
    String DecodeBackslashes() const;
    String EncodeBackslashes() const;
    // a + b, the worker of operator+(const String&, const char*).
    static String Concat(const String& a, const char* b);

    // --- Substrings ---
    String Mid(uint32_t start, uint32_t count) const;
    String Left(uint32_t count) const;
    String Right(uint32_t count) const;

    // --- Conversion and copying out ---
    const char* Text() const { return fText; }
    // Writes at most max wide characters including the terminating 0, always
    // terminated when max is not 0; 0 only for a null out.
    int ToWide(wchar_t* out, uint32_t max) const;
    // At most max characters and a NUL (out needs max + 1 bytes). Without text ""
    // is written and 0 returned; else 1 when a character was copied.
    int CopyTo(char* out, uint32_t max) const;
    int CopyTo(char* out) const;
    int CopyLeftTo(char* out, uint32_t count) const;
    int CopyInto(String& target) const;
    int CopyInto(String& target, uint32_t count) const;

    // --- Comparison (null and "" equal; unsigned bytes) ---
    int Compare(const String& other) const;
    int Compare(const char* text) const;
    int Compare(const char* text, bool caseSensitive) const;
    int CompareNoCase(const char* text) const;
    int CompareNoCase(const String& other) const;
    bool Equals(const String& other) const;
    bool Equals(const char* text) const;
    bool EqualsText(const char* text) const;
    bool NotEquals(const String& other) const;
    bool NotEquals(const char* text) const;

    // --- Search: character indexes, -1 for none; a start of kAll counts as 0 ---
    int32_t IndexOfChar(char ch) const;
    int32_t IndexOfChar(char ch, uint32_t from) const;
    int32_t LastIndexOfChar(char ch) const;
    // The search from the end: the NUL character is found at the length; -1
    // without text.
    int32_t LastIndexOfCharReverse(char ch) const;
    int32_t IndexOf(const char* text) const;
    int32_t IndexOf(const char* text, uint32_t from) const;
    int32_t LastIndexOf(const String& text) const;
    int32_t LastIndexOf(const char* text) const;
    int32_t IndexAfter(const String& text, uint32_t from) const;
    int32_t IndexAfter(const char* text, uint32_t from) const;
    int32_t IndexAfterChar(char ch, uint32_t from) const;
    bool Contains(const String& text) const;
    bool Contains(const char* text) const;
    uint32_t CountChar(char ch) const;
    uint32_t CountFrom(uint32_t start, uint32_t max) const;

    // --- Number texts ---
    // A plain decimal number: an optional leading '-', digits and (when allowed)
    // one '.'; at most 20 characters once normalised unless it has a point.
    bool IsNumericText(bool allowPoint) const;
    bool IsNumberOfKind(uint32_t kind) const;
    static bool IsUnsignedKind(uint32_t kind);
    // Leading zeros (and a run of leading '-') removed: "-007" gives "-7".
    String NormalizeNumber() const;
    // Bytes needed to hold the number: 2, 4 or 8, 0 when it fits no kind.
    uint32_t NumberSize() const;
    bool IsLongText() const;
    bool IsNonZeroNumberText() const;

    // Each gives 0 for a text that is not of its kind or does not convert back
    // to its own normalised form.
    int16_t ToShort() const;
    uint16_t ToUShort() const;
    int32_t ToInt() const;
    int32_t ToLong() const;
    uint32_t ToULong() const;
    void ToInt64(int64_t& out) const;
    void ToUInt64(uint64_t& out) const;
    double ToDouble() const;

    static String FromInt(int32_t value);
    static String FromLong(int32_t value);
    static String FromULong(uint32_t value);
    static String FromShort(int16_t value);
    static String FromUShort(uint16_t value);
    static String FromInt64(int64_t value);
    static String FromUInt64(uint64_t value);
    // value rounded half away from zero to `digits` places, always with a point
    // and at least one digit on each side: 100 with 0 digits gives "100.0".
    static String FromDouble(double value, int digits);

    int AssignNumber(int16_t value);
    int AssignNumber(uint16_t value);
    int AssignNumber(int32_t value);
    int AssignNumber(uint32_t value);
    int AssignDouble(double value, int digits);
    int AssignInt64(int64_t value);
    int AssignUInt64(uint64_t value);

    // --- Formatting, resource texts and four-character codes ---
    // Formats into this string in wsprintf's language (core/StringFormat.cpp), cut
    // at 1,023 characters.
    template <typename... Args>
    int Format(const char* format, const Args&... args);
    int FormatList(const char* format, const FormatArgList& args);
    // From the program's own string table; 0 and no change when missing or empty.
    int LoadString(uint32_t id);
    uint32_t ToFourCC() const;
    uint32_t ToFourCCPadded() const;

protected:
    // Makes room for `need` bytes (text plus NUL), keeping the text.
    bool Grow(uint64_t need);
    // Replaces the buffer; the old one is freed.
    void Adopt(char* buffer, uint32_t capacity);
    bool Aliases(const char* p) const;
    void FreeText();

    char* fText = nullptr;
    uint32_t fCapacity = 0;
    // Owned; each string has its own, so copies and assignments leave it.
    CNeoBlobData* fBlob = nullptr;

private:
    void DestroyBlob();
};

// A String that always holds a text: every constructor and assignment ends by
// assigning "" when it would leave none.
class SafeString : public String {
public:
    SafeString();
    SafeString(const SafeString& other);
    SafeString(const String& other);
    SafeString(const char* text);  // NOLINT: texts convert implicitly
    SafeString(char ch, uint32_t count);
    SafeString(const String& other, uint32_t count);
    SafeString(const char* text, uint32_t count);
    SafeString(const String& other, uint32_t count, uint32_t room);
    SafeString(const char* text, uint32_t count, uint32_t room);

    using String::operator=;
    SafeString& operator=(const SafeString& other);

    int Assign(const char* text) override;
    int Assign(const String& other) override;
    int AssignBytes(const char* bytes, uint32_t count) override;
    int Assign(const wchar_t* text) override;
    int AssignRange(const char* text, uint32_t start, uint32_t count) override;
    int AssignRange(const String& other, uint32_t start, uint32_t count) override;
    int Fill(char ch, uint32_t count) override;
    int AssignLeft(const char* text, uint32_t count) override;
    int AssignLeft(const String& other, uint32_t count) override;

    int AssignString(const String& other);
    int AssignText(const char* text);
    // The one-character text ch; a NUL gives "".
    int AssignChar(char ch);
    int AssignPascal(const unsigned char* p);
};

// Length of a C string, 0 for null.
uint32_t StrLen(const char* text);
// The capacity rule: the smallest multiple of 8 above need; 0 when that does not
// fit in 32 bits.
uint32_t RoundCapacity(uint32_t need);
// Length-prefixed form of at most 255 characters; false only for a null out.
bool PascalName(const String& text, unsigned char* out);

// The one text order: null and "" equal and first, then unsigned bytes,
// case-sensitive. -1, 0 or 1.
int CompareText(const char* a, const char* b);
// As CompareText with ASCII letters folded to lower case.
int CompareTextNoCase(const char* a, const char* b);

String operator+(const String& a, const String& b);
String operator+(const String& a, const char* b);
String operator+(const char* a, const String& b);
String operator+(const String& a, char b);
String operator+(char a, const String& b);

bool operator==(const String& a, const String& b);
bool operator==(const String& a, const char* b);
bool operator==(const char* a, const String& b);
bool operator!=(const String& a, const String& b);
bool operator!=(const String& a, const char* b);
bool operator!=(const char* a, const String& b);
bool operator<(const String& a, const String& b);
bool operator<(const String& a, const char* b);
bool operator<(const char* a, const String& b);
bool operator<=(const String& a, const String& b);
bool operator<=(const String& a, const char* b);
bool operator<=(const char* a, const String& b);
bool operator>(const String& a, const String& b);
bool operator>(const String& a, const char* b);
bool operator>(const char* a, const String& b);
bool operator>=(const String& a, const String& b);
bool operator>=(const String& a, const char* b);
bool operator>=(const char* a, const String& b);

#include "core/StringFormatImpl.h"
