#pragma once

#include <memory>
#include <string>

#include "host/FontService.h"

namespace kestro::host {

// A font whose every character is a solid block 3 wide and 5 high standing on
// the baseline, one pixel right of the pen, with an advance of 5; ascent 6,
// descent 2. A space draws nothing; character 1 is a block whose three
// columns are a quarter, a half and four fifths inked. Text laid out with it
// is easy to predict.
class BlockFont : public FontHandle {
public:
    BlockFont() {
        fMetrics.ascent = 6;
        fMetrics.descent = 2;
        fMetrics.height = 8;
    }
    const std::string& FaceName() const override { return fName; }
    const FontMetrics& Metrics() const override { return fMetrics; }
    bool RenderGlyph(uint8_t character, GlyphImage& glyph) const override {
        glyph = {};
        glyph.advance = 5;
        if (character == ' ') return true;
        glyph.left = 1;
        glyph.top = 5;
        glyph.width = 3;
        glyph.height = 5;
        glyph.coverage.assign(15, 255);
        if (character == 1) {
            for (size_t i = 0; i < glyph.coverage.size(); ++i) glyph.coverage[i] = kFadingColumns[i % 3];
        }
        return true;
    }

    static constexpr uint8_t kFadingColumns[3] = {64, 128, 204};

private:
    std::string fName = "Blocks of a long face name";
    FontMetrics fMetrics;
};

// Every font it makes is a BlockFont.
class BlockFonts : public FontService {
public:
    int32_t LogPixelsY() const override { return 96; }
    int AddFontFile(const std::filesystem::path&) override { return 0; }
    bool RemoveFontFile(const std::filesystem::path&) override { return false; }
    std::unique_ptr<FontHandle> CreateFont(const FontRequest&) override { return std::make_unique<BlockFont>(); }
    std::unique_ptr<FontHandle> CreateStockFont(StockFont) override { return std::make_unique<BlockFont>(); }
    std::string QuickDrawFontName(int16_t) override { return {}; }
};

}  // namespace kestro::host
