#pragma once

#include <memory>
#include <string>

#include "host/FontService.h"

namespace kestro::host {

// Fonts through FreeType, found by face name through fontconfig, measured at 96
// pixels per inch, ascent and descent from the face's OS/2 "win" values.
//
// The game's face names stand for free faces: "Arial" for "Liberation Sans",
// "Courier New" for "Liberation Mono", "Times New Roman" for "Liberation
// Serif" (each metric-compatible), the captions' "Typist" for "Liberation
// Mono" and the handwriting "BreviltHand" for "DejaVu Serif"; the empty name
// and the QuickDraw fonts give "Liberation Sans". The stock system font is
// Liberation Sans bold and the fixed system font Liberation Mono, both of cell
// height 16. A handle reports the family of the
// face actually chosen, so "Arial" comes back as "Liberation Sans".
//
// Font files added by the program are read by FreeType alone: they are matched
// before fontconfig is asked, and no other process sees them. A bold or italic
// request that the chosen face cannot meet is met by emboldening or slanting it
// when drawn; its metrics then report the weight 700 or the italic asked for.
class FreeTypeFontService : public FontService {
public:
    // The family names of the faces standing for Windows' fonts.
    static constexpr const char* kDefaultFace = "Liberation Sans";
    static constexpr const char* kSystemFace = "Liberation Sans";
    static constexpr const char* kSystemFixedFace = "Liberation Mono";

    FreeTypeFontService();
    ~FreeTypeFontService() override;
    FreeTypeFontService(const FreeTypeFontService&) = delete;
    FreeTypeFontService& operator=(const FreeTypeFontService&) = delete;

    int32_t LogPixelsY() const override { return 96; }
    int AddFontFile(const std::filesystem::path& file) override;
    bool RemoveFontFile(const std::filesystem::path& file) override;
    std::unique_ptr<FontHandle> CreateFont(const FontRequest& request) override;
    std::unique_ptr<FontHandle> CreateStockFont(StockFont font) override;
    std::string QuickDrawFontName(int16_t number) override;

    // The face a game face name stands for here: the free face for the five
    // faces named above (case-blind), the default face for "", and
    // the name itself otherwise.
    static std::string MapFaceName(const std::string& faceName);

    // The host file a handle made by this service reads its glyphs from; empty
    // for any other handle.
    static std::filesystem::path FontFileOf(const FontHandle& font);

private:
    struct State;
    std::unique_ptr<State> fState;
};

}  // namespace kestro::host
