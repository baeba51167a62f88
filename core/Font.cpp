/*
 * Keeps a host font together with the face name, size and style that describe it, converts between
 * points and pixels, and sorts and registers font files. A font holds a host handle, or only names
 * a QuickDraw font by number, or is empty. Create and the stock branch of SetKind release the old
 * handle, take a new one and read the fields back from its metrics. The property setters rebuild
 * the font when it has a handle and otherwise edit the fields alone. Measurements go through
 * GetMetrics, which serves both handle and QuickDraw fonts.
 */
#include "core/Font.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

#include "core/CoreEnvironment.h"
#include "host/FileSystem.h"
#include "host/FontService.h"

namespace {

// Points per inch, the fixed side of each conversion between points and pixels.
constexpr int32_t kLogicalInch = 72;
// The size QuickDraw gives text whose size is 0.
constexpr int32_t kQuickDrawDefaultSize = 12;
constexpr int32_t kWeightBold = 700;
constexpr int32_t kWeightNormal = 400;
constexpr uint8_t kShiftJisCharSetCode = 128;

kestro::host::FontService& Fonts() { return GetCoreEnvironment().Fonts(); }

int32_t Saturate(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// a * b / c rounded half away from zero; -1 when c is 0 or the result does not
// fit in 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    // -1 is also a possible true quotient, so a caller cannot tell failure from the result alone.
    if (c == 0) return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    // The sign is set aside and the division done on unsigned magnitudes, so adding half the
    // divisor rounds away from zero on both sides. MulDiv(-5, 1, 2) gives (5 + 1) / 2 = 3, then
    // -3.
    const uint64_t magnitude =
        product < 0 ? 0 - static_cast<uint64_t>(product) : static_cast<uint64_t>(product);
    const uint64_t divisor =
        c < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(c)) : static_cast<uint64_t>(c);
    const uint64_t quotient = (magnitude + divisor / 2) / divisor;
    const int64_t result =
        negative ? -static_cast<int64_t>(quotient) : static_cast<int64_t>(quotient);
    if (result < INT32_MIN || result > INT32_MAX) return -1;
    return static_cast<int32_t>(result);
}

kestro::host::FontCharSet CharSetOfKind(int32_t kind) {
    // Any kind other than Shift-JIS is asked for as Ansi.
    return kind == Font::kShiftJisCharSet ? kestro::host::FontCharSet::ShiftJis
                                          : kestro::host::FontCharSet::Ansi;
}

// A face name is kept to kMaxFaceName characters; a longer one is cut.
void AssignFaceName(String& target, const std::string& name) {
    target.Assign(String(name.c_str(),
                         static_cast<uint32_t>(std::min<size_t>(name.size(), Font::kMaxFaceName))));
}

}  // namespace

// --- FontStyle ---

FontStyle& FontStyle::operator=(const FontStyle& other) {
    if (this != &other) fBits.CopyFrom(other.fBits);
    return *this;
}

void FontStyle::WriteTo(RecordStream* stream, uint32_t tag) const {
    if (stream == nullptr) return;
    RecordWriter writer(stream, tag, StoredSize(stream->Format()));
    writer.WriteLong(fStyleWord);
    writer.Close();
}

void FontStyle::ReadFrom(RecordStream* stream, uint32_t tag, CNeoObjectStore*) {
    if (stream == nullptr) return;
    RecordReader reader(stream, tag, StoredSize(stream->Format()));
    fStyleWord = reader.ReadLong();
}

uint32_t FontStyle::StoredSize(const CNeoFormat*) const { return 4; }

// --- Construction ---

Font::Font(int32_t charSetKind) : fCharSetKind(charSetKind) {}

// With ownsHandle false the handle is borrowed: Release forgets it without deleting it, so it must
// outlive this font.
Font::Font(kestro::host::FontHandle* handle, bool ownsHandle, int32_t charSetKind)
    : fHandle(handle), fOwnsHandle(ownsHandle ? 1 : 0) {
    RefreshMetrics(true);
    fCharSetKind = charSetKind;
}

Font::Font(const Font& other) { Assign(other); }

Font::~Font() { Release(); }

Font& Font::operator=(const Font& other) {
    if (this != &other) Assign(other);
    return *this;
}

