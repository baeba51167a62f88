#pragma once

#include <cstdint>

#include "core/BitString.h"
#include "core/Path.h"
#include "core/RecordBuffer.h"
#include "core/String.h"

namespace kestro::host {
class FontHandle;
}

// A font's measures in pixels, the fields of Windows' TEXTMETRICA that the
// engine reads.
struct TextMetrics {
    int32_t tmHeight = 0;
    int32_t tmAscent = 0;
    int32_t tmDescent = 0;
    int32_t tmInternalLeading = 0;
    int32_t tmExternalLeading = 0;
    int32_t tmMaxCharWidth = 0;
    int32_t tmWeight = 0;
    int32_t tmOverhang = 0;
    uint8_t tmItalic = 0;
    uint8_t tmDefaultChar = 0;
    uint8_t tmBreakChar = 0;
    uint8_t tmPitchAndFamily = 0;
    uint8_t tmCharSet = 0;
};

// A font's style bits in a word of their own, stored as that 32-bit word.
class FontStyle : public Streamable {
public:
    static constexpr uint32_t kBold = 0;
    static constexpr uint32_t kItalic = 1;
    static constexpr uint32_t kBitCount = 32;

    FontStyle() = default;
    // A copy lays its bit string over its own word.
    FontStyle(const FontStyle& other) : Streamable(other), fStyleWord(other.fStyleWord) {}
    FontStyle& operator=(const FontStyle& other);

    void WriteTo(RecordStream* stream, uint32_t tag) const override;
    void ReadFrom(RecordStream* stream, uint32_t tag, CNeoObjectStore* database) override;
    uint32_t StoredSize(const CNeoFormat* format) const override;

    BitString& Bits() { return fBits; }
    const BitString& Bits() const { return fBits; }
    uint32_t Word() const { return fStyleWord; }

private:
    uint32_t fStyleWord = 0;
    BitString fBits{&fStyleWord, 1, kBitCount};
};

// The typeface text is drawn with: a font handle of the host's font service
// together with the description it was made from (face name, em height in
// pixels, bold, italic, character-set kind), so that one property can be
// changed and the handle made again. Text drawn the QuickTime way uses the
// QuickDraw side instead: a QuickDraw font number, the style and the size.
//
// Fonts go to the font service of the core environment current when they are
// made; a handle, once made, needs no service.
class Font {
public:
    // Kinds of SetKind and FromKind.
    static constexpr int32_t kSystemKind = 0;
    static constexpr int32_t kSystemFixedKind = 1;
    static constexpr int32_t kTimesNewRomanKind = 2;
    static constexpr int32_t kArialKind = 3;
    static constexpr int32_t kCourierNewKind = 4;
    // The character-set kind of Shift-JIS text; every other kind is ANSI.
    static constexpr int32_t kShiftJisCharSet = 1;
    static constexpr int16_t kNoQuickDrawFont = -1;
    // The longest face name kept: 31 characters, 32 with the NUL.
    static constexpr uint32_t kMaxFaceName = 31;

    explicit Font(int32_t charSetKind = 0);
    // Keeps the handle (deleting it at the end when ownsHandle) and reads the
    // description back from its metrics.
    Font(kestro::host::FontHandle* handle, bool ownsHandle, int32_t charSetKind);
    Font(const Font& other);
    virtual ~Font();

    // Nothing when other is this very font.
    Font& operator=(const Font& other);
    // A handle is never shared: a source with a handle is created anew from its
    // description. Assigning a font to itself leaves it as it is.
    bool Assign(const Font& other);

    static Font FromKind(int32_t kind, int32_t charSetKind = 0);

    // --- Changing the whole font; each answers IsValid ---
    bool Create(const String& faceName, int32_t size, bool bold, bool italic, int32_t charSetKind);
    // Kind 0 the system font and 1 the fixed system font (the other arguments
    // are then ignored and the character-set kind is 0), 2 Times New Roman,
    // 3 Arial, 4 Courier New; any other kind lets the font service choose.
    bool SetKind(int32_t kind, int32_t size, bool bold, bool italic, int32_t charSetKind);
    void SetSystemFont();
    void SetSystemFixedFont();

