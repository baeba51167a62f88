#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kestro::host {

enum class FontCharSet { Ansi, ShiftJis };

// The two stock fonts: the system font and the fixed system font.
enum class StockFont { System, SystemFixed };

// A font as a Windows logical font asks for it. Face names are Windows-1252.
struct FontRequest {
    // "" lets the service choose its default face.
    std::string faceName;
    // As lfHeight: below 0 the em height in pixels, above 0 the cell height
    // (ascent + descent), 0 the default cell height. Magnitudes above
    // kMaxFontHeight count as kMaxFontHeight.
    int32_t height = 0;
    bool bold = false;
    bool italic = false;
    FontCharSet charSet = FontCharSet::Ansi;
};

constexpr int32_t kMaxFontHeight = 0x7FFF;
constexpr int32_t kDefaultFontCellHeight = 16;

// A made font's measures in pixels, the fields of a Windows TEXTMETRIC.
struct FontMetrics {
    int32_t height = 0;  // ascent + descent
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t internalLeading = 0;  // height less the em height
    int32_t externalLeading = 0;  // space the face wants between lines
    int32_t maxCharWidth = 0;
    int32_t weight = 400;  // 100 to 1000; 700 is bold
    bool italic = false;
};

// One character drawn: coverage 0 (none) to 255 (full), width by height, its top
// left corner left pixels right of the pen and top pixels above the baseline.
struct GlyphImage {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    // How far the pen moves on.
    int32_t advance = 0;
    std::vector<uint8_t> coverage;
};

// A font made by a FontService, owned by whoever holds it. It stays usable after
// its file is removed from the service, and after the service itself is gone.
// Text drawing takes a handle back to the service that made it.
class FontHandle {
public:
    virtual ~FontHandle() = default;
    // The family of the face chosen, as its font file names it (Windows-1252).
    virtual const std::string& FaceName() const = 0;
    virtual const FontMetrics& Metrics() const = 0;
    // One Windows-1252 character; false when the font cannot draw it (its
    // advance is then 0).
    virtual bool RenderGlyph(uint8_t character, GlyphImage& glyph) const {
        glyph = {};
        (void)character;
        return false;
    }

protected:
    FontHandle() = default;
};

// The program's fonts: faces found by name among the fonts of the machine and
// the font files the program adds for itself.
class FontService {
public:
    virtual ~FontService() = default;

    // Pixels per logical inch of the screen, vertically.
    virtual int32_t LogPixelsY() const = 0;

    // Makes the fonts of a file usable by this process only; nothing is
    // installed for other programs. A file added twice must be removed twice.
    // The number of faces added; 0 when the file holds no font the service reads.
    virtual int AddFontFile(const std::filesystem::path& file) = 0;
    // Undoes one AddFontFile of the file; false when it was not added. Fonts
    // already made from it stay usable.
    virtual bool RemoveFontFile(const std::filesystem::path& file) = 0;

    // The faces added by AddFontFile are matched first, by family name; any
    // face name gives a font while the machine has one at all. Null when no
    // font can be made.
    virtual std::unique_ptr<FontHandle> CreateFont(const FontRequest& request) = 0;
    // A new handle each time, owned like any other.
    virtual std::unique_ptr<FontHandle> CreateStockFont(StockFont font) = 0;

    // The face that stands for a QuickDraw font number in text drawn the
    // QuickTime way.
    virtual std::string QuickDrawFontName(int16_t number) = 0;
};

}  // namespace kestro::host
