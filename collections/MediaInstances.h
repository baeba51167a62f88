#pragma once

// The instances of the container template that the graphics, media and world
// code use, with the comparisons each element type has. The layer list of the
// layered display element holds records of the graphics layer and is declared
// there (graphics/SurfacePeer.h); the persistent id lists of PersistentList,
// KVNode and KVLocaton are ObjectRefList instances beside those classes.

#include "collections/Array.h"
#include "collections/List.h"
#include "core/Milliseconds.h"
#include "core/PixelFormat.h"
#include "core/RefCounted.h"

#include <cstdint>

class CNeoPersist;
class TextListBox;

// The lists of a scrolling list group, ordered by address.
class ScrollListArray : public Array<TextListBox*> {
public:
    ScrollListArray() : Array<TextListBox*>(1, 0, kAutoGrow) {}
    ~ScrollListArray() override = default;

    bool ElementsEqual(TextListBox* const* a, TextListBox* const* b) const override { return *a == *b; }
    bool ElementGreater(TextListBox* const* a, TextListBox* const* b) const override
    {
        return reinterpret_cast<uintptr_t>(*a) > reinterpret_cast<uintptr_t>(*b);
    }
};

// Pixel formats by code; the codes order signed.
class PixelFormatList : public List<PixelFormat> {
public:
    PixelFormatList() = default;
    ~PixelFormatList() override = default;

    bool ElementsEqual(const PixelFormat* a, const PixelFormat* b) const override
    {
        return a->Kind() == b->Kind();
    }
    bool ElementGreater(const PixelFormat* a, const PixelFormat* b) const override { return *a > *b; }
};

// A growable table of bytes, one byte per element.
class ByteArray : public Array<uint8_t> {
public:
    explicit ByteArray(uint32_t capacity) : Array<uint8_t>(capacity, 0, kAutoGrow) {}
    ~ByteArray() override = default;

    bool ElementsEqual(const uint8_t* a, const uint8_t* b) const override { return *a == *b; }
    bool ElementGreater(const uint8_t* a, const uint8_t* b) const override { return *a > *b; }
};

// One entry of a logical palette, in the byte order palettes store.
struct PaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
};

// Palette entries; all four bytes make an entry's identity, but entries order by
// their blue byte alone.
class PaletteEntryArray : public Array<PaletteEntry> {
public:
    explicit PaletteEntryArray(uint32_t capacity) : Array<PaletteEntry>(capacity, 0, kAutoGrow) {}
    ~PaletteEntryArray() override = default;

    bool ElementsEqual(const PaletteEntry* a, const PaletteEntry* b) const override
    {
        return a->red == b->red && a->green == b->green && a->blue == b->blue
            && a->flags == b->flags;
    }
    bool ElementGreater(const PaletteEntry* a, const PaletteEntry* b) const override
    {
        return a->blue > b->blue;
    }
};

class TimeList : public List<Milliseconds> {
public:
    TimeList() = default;
    ~TimeList() override = default;

    bool ElementsEqual(const Milliseconds* a, const Milliseconds* b) const override { return *a == *b; }
    bool ElementGreater(const Milliseconds* a, const Milliseconds* b) const override
    {
        return Milliseconds::IsLater(*a, *b);
    }
};

// Each element is a reference of its own (a heap copy holding one count of the
// object); two references to one object are equal, and none orders after another.
class CountedRefList : public List<CountedRef> {
public:
    CountedRefList() = default;
    ~CountedRefList() override = default;

    bool ElementsEqual(const CountedRef* a, const CountedRef* b) const override
    {
        return a->SameTarget(*b);
    }
    bool ElementGreater(const CountedRef*, const CountedRef*) const override { return false; }
};

// Persistent objects by address, holding no reference; no order.
class ObjectPointerList : public List<CNeoPersist*> {
public:
    ObjectPointerList() = default;
    ~ObjectPointerList() override = default;

    bool ElementsEqual(CNeoPersist* const* a, CNeoPersist* const* b) const override { return *a == *b; }
    bool ElementGreater(CNeoPersist* const*, CNeoPersist* const*) const override { return false; }
};
