/*
 * Finds font faces, measures them in Windows terms and draws single characters with FreeType. A
 * request goes first to the faces of added files, then, under a substitute name where one is
 * listed, to fontconfig; the face found is measured at the wanted height and wrapped in a font
 * handle. Faces are cached weakly by path and index and shared by fonts and registrations, so one
 * face serves several sizes and styles. FreeType keeps size, transform and glyph slot inside the
 * face, so each drawing sets them anew. No lock is taken, so uses of a shared face must not
 * overlap.
 */
#include "host/FreeTypeFontService.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include FT_SYNTHESIS_H

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/TextEncoding.h"
#include <map>
#include <system_error>
#include <utility>
#include <vector>

#include "host/TextEncoding.h"

namespace kestro::host {

namespace {

// Owns the FreeType library through a shared pointer that each Face also holds. The handle stays
// null when FreeType cannot start, and OpenFace then gives no faces.
struct Library {
    FT_Library library = nullptr;
    Library() {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    ~Library() {
        if (library != nullptr) FT_Done_FreeType(library);
    }
    // A copy would make two destructors release the same handle.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

// One face of a font file, shared by every font made from it. It holds the
// library so that fonts may outlive the service.
struct Face {
    std::shared_ptr<Library> library;
    FT_Face face = nullptr;
    std::filesystem::path file;
    std::string family;             // Windows-1252, the name Windows matches
    std::string typographicFamily;  // FreeType's family name, when different
    int32_t weight = 400;
    bool italic = false;

    // The destructor body runs before the members are destroyed, so the library is still alive
    // here. That order matters: FT_Done_FreeType frees the faces still open in it, and
    // FT_Done_Face must not come after it.
    ~Face() {
        if (face != nullptr) FT_Done_Face(face);
    }
};

// A shared face plus what sets this font apart: its em size and the styles to be imitated. It
// holds no FreeType state of its own.
class FreeTypeFont : public FontHandle {
public:
    FreeTypeFont(std::shared_ptr<Face> face, FontMetrics metrics, int32_t pixelsPerEm,
                 bool syntheticBold, bool syntheticItalic)
        : fFace(std::move(face)),
          fMetrics(metrics),
          fPixelsPerEm(pixelsPerEm),
          fSyntheticBold(syntheticBold),
          fSyntheticItalic(syntheticItalic) {}

    // The reference points into the shared face, which this handle keeps alive.
    const std::string& FaceName() const override { return fFace->family; }
    const FontMetrics& Metrics() const override { return fMetrics; }

    // Faces are shared by fonts of every size, so each glyph sets its own size.
    bool RenderGlyph(uint8_t character, GlyphImage& glyph) const override {
        // Cleared first, and filled only after the last step that can fail, so each false return
        // leaves an empty image with advance 0.
        glyph = {};
        FT_Face face = fFace->face;
        if (FT_IS_SCALABLE(face)) {
            if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(fPixelsPerEm)) != 0) return false;
        } else {
            // A face with fixed strikes cannot be scaled, so the strike whose em size (y_ppem, in
            // 1/64 pixel) is nearest is taken; on a tie the earlier one stays. With no strikes the
            // loop does not run and the check below returns false before FT_Select_Size.
            int best = 0;
            for (int i = 0; i < face->num_fixed_sizes; ++i) {
                if (std::abs((face->available_sizes[i].y_ppem >> 6) - fPixelsPerEm) <
                    std::abs((face->available_sizes[best].y_ppem >> 6) - fPixelsPerEm))
                    best = i;
            }
            if (face->num_fixed_sizes <= 0 || FT_Select_Size(face, best) != 0) return false;
        }
        // A slant of about 12 degrees for an italic the face lacks.
        FT_Matrix shear{0x10000, fSyntheticItalic ? 0x3800 : 0, 0, 0x10000};
        // The transform is stored in the face and applied by FT_Load_Glyph, so it must be set
        // before loading. It is reset straight after, even when loading failed, or the slant would
        // leak into other fonts that share the face.
        FT_Set_Transform(face, &shear, nullptr);
        const FT_UInt index = FT_Get_Char_Index(face, Windows1252ToCodePoint(character));
        const bool loaded = FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0;
        FT_Set_Transform(face, nullptr, nullptr);
        if (!loaded) return false;
        // This must come after loading and before rendering, while the slot still holds an
        // outline. It also widens the advance, which is therefore read further down.
        if (fSyntheticBold) FT_GlyphSlot_Embolden(face->glyph);
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        glyph.left = face->glyph->bitmap_left;
        glyph.top = face->glyph->bitmap_top;
        glyph.width = int32_t(bitmap.width);
        glyph.height = int32_t(bitmap.rows);
        // The advance is in 1/64 pixel; adding 32 rounds to the nearest pixel. 544 (8.5 pixels)
        // gives 576 >> 6 = 9, while 543 gives 8.
        glyph.advance = int32_t((face->glyph->advance.x + 32) >> 6);
        glyph.coverage.assign(size_t(glyph.width) * size_t(glyph.height), 0);
        for (int32_t y = 0; y < glyph.height; ++y) {
            // Rows are stepped by pitch, the bytes from one row to the next, which padding can
            // make larger than the width. The coverage written out has no padding.
            const uint8_t* row = bitmap.buffer + int64_t{y} * bitmap.pitch;
            for (int32_t x = 0; x < glyph.width; ++x) {
                uint8_t value = 0;
                if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                    // Stretches the face's grey levels to 0..255: with 256 levels the value is
                    // unchanged, with 5 levels a 2 becomes 2 * 255 / 4 = 127. The max keeps the
                    // divisor from reaching 0.
                    value = uint8_t(row[x] * 255 / std::max(1, int(bitmap.num_grays) - 1));
                } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                    // One bit per pixel, the leftmost in the highest bit: x = 10 reads byte 1
                    // shifted right by 5. Pixel modes other than these two leave the coverage 0.
                    value = (row[x / 8] >> (7 - x % 8) & 1) ? 255 : 0;
                }
                glyph.coverage[size_t(y) * size_t(glyph.width) + size_t(x)] = value;
            }
        }
        return true;
    }

