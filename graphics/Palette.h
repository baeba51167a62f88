#pragma once

#include <cstdint>

#include "core/Color.h"
#include "core/Path.h"

class DcSurface;
class DibInfo;
class DibSurface;
class Window;
class FileAccess;
class Rect;
class RiffFile;

// One entry of a logical palette, as it lies in a LOGPALETTE block and a
// palette file: red, green, blue, flags.
struct PaletteEntry {
    static constexpr uint8_t kNoCollapse = 0x04;  // PC_NOCOLLAPSE

    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
    bool operator==(const PaletteEntry&) const = default;
};

namespace kestro::host {
class GdiPalette;
}

// A palette of the GDI stand-in (HPALETTE).
using PaletteHandle = kestro::host::GdiPalette*;

// The palette calls Palette makes of the drawing system (CreatePalette,
// DeleteObject, GetObject, Get/SetPaletteEntries, GetNearestPaletteIndex,
// ResizePalette, the stock default palette, and the system palette of a
// palette display). The built-in system works on the GDI stand-in's palettes
// and keeps the system palette itself; a test may install another.
class PaletteSystem {
public:
    // Null for a count of 0.
    virtual PaletteHandle Create(const PaletteEntry* entries, uint32_t count) = 0;
    // The stock palette is never deleted.
    virtual void Delete(PaletteHandle palette) = 0;
    virtual uint32_t EntryCount(PaletteHandle palette) = 0;
    // Entries moved; those past the palette's end are not.
    virtual uint32_t GetEntries(PaletteHandle palette, uint32_t start, uint32_t count, PaletteEntry* out) = 0;
    virtual uint32_t SetEntries(PaletteHandle palette, uint32_t start, uint32_t count, const PaletteEntry* in) = 0;
    // The entry nearest to a COLORREF's red, green and blue; the first of equals.
    virtual uint32_t NearestIndex(PaletteHandle palette, uint32_t colorRef) = 0;
    // New entries are black.
    virtual bool Resize(PaletteHandle palette, uint32_t count) = 0;
    // DEFAULT_PALETTE: the twenty colours fixed at both ends of the 8-bit table.
    virtual PaletteHandle Stock() = 0;
    // The display's fixed colours (NUMCOLORS) and its system palette's size
    // (SIZEPALETTE).
    virtual uint32_t StaticColorCount() = 0;
    virtual uint32_t SystemPaletteSize() = 0;
    // The system palette reset to its fixed colours (SetSystemPaletteUse off
    // and on again), the palette selected in the foreground and realised, and
    // the old one reselected: the system palette's SystemPaletteSize() entries
    // as they then stand.
    virtual bool RealizeInForeground(PaletteHandle palette, PaletteEntry* systemEntries) = 0;

protected:
    ~PaletteSystem() = default;
};

PaletteSystem& GetPaletteSystem();
// Installs a system (null: the built-in one); answers the one before.
PaletteSystem* SetPaletteSystem(PaletteSystem* system);

class Palette;

// A LOGPALETTE record in one heap block: version 0x300 (16 bits), entry count
// (16 bits), then 4 bytes per entry. A block for n entries has 8 + 4n bytes.
class LogicalPalette {
public:
    static constexpr uint16_t kVersion = 0x300;

    LogicalPalette() = default;
    explicit LogicalPalette(uint32_t count);
    LogicalPalette(const LogicalPalette& other);
    explicit LogicalPalette(const Palette& palette);
    // Red, green and blue of each colour; flags 0.
    LogicalPalette(const Color* colors, uint32_t count);
    LogicalPalette& operator=(const LogicalPalette& other);
    virtual ~LogicalPalette();

    // From a raw record: nothing when it holds the same bytes; a null record
    // or a count of 0 empties this one.
    LogicalPalette& Assign(const uint8_t* record);
    bool Assign(const Palette& palette);
    bool Assign(const Color* colors, uint32_t count);
    // A new block for count entries, not initialised.
    bool SetCount(uint32_t count);
    void Clear();

    bool IsValid() const { return fBlock != nullptr; }
    uint32_t Count() const;
    // The entry, or all zero when the index is not below the count.
    PaletteEntry Entry(uint32_t index) const;
    PaletteEntry* EntryAddress(uint32_t index);
    const uint8_t* Record() const { return fBlock; }
    uint8_t* Record() { return fBlock; }
    bool operator==(const LogicalPalette& other) const;
    bool operator!=(const LogicalPalette& other) const { return !(*this == other); }

private:
    uint8_t* fBlock = nullptr;
};

// Owns one palette of the drawing system.
// (1) fOwns is 1 after every release: only a handle adopted as not owned is
//     left alive when replaced or destroyed.
class Palette {
public:
    Palette() = default;
    Palette(PaletteHandle handle, bool owns);
    // A new palette with the other's entries; empty when the other is.
    Palette(const Palette& other);
    Palette& operator=(const Palette& other);
    virtual ~Palette();

    bool IsValid() const { return fHandle != nullptr; }
    void Release();
    void Detach();
    PaletteHandle Handle() const { return fHandle; }
    void Adopt(PaletteHandle handle, bool owns = true);

    bool CreateFromLogical(const LogicalPalette& palette);
    bool CreateFromLogical(const uint8_t* record);
    bool CreateFromColorTable(const Color* colors, uint32_t count);
    bool CreateFromColorTable(const DibInfo& info);
    bool CreateFromColorTable(const DibSurface& dib);
    bool SetDefault();
    // A BMP file's colour table or a RIFF "PAL " file, told by the first bytes.
    bool LoadFile(const Path& path);
    // A RIFF palette read from where an open file stands, through a buffered
    // RIFF file over it.
    bool LoadOpenFile(FileAccess& file);
    bool LoadBmp(const Path& path);
    // On a palette display, turns this palette into the system palette as it
    // stands with this one realised, so that 8-bit pixels of it need no
    // translation; the free entries between the fixed colours are marked not
    // to be collapsed. Fails, changing nothing, on other displays.
    bool MatchSystem();

    bool Equals(const Palette& other) const;
    bool operator==(const Palette& other) const { return Equals(other); }
    bool operator!=(const Palette& other) const { return !Equals(other); }
    // A count of 0 means every entry.
    uint32_t GetEntries(PaletteEntry* buffer, uint32_t count, uint32_t start) const;
    uint32_t SetEntries(const PaletteEntry* buffer, uint32_t count, uint32_t start);
    uint32_t NearestIndex(const Color& color) const { return NearestIndex(color.ToColorRef()); }
    uint32_t NearestIndex(uint32_t colorRef) const;
    uint32_t EntryCount() const;
    uint32_t EntryBytes() const { return 4 * EntryCount(); }
    bool Resize(uint32_t count);

    // Fills the rectangle, cut into 16 by 16 cells row by row, with the
    // palette's entries by index (PALETTEINDEX), the palette selected and
    // realised around it; cells past the last entry are hatched.
    bool DrawSwatches(DcSurface& surface, const Rect& rect) const;
    // The same in the window's client area (rect in client coordinates).
    bool DrawSwatches(Window& window, const Rect& rect) const;

    // The map that takes the indices of a colour table to the nearest entries
    // of this palette. Only the count entries of the table have a colour to
    // match: an index at or above the count has nothing to be matched by and
    // maps to itself.
    void MapColorTable(const Color* colors, uint32_t count, uint8_t (&map)[256]) const;

private:
    PaletteHandle fHandle = nullptr;
    uint32_t fOwns = 1;
};

// Reads the "data" chunk of a RIFF "PAL " form, searched from the file's
// position, into the palette.
bool LoadPaletteFile(Palette& palette, RiffFile& file);
