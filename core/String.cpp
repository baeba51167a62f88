/*
 * Manages a NUL-terminated text in one heap buffer, where a null fText means no text and is kept
 * apart from "". Edits measure the text with strlen, get room from Grow, which may move the
 * buffer, then copy and terminate; a source that may lie in that buffer is moved with care or
 * copied out first. Running out of memory is reported by the return value, and 0 often just means
 * that nothing was done. SafeString wraps the assignments so that no text becomes "", and the
 * stored blob is handed to one installed service.
 */
#include "core/String.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "host/TextEncoding.h"

namespace {

// Character access outside a buffer answers this byte; it is reset before every
// use so that a write through an earlier answer is forgotten.
char gSharedNul = 0;

// Callers share this one byte, so an answer must be used before the next access outside a buffer.
char* SharedNul() {
    gSharedNul = 0;
    return &gSharedNul;
}

constexpr uint64_t kLargestNeed = 0xFFFFFFF7;  // RoundCapacity of more would not fit

// A buffer by the capacity rule with NUL in its first and last byte; null when
// the need is too large or memory ran out.
char* AllocateBuffer(uint64_t need, uint32_t& capacity) {
    // Callers pass the need in 64 bits, so a length plus its terminator cannot wrap to a small
    // number before this check.
    if (need == 0 || need > kLargestNeed) {
        return nullptr;
    }
    // The capacity is set even when the allocation then fails, so callers test the pointer and not
    // the capacity.
    capacity = RoundCapacity(static_cast<uint32_t>(need));
    char* buffer = new (std::nothrow) char[capacity];
    if (buffer != nullptr) {
        buffer[0] = 0;
        buffer[capacity - 1] = 0;
    }
    return buffer;
}

// A fixed list independent of the locale; the library's isspace is undefined for negative char
// values, which bytes above 127 can be.
bool IsSpaceC(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

uint32_t StrLen(const char* text) {
    return text == nullptr ? 0 : static_cast<uint32_t>(std::strlen(text));
}

namespace {

// The length of text, looking at no more than limit characters: a caller that
// gives a count may hand over bytes that hold no NUL within it.
uint32_t BoundedLength(const char* text, uint32_t limit) {
    if (text == nullptr) return 0;
    uint32_t length = 0;
    while (length < limit && text[length] != '\0') ++length;
    return length;
}

}  // namespace

uint32_t RoundCapacity(uint32_t need) {
    if (need > kLargestNeed) {
        return 0;
    }
    // The result is a multiple of 8 and always larger than the need: 7 gives 8, but 8 gives 16.
    // The largest need, 0xFFFFFFF7, gives 0xFFFFFFF8, and one more would wrap.
    return need - need % 8 + 8;
}

// Writes a count byte and then the characters, with no NUL behind them. The count must fit one
// byte, so longer texts are cut to 255 and out may need 256 bytes. A string without text gives a
// count of 0.
bool PascalName(const String& text, unsigned char* out) {
    if (out == nullptr) {
        return false;
    }
    uint32_t count = std::min<uint32_t>(text.Length(), 255);
    out[0] = static_cast<unsigned char>(count);
    if (count != 0) {
        std::memcpy(out + 1, text.Text(), count);
    }
    return true;
}

// --- Buffer management ---

bool String::Grow(uint64_t need) {
    if (fText != nullptr && fCapacity >= need) {
        return true;
    }
    uint32_t capacity = 0;
    char* buffer = AllocateBuffer(need, capacity);
    if (buffer == nullptr) {
        return false;
    }
    if (fText != nullptr) {
        uint32_t keep = std::min(Length(), capacity - 1);
        std::memcpy(buffer, fText, keep);
        buffer[keep] = 0;
    }
    Adopt(buffer, capacity);
    return true;
}

// Takes ownership of the buffer and frees the old one, so whatever is still wanted from the old
// text must be copied before this call. Pointer and capacity change together, because the index
// checks rely on the capacity being 0 when there is no text.
void String::Adopt(char* buffer, uint32_t capacity) {
    delete[] fText;
    fText = buffer;
    fCapacity = capacity;
}

bool String::Aliases(const char* p) const {
    if (p == nullptr || fText == nullptr) {
        return false;
    }
    // Compared as integers, since the language gives no dependable order to pointers into
    // different buffers. The whole capacity counts, not only the part up to the terminator.
    auto at = reinterpret_cast<uintptr_t>(p);
    auto start = reinterpret_cast<uintptr_t>(fText);
    return at >= start && at - start < fCapacity;
}

void String::FreeText() {
    delete[] fText;
    fText = nullptr;
    fCapacity = 0;
}

// --- Construction ---

String::String() = default;

String::String(const char* text) {
    if (text != nullptr) {
        String::AssignRange(text, 0, kAll);
    }
}

// Copies the text deeply but not the blob: the base part is built fresh, so two strings never
// destroy the same blob.
String::String(const String& other) : StorableText() {
    if (other.fText != nullptr) {
        String::AssignRange(other.fText, 0, kAll);
    }
}

String::String(const String& other, uint32_t count) {
    if (other.fText != nullptr) {
        String::AssignRange(other.fText, 0, count);
    }
}

String::String(const char* text, uint32_t count) {
    if (text != nullptr) {
        String::AssignRange(text, 0, count);
    }
}

// Reserves space for room characters and copies at most count of them. String("abc", 3, 20) needs
// 21 bytes and gets 24, so later appends up to that size do not move the buffer. A null text
// leaves the string without text, whatever the room.
String::String(const char* text, uint32_t count, uint32_t room) {
    if (text == nullptr || !Grow(static_cast<uint64_t>(room) + 1)) {
        return;
    }
    uint32_t copied = BoundedLength(text, std::min(count, room));
    std::memcpy(fText, text, copied);
    fText[copied] = 0;
}

String::String(const String& other, uint32_t count, uint32_t room)
    : String(other.fText, count, room) {}

String::String(char ch, uint32_t count) {
    // A count of 0 leaves no text at all, whereas Fill itself with a count of 0 would make "".
    if (count != 0) {
        String::Fill(ch, count);
    }
}

String::~String() {
    delete[] fText;
    DestroyBlob();
}

// --- Stored text ---

namespace {

StoredTextService* sStoredTextService = nullptr;

}  // namespace

// The caller keeps ownership of the service and can put the previous one back with the answer.
// While none is installed, the storage methods below do nothing.
StoredTextService* SetStoredTextService(StoredTextService* service) {
    StoredTextService* previous = sStoredTextService;
    sStoredTextService = service;
    return previous;
}

void String::DestroyBlob() {
    // With no service installed the blob is only forgotten, so the service has to outlast the
    // strings that hold blobs.
    if (fBlob != nullptr && sStoredTextService != nullptr) sStoredTextService->DestroyBlob(fBlob);
    fBlob = nullptr;
}

void String::WriteTo(RecordStream* stream, uint32_t tag) {
    if (fBlob != nullptr && sStoredTextService != nullptr) sStoredTextService->WriteTo(*this, fBlob, stream, tag);
}

void String::ReadFrom(RecordStream* stream, uint32_t tag, CNeoPersist* owner) {
    // Called even while there is no blob, unlike WriteTo, which has nothing to write without one.
    if (sStoredTextService != nullptr) sStoredTextService->ReadFrom(*this, fBlob, stream, tag, owner);
}

bool String::Commit(RecordStream* /*stream*/, bool force, bool compact) {
    if (fBlob == nullptr || sStoredTextService == nullptr) return false;
    return sStoredTextService->Commit(*this, fBlob, force, compact);
}

void String::Attach(CNeoPersist* owner) {
    if (sStoredTextService != nullptr) sStoredTextService->Attach(*this, fBlob, owner);
}

void String::FreeStored() {
    // Unlike DestroyBlob this leaves fBlob set, so the string still refers to its blob afterwards.
    if (fBlob != nullptr && sStoredTextService != nullptr) sStoredTextService->FreeStored(fBlob);
}

uint32_t String::StoredSize(const CNeoFormat* format) const {
    return sStoredTextService != nullptr ? sStoredTextService->StoredSize(format) : 0;
}

String& String::operator=(const String& other) {
    Assign(other);
    return *this;
}

String& String::operator=(const char* text) {
    Assign(text);
    return *this;
}

// --- Assignment ---

int String::Assign(const char* text) {
    return String::AssignRange(text, 0, kAll);
}

int String::Assign(const String& other) {
    return String::AssignRange(other.fText, 0, kAll);
}

int String::AssignRange(const String& other, uint32_t start, uint32_t count) {
    return String::AssignRange(other.fText, start, count);
}

int String::AssignLeft(const char* text, uint32_t count) {
    return String::AssignRange(text, 0, count);
}

int String::AssignLeft(const String& other, uint32_t count) {
    return String::AssignRange(other.fText, 0, count);
}

// Copies up to count characters beginning at start. For "abcdef", start 2 and count 3, the scan
// stops at 5, 3 characters remain and the text becomes "cde". A start behind the end gives "", and
// a null text frees the buffer and answers 1.
int String::AssignRange(const char* text, uint32_t start, uint32_t count) {
    // The string's own text is answered with 0 before anything is freed or moved. A pointer
    // further into the buffer goes on to the branch for its own parts.
    if (text != nullptr && text == fText) {
        return 0;
    }
    if (text == nullptr) {
        FreeText();
        return 1;
    }
    // Added in 64 bits, because start plus a count meaning everything would wrap and stop the scan
    // too early.
    const uint64_t end = static_cast<uint64_t>(start) + count;
    uint32_t length = BoundedLength(text, static_cast<uint32_t>(std::min<uint64_t>(end, UINT32_MAX)));
    uint32_t from = std::min(start, length);
    uint32_t remaining = length - from;
    uint32_t copied = std::min(remaining, count);
    // Source and target may overlap here, which memmove allows and memcpy does not.
    if (Aliases(text)) {
        // A part of our own text: it already fits the buffer.
        std::memmove(fText, text + from, copied);
        fText[copied] = 0;
        return 1;
    }
    if (!Grow(static_cast<uint64_t>(remaining) + 1)) {
        return 0;
    }
    std::memcpy(fText, text + from, copied);
    fText[copied] = 0;
    return 1;
}

// Copies exactly count bytes, NULs included, so all of them must be readable. Length still stops
// at the first NUL, as it does for any text.
int String::AssignBytes(const char* bytes, uint32_t count) {
    if (bytes != nullptr && bytes == fText) {
        return 0;
    }
    if (bytes == nullptr) {
        FreeText();
        return 1;
    }
    // Growing could free the buffer that the bytes lie in, so they go through a separate string
    // first. The inner call cannot come back here, since that string's buffer is another one.
    if (Aliases(bytes)) {
        String copy;
        if (!copy.String::AssignBytes(bytes, count)) {
            return 0;
        }
        return String::AssignBytes(copy.fText, count);
    }
    if (!Grow(static_cast<uint64_t>(count) + 1)) {
        return 0;
    }
    std::memcpy(fText, bytes, count);
    fText[count] = 0;
    return 1;
}

// Converts each wide unit on its own into one Windows-1252 byte. The narrow text is built apart
// and then assigned, so running out of memory leaves the present text as it was.
int String::Assign(const wchar_t* text) {
    if (text == nullptr) {
        FreeText();
        return 1;
    }
    size_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    char* narrow = new (std::nothrow) char[length + 1];
    if (narrow == nullptr) {
        return 0;
    }
    for (size_t i = 0; i < length; ++i) {
        narrow[i] = static_cast<char>(
            kestro::host::CodePointToWindows1252(static_cast<char32_t>(text[i])));
    }
    narrow[length] = 0;
    int result = String::AssignRange(narrow, 0, kAll);
    delete[] narrow;
    return result;
}

int String::Fill(char ch, uint32_t count) {
    if (!Grow(static_cast<uint64_t>(count) + 1)) {
        return 0;
    }
    std::memset(fText, ch, count);
    fText[count] = 0;
    return 1;
}

int String::AssignPascal(const unsigned char* p) {
    // A null pointer leaves the text alone, unlike the other assignments, which free it.
    if (p == nullptr) {
        return 0;
    }
    // Only the counted bytes are read: the text behind the count needs no NUL.
    const char* text = reinterpret_cast<const char*>(p + 1);
    // A NUL within the counted bytes ends the text early: a count of 5 over "ab", NUL, "cd"
    // assigns "ab".
    const void* nul = std::memchr(text, 0, p[0]);
    uint32_t count = nul != nullptr ? static_cast<uint32_t>(static_cast<const char*>(nul) - text)
                                    : p[0];
    return String::AssignBytes(text, count);
}

// Turns no text into "", which takes the smallest buffer of 8 bytes. If even that cannot be had,
// the string stays without text.
void String::EnsureText() {
    if (fText == nullptr) {
        String::AssignRange("", 0, kAll);
    }
}

// --- Length and capacity ---

uint32_t String::Length() const {
    return StrLen(fText);
}

uint32_t String::MaxLength() const {
    return fCapacity == 0 ? 0 : fCapacity - 1;
}

bool String::IsEmpty() const {
    return fText == nullptr || fText[0] == 0;
}

// Cuts or pads the text to n characters: "ab" set to 5 with 'x' becomes "abxxx". With a fill of 0
// a larger n only reserves the room and the text keeps its length. A string without text stays so
// when the fill is 0 or n is 0.
int String::SetLength(uint32_t n, char fill) {
    uint32_t length = Length();
    if ((fText == nullptr && fill == 0) || n == length) {
        return 1;
    }
    if (n < length) {
        fText[n] = 0;
        return 1;
    }
    if (n >= fCapacity && !Grow(static_cast<uint64_t>(n) + 1)) {
        return 0;
    }
    if (fill != 0) {
        std::memset(fText + length, fill, n - length);
        fText[n] = 0;
    }
    return 1;
}

// A value of n above the length does not lengthen the text; it only makes sure the buffer has room
// for n characters.
int String::Truncate(uint32_t n) {
    return SetLength(n, 0);
}

int String::Clear() {
    // Writes a NUL at the start and keeps the buffer for reuse; FreeText is what gives the memory
    // back.
    return SetLength(0, ' ');
}

void String::Release() {
    Clear();
    FreeText();
    DestroyBlob();
}

// Here n counts bytes, terminator included, and unlike Grow this can also shrink the buffer and
// cut the text. The rounding applies, so 8 yields 16 bytes and keeps up to 15 characters. On
// failure the old buffer stays.
int String::SetCapacity(uint32_t n) {
    if (n == fCapacity) {
        return 1;
    }
    if (n == 0) {
        FreeText();
        return 1;
    }
    uint32_t capacity = 0;
    char* buffer = AllocateBuffer(n, capacity);
    if (buffer == nullptr) {
        return 0;
    }
    if (fText != nullptr) {
        uint32_t keep = std::min(Length(), capacity - 1);
        std::memcpy(buffer, fText, keep);
        buffer[keep] = 0;
    }
    Adopt(buffer, capacity);
    return 1;
}

// --- Character access ---

char* String::CharPtr(uint32_t index) {
    if (fText == nullptr || index >= fCapacity) {
        return SharedNul();
    }
    // An index between the end of the text and the capacity answers the terminator, not the stale
    // bytes behind it.
    return fText + std::min(index, Length());
}

const char* String::CharPtr(uint32_t index) const {
    return const_cast<String*>(this)->CharPtr(index);
}

char* String::CharAt(int32_t index) {
    if (index < 0) {
        return SharedNul();
    }
    return CharPtr(static_cast<uint32_t>(index));
}

const char* String::CharAt(int32_t index) const {
    return const_cast<String*>(this)->CharAt(index);
}

char* String::RawCharAt(uint32_t index) {
    // Does not stop at the terminator, so the reserved room behind the text can be reached.
    // Without text the capacity is 0, which keeps fText from being used.
    return index < fCapacity ? fText + index : SharedNul();
}

// Stores the byte without regard to the terminator: a 0 cuts the text there, and a character
// stored behind the terminator does not lengthen it.
int String::SetCharAt(uint32_t index, char ch) {
    if (index >= fCapacity) {
        return 0;
    }
    fText[index] = ch;
    return 1;
}

// Answers 1 only when the text changed; storing the character that is already there answers 0. An
// index past the end is taken as the end, where the character is appended.
int String::SetChar(uint32_t index, char ch) {
    if (fText == nullptr) {
        return 0;
    }
    uint32_t length = Length();
    index = std::min(index, length);
    if (fText[index] == ch) {
        return 0;
    }
    if (index == length) {
        // Storing over the terminator would run the text into stale bytes.
        return AppendChar(ch);
    }
    fText[index] = ch;
    return 1;
}

const char* String::CharsFrom(uint32_t start, uint32_t end) const {
    // Computed in 64 bits so that a start above the end goes negative and answers the whole text.
    // With length 10, start 3 and an end of 10 or more, the offset is 7 and the last 3 characters
    // remain.
    int64_t offset = static_cast<int64_t>(std::min(end, Length())) - start;
    return offset > 0 ? fText + offset : fText;
}

// --- Appending and prepending ---

int String::AppendRange(const char* text, uint32_t count) {
    uint32_t added = BoundedLength(text, count);
    if (added == 0) {
        return 0;
    }
    if (Aliases(text)) {
        // Growing may free the buffer the text lies in.
        String copy(text, added);
        if (copy.fText == nullptr) {
            return 0;
        }
        return AppendRange(copy.fText, added);
    }
    uint32_t length = Length();
    if (!Grow(static_cast<uint64_t>(length) + added + 1)) {
        return 0;
    }
    std::memcpy(fText + length, text, added);
    fText[length + added] = 0;
    return 1;
}

int String::Append(const String& text) {
    return AppendRange(text.fText, kAll);
}

int String::AppendText(const char* text) {
    return AppendRange(text, kAll);
}

int String::AppendCount(const char* text, uint32_t count) {
    return AppendRange(text, count);
}

int String::AppendChar(char ch) {
    const char text[2] = {ch, 0};
    return AppendRange(text, 1);
}

int String::AppendChars(char ch, uint32_t count) {
    // Filling with 0 would only store terminators, so the text would not get longer.
    if (count == 0 || ch == 0) {
        return 0;
    }
    uint32_t length = Length();
    if (!Grow(static_cast<uint64_t>(length) + count + 1)) {
        return 0;
    }
    std::memset(fText + length, ch, count);
    fText[length + count] = 0;
    return 1;
}

int String::AppendSpaces(uint32_t count) {
    return AppendChars(' ', count);
}

int String::Prepend(const char* text, uint32_t count) {
    uint32_t added = BoundedLength(text, count);
    if (added == 0) {
        return 0;
    }
    uint32_t length = Length();
    uint32_t capacity = 0;
    // A fresh buffer is taken each time, even when the old one has room, so a failure leaves the
    // text whole.
    char* buffer = AllocateBuffer(static_cast<uint64_t>(length) + added + 1, capacity);
    if (buffer == nullptr) {
        return 0;
    }
    // Both parts are copied before the old buffer goes, so text may lie in it.
    std::memcpy(buffer, text, added);
    if (length != 0) {
        std::memcpy(buffer + added, fText, length);
    }
    buffer[added + length] = 0;
    Adopt(buffer, capacity);
    return 1;
}

int String::Prepend(const String& text) {
    return Prepend(text.fText, kAll);
}

int String::Prepend(const char* text) {
    return Prepend(text, kAll);
}

int String::PrependChar(char ch) {
    const char text[2] = {ch, 0};
    return Prepend(text, 1);
}

int String::PrependChars(char ch, uint32_t count) {
    if (count == 0 || ch == 0) {
        return 0;
    }
    // If the run cannot be allocated it has no text, and Prepend answers 0 for that.
    String run(ch, count);
    return Prepend(run.fText, count);
}

int String::PrependSpaces(uint32_t count) {
    return PrependChars(' ', count);
}

// --- Insertion, deletion and replacement ---

int String::Insert(uint32_t pos, const char* text) {
    return Insert(pos, text, kAll);
}

int String::Insert(uint32_t pos, const char* text, uint32_t count) {
    uint32_t length = Length();
    pos = std::min(pos, length);
    if (fText == nullptr || pos == length) {
        return AppendRange(text, count);
    }
    uint32_t added = BoundedLength(text, count);
    String copy;
    // Both Grow and the shift below would disturb a source that lies in this buffer. The copy is
    // declared outside this block because text points into it until the end.
    if (added != 0 && Aliases(text)) {
        copy.String::AssignRange(text, 0, added);
        if (copy.fText == nullptr) {
            return 0;
        }
        text = copy.fText;
    }
    if (!Grow(static_cast<uint64_t>(length) + added + 1)) {
        return 0;
    }
    // The extra byte carries the terminator along. Inserting "cd" at 2 in "abef" moves the 3 bytes
    // of "ef" and its NUL from 2 to 4, then fills the gap.
    std::memmove(fText + pos + added, fText + pos, length - pos + 1);
    std::memcpy(fText + pos, text, added);
    return 1;
}

int String::InsertChars(uint32_t pos, char ch, uint32_t count) {
    uint32_t length = Length();
    // A position behind the end is refused here, while Insert takes it as the end.
    if (pos > length || count == 0 || ch == 0) {
        return 0;
    }
    if (fText == nullptr || pos == length) {
        return AppendChars(ch, count);
    }
    if (!Grow(static_cast<uint64_t>(length) + count + 1)) {
        return 0;
    }
    std::memmove(fText + pos + count, fText + pos, length - pos + 1);
    std::memset(fText + pos, ch, count);
    return 1;
}

// Only a count of kAll is cut to what is left; any other range reaching past the end is refused
// and changes nothing. Deleting 2 characters at 1 from "hello" moves "lo" and its NUL down to 1
// and gives "hlo".
int String::Delete(uint32_t start, uint32_t count) {
    if (fText == nullptr || count == 0) {
        return 0;
    }
    uint32_t length = Length();
    if (count == kAll) {
        if (start >= length) {
            return 0;
        }
        count = length - start;
    }
    if (static_cast<uint64_t>(start) + count > length) {
        return 0;
    }
    if (start + count == length) {
        fText[start] = 0;
        return 0;
    }
    std::memmove(fText + start, fText + start + count, length - start - count + 1);
    return 1;
}

// Overwrites one character with the first of text and inserts the others behind it: "xyz" at 1 in
// "abc" gives "axc", then "axyzc". An empty text deletes the character.
int String::ReplaceCharAt(uint32_t pos, const char* text) {
    if (text == nullptr || fText == nullptr || pos >= Length()) {
        return 0;
    }
    if (text[0] == 0) {
        // Delete answers 0 when it cuts off the last character, so its answer is not passed on.
        Delete(pos, 1);
        return 1;
    }
    String copy;
    // Copied before the first store, which could otherwise change the very text that is about to
    // be inserted.
    if (Aliases(text)) {
        copy.String::AssignRange(text, 0, kAll);
        if (copy.fText == nullptr) {
            return 0;
        }
        text = copy.fText;
    }
    fText[pos] = text[0];
    if (text[1] == 0) {
        return 0;
    }
    return Insert(pos + 1, text + 1);
}

namespace {

// Index of the first occurrence of find in text at or after from; -1 for none.
int64_t FindFrom(const char* text, uint32_t length, const char* find, uint32_t from) {
    // ReplaceAll may ask from the very end of the text, after a match that reaches it; there is
    // nothing left to search there.
    if (from >= length) {
        return -1;
    }
    const char* hit = std::strstr(text + from, find);
    return hit == nullptr ? -1 : hit - text;
}

}  // namespace

int String::ReplaceAll(const String& find, const String& replacement, uint32_t from) {
    // An empty find would match without end.
    if (fText == nullptr || find.IsEmpty() || replacement.fText == nullptr) {
        return 0;
    }
    uint32_t length = Length();
    int64_t hit = FindFrom(fText, length, find.fText, 0);
    // Matches that begin before from are passed over one character at a time, so one that overlaps
    // them is still found: "aa" in "aaaa" with from 1 matches at 1.
    while (hit >= 0 && hit < from) {
        hit = FindFrom(fText, length, find.fText, static_cast<uint32_t>(hit) + 1);
    }
    if (hit < 0) {
        return 0;
    }
    // The result is built apart, so find and replacement may be this string or
    // lie in it, and running out of memory leaves the text as it was.
    uint32_t findLength = find.Length();
    String result(fText, 0, length);
    uint32_t copied = 0;
    while (hit >= 0) {
        uint32_t at = static_cast<uint32_t>(hit);
        // AppendRange answers 0 for an empty piece as well as for lack of memory, so empty pieces
        // are left out rather than taken as failures.
        if ((at > copied && !result.AppendRange(fText + copied, at - copied)) ||
            (!replacement.IsEmpty() && !result.AppendRange(replacement.fText, kAll))) {
            return 0;
        }
        // The search goes on behind the match in the old text, so matches do not overlap and
        // inserted text is not searched again. Replacing "a" by "aa" in "aaa" therefore ends, with
        // 6 characters.
        copied = at + findLength;
        hit = FindFrom(fText, length, find.fText, copied);
    }
    if (copied < length && !result.AppendRange(fText + copied, kAll)) {
        return 0;
    }
    // When nothing was appended, as when "ab" is removed from "abab", a failed first allocation
    // shows only here.
    if (result.fText == nullptr) {
        return 0;
    }
    uint32_t resultLength = result.Length();
    if (!Grow(static_cast<uint64_t>(resultLength) + 1)) {
        return 0;
    }
    std::memcpy(fText, result.fText, resultLength + 1);
    return 1;
}

int String::ReplaceChar(char from, char to) {
    if (fText == nullptr || from == to || from == 0) {
        return 0;
    }
    int replaced = 0;
    for (char* p = fText; *p != 0; ++p) {
        if (*p == from) {
            *p = to;
            replaced = 1;
            // Replacing by 0 cuts the text at the first match, and what lies behind it is no
            // longer text.
            if (to == 0) {
                break;
            }
        }
    }
    return replaced;
}

// Removes the characters of set and, in addition, the control characters 1 to 31 and the three
// marks below: "a<b|c" with set "b" becomes "ac". A string without text becomes "".
void String::RemoveChars(const String& set) {
    if (fText == nullptr) {
        Assign("");
        return;
    }
    bool removed[256] = {};
    for (int c = 1; c < 32; ++c) {
        removed[c] = true;
    }
    removed[static_cast<unsigned char>('<')] = true;
    removed[static_cast<unsigned char>('>')] = true;
    removed[static_cast<unsigned char>('|')] = true;
    if (set.fText != nullptr) {
        for (const char* p = set.fText; *p != 0; ++p) {
            // The cast matters: a plain char above 127 may be negative and would index before the
            // table.
            removed[static_cast<unsigned char>(*p)] = true;
        }
    }
    // The write position never passes the read position, so the text can be packed in place.
    char* out = fText;
    for (const char* p = fText; *p != 0; ++p) {
        if (!removed[static_cast<unsigned char>(*p)]) {
            *out++ = *p;
        }
    }
    *out = 0;
}

void String::TrimLeading(char ch) {
    // A ch of 0 would match the terminator and run on past the text; with any other, the loop
    // stops there at the latest.
    if (fText == nullptr || ch == 0) {
        return;
    }
    uint32_t run = 0;
    while (fText[run] == ch) {
        ++run;
    }
    if (run != 0) {
        std::memmove(fText, fText + run, Length() - run + 1);
    }
}

void String::TrimLeft() {
    if (fText == nullptr) {
        return;
    }
    uint32_t run = 0;
    while (IsSpaceC(fText[run])) {
        ++run;
    }
    if (run != 0) {
        std::memmove(fText, fText + run, Length() - run + 1);
    }
}

// Needs no early return: without text the length is 0 and the loop does not read the buffer.
void String::TrimRight() {
    uint32_t length = Length();
    while (length != 0 && IsSpaceC(fText[length - 1])) {
        --length;
    }
    if (fText != nullptr) {
        fText[length] = 0;
    }
}

// Changes only the letters a to z; accented letters in the upper half of Windows-1252 stay as they
// are.
void String::MakeUpper() {
    if (fText == nullptr) {
        return;
    }
    for (char* p = fText; *p != 0; ++p) {
        if (*p >= 'a' && *p <= 'z') {
            *p = static_cast<char>(*p - 'a' + 'A');
        }
    }
}

void String::MakeLower() {
    for (char* p = fText; p != nullptr && *p != 0; ++p) {
        if (*p >= 'A' && *p <= 'Z') {
            *p = static_cast<char>(*p - 'A' + 'a');
        }
    }
}

// True when no letter a to z occurs, so digits, an empty text and no text pass both this test and
// IsLower.
bool String::IsUpper() const {
    for (const char* p = fText; p != nullptr && *p != 0; ++p) {
        if (*p >= 'a' && *p <= 'z') {
            return false;
        }
    }
    return true;
}

bool String::IsLower() const {
    for (const char* p = fText; p != nullptr && *p != 0; ++p) {
        if (*p >= 'A' && *p <= 'Z') {
            return false;
        }
    }
    return true;
}

namespace {

constexpr char kDel = 127;

// Works on a copy and leaves text alone. Neither mapped character is 0, so the length taken once
// at the start stays right.
String MapChar(const String& text, char from, char to) {
    String copy(text);
    if (copy.Text() != nullptr) {
        for (uint32_t i = 0, n = copy.Length(); i < n; ++i) {
            if (*copy.CharPtr(i) == from) {
                copy.SetCharAt(i, to);
            }
        }
    }
    return copy;
}

}  // namespace

String String::DecodeBackslashes() const {
    // Turns every 127 into a backslash, so a text that held a 127 before EncodeBackslashes does
    // not come back the same.
    return MapChar(*this, kDel, '\\');
}

String String::EncodeBackslashes() const {
    return MapChar(*this, '\\', kDel);
}

// --- Substrings ---

String String::Mid(uint32_t start, uint32_t count) const {
    if (fText == nullptr) {
        return String();
    }
    uint32_t length = Length();
    if (start >= length) {
        return String("");
    }
    uint32_t taken = std::min(count, length - start);
    return String(fText + start, taken, taken);
}

String String::Left(uint32_t count) const {
    return Mid(0, count);
}

String String::Right(uint32_t count) const {
    if (fText == nullptr) {
        return String();
    }
    uint32_t length = Length();
    if (count >= length) {
        return String(*this);
    }
    return String(fText + length - count);
}

// --- Conversion and copying out ---

int String::ToWide(wchar_t* out, uint32_t max) const {
    if (out == nullptr) {
        return 0;
    }
    if (max == 0) {
        return 1;
    }
    // Here max includes the terminator, so a max of 4 writes at most 3 characters and a NUL; a max
    // of 0 writes nothing and still answers 1.
    uint32_t count = std::min(Length(), max - 1);
    for (uint32_t i = 0; i < count; ++i) {
        out[i] = static_cast<wchar_t>(
            kestro::host::Windows1252ToCodePoint(static_cast<uint8_t>(fText[i])));
    }
    out[count] = 0;
    return 1;
}

// Unlike in ToWide, max does not count the terminator, so out must hold max + 1 bytes, or the
// length + 1 if that is less. An empty text answers 0, though out is terminated.
int String::CopyTo(char* out, uint32_t max) const {
    if (out == nullptr) {
        return 0;
    }
    if (fText == nullptr) {
        // The caller gets a terminated buffer even from a string without text.
        out[0] = 0;
        return 0;
    }
    uint32_t count = std::min(Length(), max);
    std::memcpy(out, fText, count);
    out[count] = 0;
    return count != 0 ? 1 : 0;
}

int String::CopyTo(char* out) const {
    return CopyTo(out, kAll);
}

int String::CopyLeftTo(char* out, uint32_t count) const {
    return CopyTo(out, count);
}

int String::CopyInto(String& target) const {
    return CopyInto(target, kAll);
}

int String::CopyInto(String& target, uint32_t count) const {
    if (fText == nullptr || count == 0) {
        return 0;
    }
    uint32_t copied = std::min(Length(), count);
    // Copying into itself just cuts the text. A string without text, or a count of 0, returns
    // earlier and leaves the target as it was.
    if (&target == this) {
        fText[copied] = 0;
    } else if (!target.AssignLeft(fText, copied)) {
        return 0;
    }
    return copied != 0 ? 1 : 0;
}

// The room for both parts is reserved at once, so the append need not move the buffer: "ab" and
// "cde" need 6 bytes and get 8. If a has no text, the append makes the buffer itself.
String String::Concat(const String& a, const char* b) {
    uint32_t lengthA = a.Length();
    String result(a.fText, lengthA, static_cast<uint32_t>(
        std::min<uint64_t>(static_cast<uint64_t>(lengthA) + StrLen(b), kAll)));
    result.AppendRange(b, kAll);
    return result;
}

String operator+(const String& a, const String& b) {
    return String::Concat(a, b.Text());
}

String operator+(const String& a, const char* b) {
    return String::Concat(a, b);
}

String operator+(const char* a, const String& b) {
    return String::Concat(String(a), b.Text());
}

String operator+(const String& a, char b) {
    const char text[2] = {b, 0};
    return String::Concat(a, text);
}

String operator+(char a, const String& b) {
    const char text[2] = {a, 0};
    return String::Concat(String(text), b.Text());
}

// --- SafeString ---

SafeString::SafeString() {
    EnsureText();
}

SafeString::SafeString(const SafeString& other) : String(other) {
    EnsureText();
}

SafeString::SafeString(const String& other) : String(other) {
    EnsureText();
}

SafeString::SafeString(const char* text) : String(text) {
    EnsureText();
}

SafeString::SafeString(char ch, uint32_t count) : String(ch, count) {
    EnsureText();
}

SafeString::SafeString(const String& other, uint32_t count) : String(other, count) {
    EnsureText();
}

SafeString::SafeString(const char* text, uint32_t count) : String(text, count) {
    EnsureText();
}

SafeString::SafeString(const String& other, uint32_t count, uint32_t room)
    : String(other, count, room) {
    EnsureText();
}

SafeString::SafeString(const char* text, uint32_t count, uint32_t room)
    : String(text, count, room) {
    EnsureText();
}

SafeString& SafeString::operator=(const SafeString& other) {
    Assign(other);
    return *this;
}

// The wrapped assignments follow one pattern: base version, then EnsureText, then the base's
// answer. Assigning null therefore answers 1 and leaves "" where String would hold no text.
int SafeString::Assign(const char* text) {
    int result = String::Assign(text);
    EnsureText();
    return result;
}

int SafeString::Assign(const String& other) {
    int result = String::Assign(other);
    EnsureText();
    return result;
}

int SafeString::AssignBytes(const char* bytes, uint32_t count) {
    int result = String::AssignBytes(bytes, count);
    EnsureText();
    return result;
}

int SafeString::Assign(const wchar_t* text) {
    int result = String::Assign(text);
    EnsureText();
    return result;
}

int SafeString::AssignRange(const char* text, uint32_t start, uint32_t count) {
    int result = String::AssignRange(text, start, count);
    EnsureText();
    return result;
}

int SafeString::AssignRange(const String& other, uint32_t start, uint32_t count) {
    int result = String::AssignRange(other, start, count);
    EnsureText();
    return result;
}

int SafeString::Fill(char ch, uint32_t count) {
    int result = String::Fill(ch, count);
    EnsureText();
    return result;
}

int SafeString::AssignLeft(const char* text, uint32_t count) {
    int result = String::AssignLeft(text, count);
    EnsureText();
    return result;
}

int SafeString::AssignLeft(const String& other, uint32_t count) {
    int result = String::AssignLeft(other, count);
    EnsureText();
    return result;
}

int SafeString::AssignString(const String& other) {
    return Assign(other);
}

int SafeString::AssignText(const char* text) {
    return Assign(text);
}

// A ch of 0 makes an empty text, so the result is "".
int SafeString::AssignChar(char ch) {
    const char text[2] = {ch, 0};
    return Assign(text);
}

int SafeString::AssignPascal(const unsigned char* p) {
    int result = String::AssignPascal(p);
    EnsureText();
    return result;
}