    const Face& GetFace() const { return *fFace; }
    int32_t PixelsPerEm() const { return fPixelsPerEm; }
    bool SyntheticBold() const { return fSyntheticBold; }
    bool SyntheticItalic() const { return fSyntheticItalic; }

private:
    std::shared_ptr<Face> fFace;
    FontMetrics fMetrics;
    int32_t fPixelsPerEm;
    bool fSyntheticBold;
    bool fSyntheticItalic;
};

// Folds A to Z only and does not depend on the locale. Accented Windows-1252 letters keep their
// case, so 0xC9 and 0xE9 stay different in name matching.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

// Brings different spellings of one path, links included, to a single form, so that RemoveFontFile
// can find what AddFontFile stored. It does not throw: when the file system cannot answer, the
// path is tidied as text alone.
std::filesystem::path NormalPath(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path normal = std::filesystem::weakly_canonical(file, ec);
    return ec ? file.lexically_normal() : normal;
}

// The legacy family name (name id 1), which face names are matched against:
// the US English Microsoft entry first, then any Microsoft Unicode entry, then a
// Macintosh Roman one.
std::string LegacyFamilyName(FT_Face face) {
    // Formats without a name table give "", and OpenFace then falls back on FreeType's family
    // name.
    if (!FT_IS_SFNT(face)) return {};
    std::string fallback;
    int fallbackRank = 0;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != TT_NAME_ID_FONT_FAMILY)
            continue;
        std::string text;
        int rank = 0;
        if (name.platform_id == TT_PLATFORM_MICROSOFT &&
            (name.encoding_id == TT_MS_ID_UNICODE_CS || name.encoding_id == TT_MS_ID_SYMBOL_CS)) {
            // The name is stored as big-endian 16-bit units, each turned into one Windows-1252
            // byte: 00 41 becomes 'A'. The k + 1 test ignores an odd byte at the end.
            for (FT_UInt k = 0; k + 1 < name.string_len; k += 2) {
                const char32_t unit =
                    static_cast<char32_t>(name.string[k] << 8 | name.string[k + 1]);
                text.push_back(static_cast<char>(CodePointToWindows1252(unit)));
            }
            rank = name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES ? 3 : 2;
        } else if (name.platform_id == TT_PLATFORM_MACINTOSH &&
                   name.encoding_id == TT_MAC_ID_ROMAN) {
            text.assign(reinterpret_cast<const char*>(name.string), name.string_len);
            rank = 1;
        }
        // Ranks are 3 for US English, 2 for other Microsoft entries and 1 for Macintosh Roman. The
        // strict comparison keeps the first entry of equal rank, and an empty name never displaces
        // a usable one.
        if (rank > fallbackRank && !text.empty()) {
            fallback = std::move(text);
            fallbackRank = rank;
        }
    }
    return fallback;
}