    // --- Changing one property: nothing when it has the value already; with a
    // handle the font is created anew, without one only the value is stored ---
    // Case-sensitive; without a handle the QuickDraw font becomes 0.
    void SetFaceName(const String& faceName);
    void SetSize(int32_t size);
    void SetBold(bool bold);
    void SetItalic(bool italic);
    void SetPointSize(int32_t points);
    // The size that gives this distance between lines with the current leading.
    void SetLineSpacing(int32_t pixels);

    // --- Reading ---
    void FaceName(String& out) const;
    int32_t Size() const { return fSize; }
    bool IsBold() const;
    bool IsItalic() const;
    bool IsValid() const;
    int32_t PointSize() const;
    // Fills metrics (when given) and, when faceName holds a text, the face
    // name; a String with no text asks for no name. False without a handle or
    // QuickDraw font, and without metrics to fill.
    bool GetMetrics(TextMetrics* metrics, String& faceName) const;
    bool GetMetrics(TextMetrics* metrics) const;
    // Measured anew each time; 0 when the metrics cannot be read.
    int32_t Height() const;
    int32_t Ascent() const;
    int32_t Descent() const;
    int32_t InternalLeading() const;
    int32_t ExternalLeading() const;
    int32_t MaxCharWidth() const;
    int32_t Leading() const;
    int32_t LineHeight() const;

    int16_t QuickDrawFontNumber() const { return fQuickDrawFont; }
    // 0 plain, 1 bold, 2 italic, 3 both.
    int16_t QuickDrawStyle() const;
    int16_t QuickDrawSize() const { return static_cast<int16_t>(fSize); }

    kestro::host::FontHandle* Handle() const { return fHandle; }
    bool OwnsHandle() const { return fOwnsHandle != 0; }
    int32_t CharSetKind() const { return fCharSetKind; }

    // --- The screen ---
    static int32_t ScreenLogPixelsY();
    static int32_t PointsToPixels(int32_t points);
    static int32_t PixelsToPoints(int32_t pixels);
    // QuickDraw font 0 for every face.
    static int16_t FontNumberOfFace(const String& faceName);

    // Reads the description back from the metrics of a new handle; the
    // QuickDraw font number is set only when setQuickDrawFont.
    void RefreshMetrics(bool setQuickDrawFont);
    // The reset state, without deleting the handle.
    void ResetFields();

private:
    // Deletes an owned handle, then resets.
    void Release();
    int32_t MetricOf(int32_t TextMetrics::*field) const;

    kestro::host::FontHandle* fHandle = nullptr;
    int32_t fOwnsHandle = 1;
    SafeString fFaceName;
    int32_t fSize = 0;
    FontStyle fStyle;
    int32_t fCharSetKind = 0;
    int16_t fQuickDrawFont = kNoQuickDrawFont;
};

// Kinds of font files, by extension.
constexpr int32_t kTrueTypeFontFile = 0;        // ".TTF" and anything unknown
constexpr int32_t kHiddenTrueTypeFontFile = 1;  // ".TTR"
constexpr int32_t kFonFontFile = 2;
constexpr int32_t kFntFontFile = 3;
constexpr int32_t kFotFontFile = 4;
constexpr int32_t kForFontFile = 5;

// The kind of a font file by its extension, case-blind. For kinds 0 and 1,
// companion becomes the registration file kept beside the font: the
// file's name with ".FOT" in the system folder (kind 0) or ".FOR" in the
// current folder (kind 1); it is left alone for the other kinds.
int32_t FontFileKind(const String& path, Path& companion);

// Makes the fonts of a file usable by this program while it runs, and only by
// it; nobody else is told. No companion file is written or removed: the fonts
// are registered with the font service alone. True when a font was added.
bool AddFontFile(const String& path);
// Undoes one AddFontFile of the file; false when it was not added.
bool RemoveFontFile(const String& path);