bool Font::Assign(const Font& other) {
    // Release would wipe the source's fields before they were read if both were the same font.
    if (this == &other) return true;
    Release();
    // The copy builds its own host font from the source's description instead of sharing the
    // handle, so two fonts never delete the same one. This holds for a borrowed handle too.
    if (other.fHandle != nullptr) {
        return Create(other.fFaceName, other.fSize, other.IsBold(), other.IsItalic(),
                      other.fCharSetKind);
    }
    // Without a handle the description is copied field by field. If there is no QuickDraw number
    // either, the source counts as empty and this font stays as Release left it.
    if (other.fQuickDrawFont != kNoQuickDrawFont) {
        fQuickDrawFont = other.fQuickDrawFont;
        fFaceName.Assign(other.fFaceName);
        fSize = other.fSize;
        fStyle.Bits().CopyFrom(other.fStyle.Bits());
        fCharSetKind = other.fCharSetKind;
    }
    return true;
}

Font Font::FromKind(int32_t kind, int32_t charSetKind) {
    Font font;
    // The 12 is a size in pixels, not points; the stock kinds ignore it.
    font.SetKind(kind, 12, false, false, charSetKind);
    return font;
}

void Font::Release() {
    // The handle must be dealt with before ResetFields, which clears both the pointer and the
    // ownership mark.
    if (fHandle != nullptr && fOwnsHandle != 0) delete fHandle;
    ResetFields();
}

void Font::ResetFields() {
    fHandle = nullptr;
    // An empty font is marked as owning, so the handle that Create or SetKind stores next is
    // deleted by the following Release.
    fOwnsHandle = 1;
    fFaceName.Assign("");
    fSize = 0;
    fStyle.Bits().ClearAll();
    fCharSetKind = 0;
    fQuickDrawFont = kNoQuickDrawFont;
}

void Font::RefreshMetrics(bool setQuickDrawFont) {
    TextMetrics metrics;
    // fFaceName is passed as the output, so for a handle it takes the name the host font reports,
    // which may differ from the one requested.
    if (!GetMetrics(&metrics, fFaceName)) return;
    // The size is the height without internal leading: a height of 19 with 3 of leading gives 16.
    // Create asks for the negated size, so a rebuild starts from the same measure.
    fSize = metrics.tmHeight - metrics.tmInternalLeading;
    // The font was reset before: bits are only ever set here.
    if (metrics.tmWeight >= kWeightBold) fStyle.Bits().Set(FontStyle::kBold);
    if (metrics.tmItalic != 0) fStyle.Bits().Set(FontStyle::kItalic);
    if (setQuickDrawFont) fQuickDrawFont = FontNumberOfFace(fFaceName);
}

// --- Changing the whole font ---

bool Font::Create(const String& faceName, int32_t size, bool bold, bool italic,
                  int32_t charSetKind) {
    // The request is taken first: the arguments may be this font's own fields.
    kestro::host::FontRequest request;
    if (faceName.Text() != nullptr) {
        request.faceName.assign(faceName.Text(), std::min(faceName.Length(), kMaxFaceName));
    }
    // Negating in 64 bits keeps the lowest 32-bit size from overflowing; it saturates to the
    // highest value instead.
    request.height = Saturate(-static_cast<int64_t>(size));
    request.bold = bold;
    request.italic = italic;
    request.charSet = CharSetOfKind(charSetKind);

    Release();
    // release() passes ownership from the unique pointer to fHandle. If the host gives no font,
    // the handle stays null and RefreshMetrics changes nothing.
    fHandle = Fonts().CreateFont(request).release();
    RefreshMetrics(true);
    // This has to follow Release, which sets the character set back to 0.
    fCharSetKind = charSetKind;
    return IsValid();
}

bool Font::SetKind(int32_t kind, int32_t size, bool bold, bool italic, int32_t charSetKind) {
    switch (kind) {
        // Stock fonts come as the host defines them: size, bold, italic and charSetKind are
        // ignored, and the character set stays 0.
        case kSystemKind:
        case kSystemFixedKind:
            Release();
            fHandle =
                Fonts()
                    .CreateStockFont(kind == kSystemKind ? kestro::host::StockFont::System
                                                         : kestro::host::StockFont::SystemFixed)
                    .release();
            RefreshMetrics(true);
            return IsValid();
        case kTimesNewRomanKind:
            return Create("Times New Roman", size, bold, italic, charSetKind);
        case kArialKind:
            return Create("Arial", size, bold, italic, charSetKind);
        case kCourierNewKind:
            return Create("Courier New", size, bold, italic, charSetKind);
        // An unknown kind leaves the face open with an empty name but still passes on size and
        // style.
        default:
            return Create("", size, bold, italic, charSetKind);
    }
}

void Font::SetSystemFont() { SetKind(kSystemKind, 0, false, false, 0); }

void Font::SetSystemFixedFont() { SetKind(kSystemFixedKind, 0, false, false, 0); }

// --- Changing one property ---