// Reads the weight from the OS/2 table, where FreeType marks an absent table with version 0xFFFF.
// A class of 7 becomes 700 and 450 stays 450; 0 or anything above 1000 is ignored, and the face's
// bold flag then decides between 700 and 400.
int32_t FaceWeight(FT_Face face) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version != 0xFFFF) {
        const int32_t weight = os2->usWeightClass;
        // Some old faces give the weight in hundreds.
        if (weight >= 1 && weight <= 9) return weight * 100;
        if (weight >= 1 && weight <= 1000) return weight;
    }
    return (face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? 700 : 400;
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t Round(double value) { return static_cast<int32_t>(std::lround(value)); }

// Filled by one of the two measuring functions below. They leave weight and italic at their
// defaults, and CreateFont sets those once it knows which styles are imitated.
struct Measured {
    FontMetrics metrics;
    int32_t pixelsPerEm = 0;
};

// A TrueType face's measures: ascent and descent from the OS/2 "win" values,
// the internal leading what the cell holds beyond the em, and the external
// leading the line gap left over once the "win" values have taken their part.
bool MeasureScalable(FT_Face face, int32_t height, Measured& out) {
    const double unitsPerEm = face->units_per_EM;
    if (unitsPerEm <= 0) return false;
    // Starting values for a face without the tables read below. FreeType's descender is negative
    // below the baseline, hence the change of sign, and its height is the distance between
    // baselines, so what exceeds ascent plus descent is the line gap.
    double ascent = face->ascender;
    double descent = -static_cast<double>(face->descender);
    double lineGap = face->height - (face->ascender - face->descender);
    double typoHeight = ascent + descent;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (hhea != nullptr) {
        lineGap = hhea->Line_Gap;
        typoHeight = static_cast<double>(hhea->Ascender) - hhea->Descender;
    }
    // The "win" values are used only when their sum is above 0; otherwise the cell would be empty
    // and could not be divided by.
    if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    }
    const double cell = ascent + descent;
    if (cell <= 0) return false;

    double scale;
    // A negative height scales the em, a positive one the whole cell. Take an em of 2048 units,
    // ascent 1900 and descent 660, so a cell of 2560. Height 16 gives ascent 12, descent 4, em 13
    // and internal leading 3; height -16 gives ascent 15, descent 5, em 16 and internal leading 4.
    if (height < 0) {
        scale = -static_cast<double>(height) / unitsPerEm;
    } else {
        scale = (height == 0 ? kDefaultFontCellHeight : height) / cell;
    }
    FontMetrics& m = out.metrics;
    m.ascent = Round(ascent * scale);
    m.descent = Round(descent * scale);
    // Summed from the rounded parts so that height equals ascent plus descent exactly. It can
    // therefore miss the requested height by a pixel: 10.5 and 5.5 round to 11 and 6, giving 17
    // for 16.
    m.height = m.ascent + m.descent;
    out.pixelsPerEm = height < 0 ? -height : Round(unitsPerEm * scale);
    m.internalLeading = m.height - out.pixelsPerEm;
    // With a line gap of 300, a cell of 2560 and an hhea height of 2400, 300 - 160 = 140 units
    // remain. A gap below 160 would come out negative and counts as 0.
    m.externalLeading = std::max(0, Round((lineGap - (cell - typoHeight)) * scale));
    m.maxCharWidth = Round(face->max_advance_width * scale);
    return true;
}

// Faces of fixed sizes only: the strike nearest to the request.
bool MeasureBitmap(FT_Face face, int32_t height, Measured& out) {
    if (face->num_fixed_sizes <= 0) return false;
    const int32_t wanted = height == 0 ? kDefaultFontCellHeight : std::abs(height);
    int best = 0;
    // Starting at the maximum lets the first strike win at once; after that only a strictly nearer
    // one replaces it. For height -14 and strikes of em 12 and 16, both are 2 away and the one
    // listed first is kept.
    int32_t bestDistance = INT32_MAX;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        const FT_Bitmap_Size& size = face->available_sizes[i];
        // Compares like with like: the em (in 1/64 pixel) for a negative height, the strike's
        // height in whole pixels otherwise.
        const int32_t have = height < 0 ? static_cast<int32_t>(size.y_ppem >> 6) : size.height;
        const int32_t distance = std::abs(have - wanted);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    if (FT_Select_Size(face, best) != 0) return false;
    const FT_Size_Metrics& size = face->size->metrics;
    FontMetrics& m = out.metrics;
    m.ascent = static_cast<int32_t>(size.ascender >> 6);
    // The minus applies before the shift: a descender of -192 becomes 192 >> 6 = 3.
    m.descent = static_cast<int32_t>(-size.descender >> 6);
    m.height = m.ascent + m.descent;
    out.pixelsPerEm = static_cast<int32_t>(face->available_sizes[best].y_ppem >> 6);
    // A strike that gives no em size is treated as filling its cell, so its internal leading
    // becomes 0.
    if (out.pixelsPerEm <= 0) out.pixelsPerEm = m.height;
    m.internalLeading = m.height - out.pixelsPerEm;
    m.externalLeading = std::max<int32_t>(0, static_cast<int32_t>(size.height >> 6) - m.height);
    m.maxCharWidth = static_cast<int32_t>(size.max_advance >> 6);
    return true;
}

}  // namespace

// What the service keeps between calls. Fonts hold their Face directly and never point back here,
// which is why they can outlive it.
struct FreeTypeFontService::State {
    std::shared_ptr<Library> library = std::make_shared<Library>();
    // Faces by file and index, while some font or registration holds them.
    std::map<std::pair<std::string, FT_Long>, std::weak_ptr<Face>> faces;
    // One entry per AddFontFile, the latest last.
    struct PrivateFile {
        std::filesystem::path file;
        std::vector<std::shared_ptr<Face>> faces;
    };
    std::vector<PrivateFile> privateFiles;
    FcConfig* config = nullptr;
    // Set before the attempt, so a failed fontconfig load is not repeated with each request;
    // config then stays null and MatchSystem finds nothing.
    bool configTried = false;

    ~State() {
        if (config != nullptr) FcConfigDestroy(config);
    }

    // Returns the shared face for this path and index, opening it if no one holds it. Only faces
    // that opened are cached, so a failed file is tried again next time. The key is the path as
    // passed in.
    std::shared_ptr<Face> OpenFace(const std::filesystem::path& file, FT_Long index) {
        if (library->library == nullptr) return nullptr;
        const auto key = std::make_pair(file.string(), index);
        auto found = faces.find(key);
        if (found != faces.end()) {
            // An entry whose face has been released falls through, is opened again and is
            // overwritten below.
            if (auto face = found->second.lock()) return face;
        }
        auto face = std::make_shared<Face>();
        face->library = library;
        face->file = file;
        if (FT_New_Face(library->library, file.c_str(), index, &face->face) != 0) {
            // Keeps the destructor of this half-built Face from releasing a handle that was never
            // opened.
            face->face = nullptr;
            return nullptr;
        }
        FT_Face ft = face->face;
        face->typographicFamily = ft->family_name != nullptr ? ft->family_name : "";
        face->family = LegacyFamilyName(ft);
        if (face->family.empty()) face->family = face->typographicFamily;
        face->weight = FaceWeight(ft);
        face->italic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        faces[key] = face;
        return face;
    }