void Font::SetFaceName(const String& faceName) {
    if (faceName.Equals(fFaceName)) return;
    if (fHandle != nullptr) {
        // The rebuild goes through Create, so size and style are afterwards those of the font the
        // host returned, not necessarily the old ones.
        Create(faceName, fSize, IsBold(), IsItalic(), fCharSetKind);
    } else {
        fFaceName.Assign(faceName);
        fQuickDrawFont = 0;
    }
}

void Font::SetSize(int32_t size) {
    if (size == fSize) return;
    if (fHandle != nullptr) {
        Create(fFaceName, size, IsBold(), IsItalic(), fCharSetKind);
    } else {
        fSize = size;
    }
}

void Font::SetBold(bool bold) {
    if (bold == IsBold()) return;
    if (fHandle != nullptr) {
        Create(fFaceName, fSize, bold, IsItalic(), fCharSetKind);
    } else {
        // Toggling is enough because the early return has already ruled out an equal state.
        fStyle.Bits().Toggle(FontStyle::kBold);
    }
}

void Font::SetItalic(bool italic) {
    if (italic == IsItalic()) return;
    if (fHandle != nullptr) {
        Create(fFaceName, fSize, IsBold(), italic, fCharSetKind);
    } else {
        fStyle.Bits().Toggle(FontStyle::kItalic);
    }
}

void Font::SetPointSize(int32_t points) {
    // At 96 pixels per inch, 12 points become 12 x 96 / 72 = 16 pixels.
    SetSize(MulDiv(points, ScreenLogPixelsY(), kLogicalInch));
}

void Font::SetLineSpacing(int32_t pixels) {
    // The leading is measured on the font as it is now, before the size changes. With 4 pixels of
    // leading, a spacing of 20 asks for size 16; the new font may have a different leading.
    SetSize(Saturate(static_cast<int64_t>(pixels) - Leading()));
}

// --- Reading ---

void Font::FaceName(String& out) const { out.Assign(fFaceName); }

bool Font::IsBold() const { return fStyle.Bits().Test(FontStyle::kBold); }

bool Font::IsItalic() const { return fStyle.Bits().Test(FontStyle::kItalic); }

bool Font::IsValid() const { return fHandle != nullptr || fQuickDrawFont != kNoQuickDrawFont; }

int32_t Font::PointSize() const { return MulDiv(fSize, kLogicalInch, ScreenLogPixelsY()); }

bool Font::GetMetrics(TextMetrics* metrics, String& faceName) const {
    if (fHandle != nullptr) {
        if (metrics != nullptr) {
            const kestro::host::FontMetrics& m = fHandle->Metrics();
            *metrics = TextMetrics();
            metrics->tmHeight = m.height;
            metrics->tmAscent = m.ascent;
            metrics->tmDescent = m.descent;
            metrics->tmInternalLeading = m.internalLeading;
            metrics->tmExternalLeading = m.externalLeading;
            metrics->tmMaxCharWidth = m.maxCharWidth;
            metrics->tmWeight = m.weight;
            metrics->tmItalic = m.italic ? 1 : 0;
            metrics->tmDefaultChar = ' ';
            metrics->tmBreakChar = ' ';
            metrics->tmCharSet = fCharSetKind == kShiftJisCharSet ? kShiftJisCharSetCode : 0;
        }
        // The name is written even when metrics is null, although the answer is then false.
        if (faceName.Text() != nullptr) AssignFaceName(faceName, fHandle->FaceName());
        return metrics != nullptr;
    }
    if (fQuickDrawFont == kNoQuickDrawFont) return false;

    // QuickDraw's font information, read from the face that stands for the
    // QuickDraw font in the font service.
    kestro::host::FontService& fonts = Fonts();
    const std::string quickDrawName = fonts.QuickDrawFontName(fQuickDrawFont);
    if (metrics != nullptr) {
        *metrics = TextMetrics();
        const int16_t size = QuickDrawSize();
        kestro::host::FontRequest request;
        request.faceName = quickDrawName;
        // The height is negative, as in Create, to ask for a character size without internal
        // leading.
        request.height = -(size > 0 ? size : kQuickDrawDefaultSize);
        request.bold = IsBold();
        request.italic = IsItalic();
        // This font lives only for the measurement. If the host cannot make it, the measures keep
        // their reset values, while weight and italic below still come from the style.
        if (std::unique_ptr<kestro::host::FontHandle> font = fonts.CreateFont(request)) {
            const kestro::host::FontMetrics& m = font->Metrics();
            metrics->tmAscent = m.ascent;
            metrics->tmDescent = m.descent;
            metrics->tmExternalLeading = m.externalLeading;
            // Here the height already includes the external leading, unlike the handle case, which
            // takes the host's height as it is.
            metrics->tmHeight = m.ascent + m.descent + m.externalLeading;
            metrics->tmMaxCharWidth = m.maxCharWidth;
        }
        metrics->tmWeight = IsBold() ? kWeightBold : kWeightNormal;
        metrics->tmItalic = IsItalic() ? 1 : 0;
        metrics->tmDefaultChar = ' ';
        metrics->tmBreakChar = ' ';
        metrics->tmCharSet = 255;
    }
    if (faceName.Text() != nullptr) faceName.Assign(quickDrawName.c_str());
    return true;
}