    FcConfig* Config() {
        if (!configTried) {
            configTried = true;
            config = FcInitLoadConfigAndFonts();
        }
        return config;
    }

    // The added face of this family that best meets the style asked for.
    std::shared_ptr<Face> MatchPrivate(const std::string& family, bool bold, bool italic) const {
        std::shared_ptr<Face> best;
        // A wrong weight costs 2 and a wrong slant 1, so the worst match scores 3 and still beats
        // the starting 4: once the family matches, some face is returned. For bold upright, a bold
        // italic (1) beats a regular upright (2).
        int bestMiss = 4;
        // Goes from the latest file to the earliest; as only a smaller miss replaces the best, the
        // latest added file wins a tie.
        for (auto file = privateFiles.rbegin(); file != privateFiles.rend(); ++file) {
            for (const auto& face : file->faces) {
                if (!SameNameNoCase(face->family, family) &&
                    !SameNameNoCase(face->typographicFamily, family)) {
                    continue;
                }
                const int miss =
                    ((face->weight >= 600) != bold ? 2 : 0) + (face->italic != italic ? 1 : 0);
                if (miss < bestMiss) {
                    best = face;
                    bestMiss = miss;
                }
            }
        }
        return best;
    }

    // Asks fontconfig for the nearest face, which need not be of the family named, so an unknown
    // name can still give a font. Null when fontconfig did not load, finds nothing or names a file
    // FreeType cannot open.
    std::shared_ptr<Face> MatchSystem(const std::string& family, const FontRequest& request) {
        FcConfig* config = Config();
        if (config == nullptr) return nullptr;
        FcPattern* pattern = FcPatternCreate();
        if (pattern == nullptr) return nullptr;
        const std::string utf8 = Windows1252ToUtf8(family);
        // An empty family is left out of the pattern, leaving the other properties to decide.
        if (!utf8.empty()) {
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
        }
        FcPatternAddInteger(pattern, FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        if (request.charSet == FontCharSet::ShiftJis) {
            FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
        }
        // FcFontMatch expects both substitutions to have been done: the first applies the
        // configured rules, such as aliases, and the second fills in properties still unset.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcPatternDestroy(pattern);
        if (match == nullptr) return nullptr;
        std::shared_ptr<Face> face;
        FcChar8* file = nullptr;
        int index = 0;
        // The file string belongs to match, so the face must be opened before match is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
            face = OpenFace(reinterpret_cast<const char*>(file), index);
        }
        FcPatternDestroy(match);
        return face;
    }
};

FreeTypeFontService::FreeTypeFontService() : fState(std::make_unique<State>()) {}

// Defined here because destroying the state needs State to be a complete type.
FreeTypeFontService::~FreeTypeFontService() = default;

int FreeTypeFontService::AddFontFile(const std::filesystem::path& file) {
    const std::filesystem::path normal = NormalPath(file);
    // A pipe or device could block the reader or never end.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(normal, ec)) return 0;
    // Face 0 must open first, since it tells how many faces the file holds. Later faces that fail
    // to open are skipped and not counted.
    std::shared_ptr<Face> first = fState->OpenFace(normal, 0);
    if (first == nullptr) return 0;
    State::PrivateFile entry;
    entry.file = normal;
    entry.faces.push_back(first);
    for (FT_Long index = 1; index < first->face->num_faces; ++index) {
        if (auto face = fState->OpenFace(normal, index)) entry.faces.push_back(std::move(face));
    }
    const int added = static_cast<int>(entry.faces.size());
    // Each call adds an entry even for a file already present; the repeated entry shares the same
    // Face objects through the cache.
    fState->privateFiles.push_back(std::move(entry));
    return added;
}

bool FreeTypeFontService::RemoveFontFile(const std::filesystem::path& file) {
    const std::filesystem::path normal = NormalPath(file);
    auto& files = fState->privateFiles;
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        if (it->file == normal) {
            // A reverse iterator's base() is one element past the one it refers to, so the
            // iterator is advanced once before converting. Erasing drops only this registration's
            // hold on the faces.
            files.erase(std::next(it).base());
            return true;
        }
    }
    return false;
}

// Gives the name to ask fontconfig for; names not listed pass through unchanged. CreateFont calls
// it only after the added files had no match, so an added font named Arial is used itself.
std::string FreeTypeFontService::MapFaceName(const std::string& faceName) {
    static const std::pair<const char*, const char*> kWindowsFaces[] = {
        {"Arial", "Liberation Sans"},
        {"Courier New", "Liberation Mono"},
        {"Times New Roman", "Liberation Serif"},
        // The captions' typewriter face: no font file carries it, a machine
        // font stands in.
        {"Typist", "Liberation Mono"},
        // The journal's and the notes' handwriting: a free serif face of ours
        // stands in under that name.
        {"BreviltHand", "DejaVu Serif"},
    };
    if (faceName.empty()) return kDefaultFace;
    for (const auto& [windows, here] : kWindowsFaces) {
        if (SameNameNoCase(faceName, windows)) return here;
    }
    return faceName;
}

std::unique_ptr<FontHandle> FreeTypeFontService::CreateFont(const FontRequest& request) {
    // The limits also keep the later negation and std::abs within range, which the lowest 32-bit
    // value would overflow.
    const int32_t height = std::clamp(request.height, -kMaxFontHeight, kMaxFontHeight);
    std::shared_ptr<Face> face;
    if (!request.faceName.empty())
        face = fState->MatchPrivate(request.faceName, request.bold, request.italic);
    if (face == nullptr) {
        // With no name for Shift-JIS text, the face is chosen by language alone.
        const std::string family =
            request.faceName.empty() && request.charSet == FontCharSet::ShiftJis
                ? std::string()
                : MapFaceName(request.faceName);
        face = fState->MatchSystem(family, request);
    }
    if (face == nullptr) return nullptr;

    Measured measured;
    const bool measuredOk = FT_IS_SCALABLE(face->face)
                                ? MeasureScalable(face->face, height, measured)
                                : MeasureBitmap(face->face, height, measured);
    if (!measuredOk) return nullptr;
    // Uses the same threshold of 600 as MatchPrivate. Asked for bold, a face of weight 400 is
    // thickened and reported as 700, while one of 600 is drawn as it is and reported as 600.
    const bool syntheticBold = request.bold && face->weight < 600;
    const bool syntheticItalic = request.italic && !face->italic;
    measured.metrics.weight = syntheticBold ? 700 : face->weight;
    // An italic face is reported as italic even when upright was asked for, since nothing
    // straightens it.
    measured.metrics.italic = face->italic || syntheticItalic;
    return std::make_unique<FreeTypeFont>(std::move(face), measured.metrics, measured.pixelsPerEm,
                                          syntheticBold, syntheticItalic);
}

std::unique_ptr<FontHandle> FreeTypeFontService::CreateStockFont(StockFont font) {
    FontRequest request;
    // The positive value asks for a cell height, not an em height.
    request.height = kDefaultFontCellHeight;
    if (font == StockFont::System) {
        request.faceName = kSystemFace;
        request.bold = true;
    } else {
        request.faceName = kSystemFixedFace;
    }
    return CreateFont(request);
}

// The number is not looked at: every QuickDraw font gets the default face.
std::string FreeTypeFontService::QuickDrawFontName(int16_t) { return kDefaultFace; }

// The path is the normalized one for added files and fontconfig's own for system fonts. A handle
// of another class gives an empty path.
std::filesystem::path FreeTypeFontService::FontFileOf(const FontHandle& font) {
    const auto* ours = dynamic_cast<const FreeTypeFont*>(&font);
    return ours != nullptr ? ours->GetFace().file : std::filesystem::path();
}

}  // namespace kestro::host