bool Font::GetMetrics(TextMetrics* metrics) const {
    String noName;
    return GetMetrics(metrics, noName);
}

// Each call reads a full set of metrics, and for a QuickDraw font that creates a temporary host
// font. Code needing several values does better with one GetMetrics call. Without metrics the
// answer is 0.
int32_t Font::MetricOf(int32_t TextMetrics::*field) const {
    TextMetrics metrics;
    return GetMetrics(&metrics) ? metrics.*field : 0;
}

int32_t Font::Height() const { return MetricOf(&TextMetrics::tmHeight); }
int32_t Font::Ascent() const { return MetricOf(&TextMetrics::tmAscent); }
int32_t Font::Descent() const { return MetricOf(&TextMetrics::tmDescent); }
int32_t Font::InternalLeading() const { return MetricOf(&TextMetrics::tmInternalLeading); }
int32_t Font::ExternalLeading() const { return MetricOf(&TextMetrics::tmExternalLeading); }
int32_t Font::MaxCharWidth() const { return MetricOf(&TextMetrics::tmMaxCharWidth); }

int32_t Font::Leading() const { return InternalLeading() + ExternalLeading(); }

int32_t Font::LineHeight() const {
    TextMetrics metrics;
    return GetMetrics(&metrics) ? metrics.tmHeight + metrics.tmExternalLeading : 0;
}

int16_t Font::QuickDrawStyle() const {
    // Bold is 1 and italic 2, so bold italic is 3.
    return static_cast<int16_t>((IsBold() ? 1 : 0) | (IsItalic() ? 2 : 0));
}

// --- The screen ---

int32_t Font::ScreenLogPixelsY() { return Fonts().LogPixelsY(); }

int32_t Font::PointsToPixels(int32_t points) {
    return MulDiv(points, ScreenLogPixelsY(), kLogicalInch);
}

int32_t Font::PixelsToPoints(int32_t pixels) {
    // The inverse of PointsToPixels, up to rounding: at 96 pixels per inch, 16 pixels give 12
    // points, but 13 pixels give 10 (9.75 rounded).
    return MulDiv(pixels, kLogicalInch, ScreenLogPixelsY());
}

int16_t Font::FontNumberOfFace(const String& faceName) {
    unsigned char name[256];
    PascalName(faceName, name);
    return 0;
}

// --- Font files ---

int32_t FontFileKind(const String& path, Path& companion) {
    // The position in this table is the kind that is returned, so the order must match the font
    // file kind constants.
    static const char* const kExtensions[] = {".TTF", ".TTR", ".FON", ".FNT", ".FOT", ".FOR"};
    const Path file(path);
    const String extension = file.Extension();
    // An extension not in the table counts as TrueType and so gets a companion path as well.
    int32_t kind = kTrueTypeFontFile;
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kExtensions)); ++i) {
        if (CompareTextNoCase(extension.Text(), kExtensions[i]) == 0) {
            kind = i;
            break;
        }
    }
    // Only the two TrueType kinds set a companion, one in the system directory and the other in
    // the current directory. For other kinds, companion keeps what the caller had in it.
    if (kind == kTrueTypeFontFile) {
        companion.AssignText(Path::SystemDirectory() + file.Name() + ".FOT");
    } else if (kind == kHiddenTrueTypeFontFile) {
        companion.AssignText(Path::CurrentDirectory() + file.Name() + ".FOR");
    }
    return kind;
}

bool AddFontFile(const String& path) {
    if (path.IsEmpty()) return false;
    kestro::host::FileError error = kestro::host::FileError::None;
    const auto file = GetCoreEnvironment().Files().Resolve(path.Text(), true, &error);
    // A reported error and an empty result both count as failure, so the font service is not
    // called with an unresolved path.
    if (error != kestro::host::FileError::None || file.empty()) return false;
    // The service answers a number here, and anything above 0 counts as success.
    return Fonts().AddFontFile(file) > 0;
}

bool RemoveFontFile(const String& path) {
    if (path.IsEmpty()) return false;
    kestro::host::FileError error = kestro::host::FileError::None;
    const auto file = GetCoreEnvironment().Files().Resolve(path.Text(), false, &error);
    if (error != kestro::host::FileError::None || file.empty()) return false;
    return Fonts().RemoveFontFile(file);
}
