/*
 * Builds QuickDraw pictures by hand, with the writer or with outside converters, then checks what
 * the reader reports of them and which pixels it draws. Hand-made pictures come from a byte
 * builder that keeps the record alignment of either picture version. The finished bytes go to
 * ReadPictInfo or DrawPict, and the drawing lands on a canvas prefilled with grey, so pixels left
 * alone can be told from drawn ones. Small results are compared as rows of letters, larger ones
 * pixel by pixel with their source. Damaged pictures must be refused by both calls with the canvas
 * unchanged. Some tests write image files to the fixture directory and run netpbm or FFmpeg on
 * them.
 */
#include "host/quickdraw/PictReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "host/JpegDecoder.h"
#include "host/quickdraw/PictWriter.h"

namespace KESTRO_UNITY_ID {

using namespace kestro::host;
using Bytes = std::vector<uint8_t>;

// Mid grey with an extra byte of 0. No drawn colour in the letter legend equals it, so a '.' in a
// result means that the pixel was left alone.
constexpr Quad kUntouched = 0x808080;

// Picture bytes put together by hand, one record at a time.
class PictBytes {
public:
    // Writes what comes before the first record: a size word left at 0, the frame, then the
    // version record. Version 1 needs two bytes for its version; version 2 takes words and a
    // header record with 24 bytes of data, which ends at offset 40 and so keeps the next opcode on
    // an even offset.
    PictBytes(int version, PixelRect frame) : fVersion(version) {
        U16(0);
        Rect(frame);
        if (version == 1) {
            U8(0x11);
            U8(0x01);
        } else {
            U16(0x0011);
            U16(0x02ff);
            U16(0x0c00);
            U16(0xffff);  // a header of the first extended kind, as netpbm writes it
            for (int i = 0; i < 22; ++i) U8(0);
        }
    }
    // Opcodes are one byte in version 1 and a word on an even offset in version 2. The pad byte
    // goes in here, before the opcode, so callers can write records with an odd number of data
    // bytes without padding them.
    PictBytes& Op(uint32_t op) {
        if (fVersion == 1) return U8(op);
        if (fBytes.size() % 2 != 0) U8(0);
        return U16(op);
    }
    // Keeps the low eight bits only. U16 and U32 rely on that: they pass shifted values on without
    // masking them.
    PictBytes& U8(uint32_t v) {
        fBytes.push_back(uint8_t(v));
        return *this;
    }
    PictBytes& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    PictBytes& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    // PixelRect lists left, top, right, bottom, while the picture stores top, left, bottom, right.
    // {0, 2, 3, 3} is thus written as 2, 0, 3, 3. The casts keep negative coordinates as 16-bit
    // two's complement.
    PictBytes& Rect(PixelRect r) { return U16(uint16_t(r.top)).U16(uint16_t(r.left)).U16(uint16_t(r.bottom)).U16(uint16_t(r.right)); }
    PictBytes& Raw(const Bytes& b) {
        fBytes.insert(fBytes.end(), b.begin(), b.end());
        return *this;
    }
    // Multiplying by 257 repeats the byte in both halves of the 16-bit component: 255 becomes
    // 0xffff and 0x80 becomes 0x8080.
    PictBytes& Rgb(uint32_t op, Quad q) { return Op(op).U16(QuadRed(q) * 257u).U16(QuadGreen(q) * 257u).U16(QuadBlue(q) * 257u); }
    // The pixel map fields after rowBytes and bounds.
    PictBytes& PixMapFields(uint32_t packType, uint32_t pixelType, uint32_t pixelSize, uint32_t components) {
        // The two 0x00480000 values are resolutions in 16.16 fixed point, 72 dots per inch each.
        U16(0).U16(packType).U32(0).U32(0x00480000).U32(0x00480000);
        // The last word is the size of one component: the whole pixel size for indexed pixels, and
        // 8 for pixels of 16 bits or more, 16-bit ones included.
        U16(pixelType).U16(pixelSize).U16(components).U16(pixelSize >= 16 ? 8 : pixelSize);
        return U32(0).U32(0).U32(0);
    }
    // The size word counts itself, the box and the points: 2 + 8 + 2 per point. With no points it
    // is 10 and the region is just its box; kEll's 13 values make it 36. The points are written as
    // given, so the caller supplies the 0x7fff that ends each line and the one that ends the
    // region.
    PictBytes& Region(PixelRect box, const std::vector<int16_t>& points) {
        U16(uint32_t(10 + 2 * points.size())).Rect(box);
        for (int16_t p : points) U16(uint16_t(p));
        return *this;
    }
    // Adds the end record and returns a copy of the bytes. Call it once, as a second call would
    // append another end record. The size word at the start stays 0.
    Bytes End() {
        Op(0xff);
        return fBytes;
    }

private:
    // Decides the width and alignment of each opcode that Op writes.
    int fVersion;
    Bytes fBytes;
};

// The colours have an extra byte of 0, which is why Picture masks that byte off before looking
// them up.
const std::map<char, Quad> kLegend = {
    {'.', kUntouched},          {'K', MakeQuad(0, 0, 0)},     {'W', MakeQuad(255, 255, 255)},
    {'R', MakeQuad(255, 0, 0)}, {'G', MakeQuad(0, 255, 0)},   {'B', MakeQuad(0, 0, 255)},
    {'Y', MakeQuad(255, 255, 0)}, {'C', MakeQuad(0, 255, 255)}, {'M', MakeQuad(255, 0, 255)},
};

PixelBuffer Canvas(int32_t width, int32_t height) {
    PixelBuffer canvas;
    // A function that returns a value cannot use ASSERT_TRUE, so a failed allocation is only
    // recorded here and the code goes on.
    EXPECT_TRUE(canvas.Allocate(width, height, 17));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) canvas.SetColor(x, y, kUntouched);
    return canvas;
}

// Turns the canvas into one string per row, top to bottom, so that a failed comparison prints as a
// small drawing. A colour outside the legend shows as '?', which matches no expected row.
std::vector<std::string> Picture(const PixelBuffer& canvas) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < canvas.Height(); ++y) {
        std::string row;
        for (int32_t x = 0; x < canvas.Width(); ++x) {
            const Quad q = canvas.GetColor(x, y) & 0xffffff;
            char c = '?';
            for (const auto& [letter, colour] : kLegend)
                if (colour == q) c = letter;
            row += c;
        }
        rows.push_back(row);
    }
    return rows;
}

// The L-shaped region in a 3 by 3 box: two pixels down the left, then a row of three.
const std::vector<int16_t> kEll = {0, 0, 1, 0x7fff, 2, 1, 3, 0x7fff, 3, 0, 3, 0x7fff, 0x7fff};

// A QuickTime compressed-image record placing a width by height image at (x, y).
void Compressed(PictBytes& p, const char* codec, int32_t width, int32_t height, int32_t depth, const Bytes& data,
                int32_t x, int32_t y, uint32_t descriptionSize = 86) {
    // The length covers what follows it: 68 bytes up to the image description, then the
    // description and the data. A 2 by 1 image of 32 bits has 8 data bytes and so a length of 68 +
    // 86 + 8 = 162.
    p.Op(0x8200).U32(uint32_t(68 + descriptionSize + data.size()));
    p.U16(0);
    // A 3 by 3 matrix, row by row. The ones on the diagonal are 0x10000 in 16.16 fixed point,
    // except the last, which is 0x40000000 in 2.30. The seventh and eighth values hold the offset,
    // so the image is moved to (x, y) and not scaled.
    for (uint32_t m : {0x10000u, 0u, 0u, 0u, 0x10000u, 0u, uint32_t(x) << 16, uint32_t(y) << 16, 0x40000000u}) p.U32(m);
    p.U32(0).Rect({}).U16(0).Rect({0, 0, width, height}).U32(0).U32(0);
    // The description's size counts this field too: its fields, up to the two words after the 32
    // zero bytes, add up to 86.
    p.U32(descriptionSize);
    // Exactly four characters are read, so shorter codec names need trailing spaces, as in "raw ".
    for (int i = 0; i < 4; ++i) p.U8(uint8_t(codec[i]));
    p.U32(0).U16(0).U16(0).U16(0).U16(0).U32(0).U32(0).U32(0);
    p.U16(uint32_t(width)).U16(uint32_t(height)).U32(0x00480000).U32(0x00480000).U32(uint32_t(data.size())).U16(1);
    for (int i = 0; i < 32; ++i) p.U8(0);
    p.U16(uint32_t(depth)).U16(0xffff);
    // Sizes above 86 are filled up with zeros. For a size below 86 the fields are still written
    // whole, so the stated size is then smaller than what stands in the record; the bad-data case
    // with 60 depends on this.
    for (uint32_t i = 86; i < descriptionSize; ++i) p.U8(0);
    p.Raw(data);
}

// One hand-made picture and the drawing it must give. The size of the expected drawing also sets
// the size of the canvas.
struct Fixture {
    // Becomes part of the test's name, so it must be unique in its table and made of letters,
    // digits and underscores.
    const char* name;
    std::function<Bytes()> make;
    // Needs at least one row, and rows of equal length, because the width is taken from the first.
    std::vector<std::string> expected;
};

class PictRecordFamilies : public testing::TestWithParam<Fixture> {};

// The destination is the whole canvas and each picture's frame has the same size, so a picture
// unit is one pixel and nothing is scaled. An expected '.' checks that a record does not draw
// outside its area.
TEST_P(PictRecordFamilies, DrawExactlyTheirPixels) {
    const Fixture& c = GetParam();
    const Bytes picture = c.make();
    const int32_t width = int32_t(c.expected[0].size());
    const int32_t height = int32_t(c.expected.size());
    PixelBuffer canvas = Canvas(width, height);
    std::string error;
    ASSERT_TRUE(DrawPict(picture, canvas, {0, 0, width, height}, nullptr, &error)) << error;
    EXPECT_EQ(Picture(canvas), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Records, PictRecordFamilies,
    testing::Values(
        Fixture{"v1_bit_map_and_classic_colour",
                [] {
                    // A set bit is black: 0xa000 starts with 1010 and gives KWKW, 0x5000 starts
                    // with 0101 and gives WKWK. The bit map is 16 pixels wide, but the source
                    // rectangle takes only the first four. The blue rectangle then covers three
                    // pixels of the last row.
                    return PictBytes(1, {0, 0, 4, 3})
                        .Op(0x90).U16(2).Rect({0, 0, 16, 2})  // a plain bit map, unpacked
                        .Rect({0, 0, 4, 2}).Rect({0, 0, 4, 2}).U16(0)
                        .U16(0xa000).U16(0x5000)
                        .Op(0x0e).U32(409)  // blue foreground
                        .Op(0x31).Rect({0, 2, 3, 3})
                        .End();
                },
                {"KWKW", "WKWK", "BBB."}},
        Fixture{"clip_region_limits_later_drawing",
                [] {
                    // The clip is a plain box over columns 1 and 2. The red rectangle covers all
                    // four columns, so the outer two show whether the clip held.
                    return PictBytes(2, {0, 0, 4, 2})
                        .Op(0x01).Region({1, 0, 3, 2}, {})
                        .Rgb(0x1a, MakeQuad(255, 0, 0))
                        .Op(0x31).Rect({0, 0, 4, 2})
                        .End();
                },
                {".RR.", ".RR."}},
        Fixture{"painted_and_erased_regions",
                [] {
                    // Traced in order: the L is painted green, the top two pixels of column 3 are
                    // erased to yellow, and the lower one is inverted to blue. The last record has
                    // no region of its own and inverts the L painted before, which turns green
                    // into magenta.
                    return PictBytes(2, {0, 0, 4, 3})
                        .Rgb(0x1a, MakeQuad(0, 255, 0))
                        .Op(0x81).Region({0, 0, 3, 3}, kEll)  // paint the L
                        .Rgb(0x1b, MakeQuad(255, 255, 0))
                        .Op(0x32).Rect({3, 0, 4, 2})   // erase with the background colour
                        .Op(0x33).Rect({3, 1, 4, 2})   // invert
                        .Op(0x8b)                       // invert the same region
                        .End();
                },
                {"M..Y", "M..B", "MMM."}},
        Fixture{"packed_indexed_pixels_through_a_mask",
                [] {
                    PictBytes p(2, {0, 0, 4, 3});
                    // The high bit of the row bytes marks a pixel map rather than a bit map; the
                    // other bits give 8 bytes a row, although the image is only four pixels wide.
                    p.Op(0x99).U16(0x8000 | 8).Rect({0, 0, 4, 3}).PixMapFields(0, 0, 8, 1);
                    // The last word is the number of colour table entries less one. Each entry is
                    // an index followed by red, green and blue words: here 0 is red and 1 is blue.
                    p.U32(0).U16(0).U16(1);  // two entries
                    p.U16(0).U16(0xffff).U16(0).U16(0).U16(1).U16(0).U16(0).U16(0xffff);
                    // The mask region comes after the transfer mode and before the pixel rows. It
                    // lets only the L through, so the fourth column stays untouched.
                    p.Rect({0, 0, 4, 3}).Rect({0, 0, 4, 3}).U16(0).Region({0, 0, 3, 3}, kEll);
                    // The 2 is the packed length of the row. 0xf9 repeats the next byte 257 - 249
                    // = 8 times, a full row, so the rows are red, blue and red.
                    for (int row = 0; row < 3; ++row) p.U8(2).U8(0xf9).U8(row % 2);  // eight of one index
                    return p.End();
                },
                {"R...", "B...", "RRR."}},
        Fixture{"two_bit_pixels_by_entry_value_and_missing_entries",
                [] {
                    PictBytes p(2, {0, 0, 4, 1});
                    p.Op(0x98).U16(0x8000 | 2).Rect({0, 0, 4, 1}).PixMapFields(0, 0, 2, 1);
                    p.U32(0).U16(0).U16(1);  // entries name indices 3 and 0; 1 and 2 have none
                    // The index in each entry counts, not its place in the table: the first entry
                    // gives index 3 blue, the second gives index 0 white. Pixels of indices 1 and
                    // 2 have no entry and leave the canvas as it was.
                    p.U16(3).U16(0).U16(0).U16(0xffff).U16(0).U16(0xffff).U16(0xffff).U16(0xffff);
                    p.Rect({0, 0, 4, 1}).Rect({0, 0, 4, 1}).U16(0);
                    p.U8(0b11000110).U8(0);  // 3 0 1 2, unpacked: rows under 8 bytes
                    return p.End();
                },
                {"BW.."}},
        Fixture{"direct_16_bit_packed_words",
                [] {
                    PictBytes p(2, {0, 0, 4, 2});
                    // Direct pixels have no colour table, so the two rectangles follow the pixel
                    // map fields at once. Packing type 3 packs whole 16-bit words.
                    p.Op(0x9a).U32(0xff).U16(0x8000 | 8).Rect({0, 0, 4, 2}).PixMapFields(3, 16, 16, 3);
                    p.Rect({0, 0, 4, 2}).Rect({0, 0, 4, 2}).U16(0);
                    // 0xfd repeats the next word 257 - 253 = 4 times. The row's packed length is
                    // 3: one flag byte and one word.
                    p.U8(3).U8(0xfd).U16(0x7c00);  // red four times
                    // A literal of four words: 1 + 4 * 2 = 9 bytes. With five bits a component,
                    // 0x03e0 is green, 0x001f blue and 0x7fff white.
                    p.U8(9).U8(0x03).U16(0x03e0).U16(0x001f).U16(0x7fff).U16(0);
                    return p.End();
                },
                {"RRRR", "GBWK"}},
        Fixture{"direct_32_bit_triples_and_planes",
                [] {
                    PictBytes p(2, {0, 0, 4, 2});
                    // Packing type 2 leaves out the pad byte of each pixel. The row bytes still
                    // say 16, but the row holds 4 * 3 = 12 bytes and has no packed length before
                    // it.
                    p.Op(0x9a).U32(0xff).U16(0x8000 | 16).Rect({0, 0, 4, 1}).PixMapFields(2, 16, 32, 3);
                    p.Rect({0, 0, 4, 1}).Rect({0, 0, 4, 1}).U16(0);
                    p.Raw({255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0});
                    // Four planes, alpha first; one-byte row count.
                    p.Op(0x9a).U32(0xff).U16(0x8000 | 16).Rect({0, 0, 4, 1}).PixMapFields(4, 16, 32, 4);
                    // The source row is the map's only one, while the destination is the second
                    // row of the picture.
                    p.Rect({0, 0, 4, 1}).Rect({0, 1, 4, 2}).U16(0);
                    // The row's length is 2 + 3 * 5 = 17: a run of four alpha bytes, then a
                    // literal of four bytes for each of red, green and blue. Read down the planes,
                    // the first pixel is 0, 255, 255, which is cyan.
                    p.U8(17).U8(0xfd).U8(0x12).U8(0x03).Raw({0, 255, 255, 0}).U8(0x03).Raw({255, 0, 255, 0})
                        .U8(0x03).Raw({255, 255, 0, 0});
                    return p.End();
                },
                {"RGBY", "CMYK"}},
        Fixture{"records_of_no_use_here_skipped_by_their_lengths",
                [] {
                    // The skipped records are filled with 0x31, the opcode for painting a
                    // rectangle, so a misjudged length can leave the reader on bytes that look
                    // like a record. Odd lengths, such as the three bytes after 0x24, also check
                    // that the pad byte before the next opcode is passed over. Only the last
                    // record paints, in the default black.
                    return PictBytes(2, {0, 0, 2, 1})
                        .Op(0x24).U16(3).Raw({0x31, 0x31, 0x31})
                        .Op(0xa1).U16(100).U16(4).U32(0x00310031)
                        .Op(0xa0).U16(0x0031)
                        .Op(0xd7).U32(2).U16(0x0031)
                        .Op(0x0200).U32(0x00310031)
                        .Op(0x8000)
                        .Op(0x8123).U32(5).Raw({0, 0x31, 0, 0x31, 0})
                        .Op(0xb5)
                        .Op(0x28).U32(0).U8(2).Raw({'h', 'i'})
                        .Op(0x70).U16(12).Rect({0, 0, 1, 1}).U16(0)
                        .Op(0x31).Rect({0, 0, 2, 1})
                        .End();
                },
                {"KK"}},
        Fixture{"uncompressed_quicktime_images",
                [] {
                    PictBytes p(2, {0, 0, 4, 2});
                    // Pixels of 32 bits are a pad byte, red, green and blue; those of 24 bits are
                    // the three colours alone. The offsets put the pairs at (1, 0) and (2, 1).
                    Compressed(p, "raw ", 2, 1, 32, {0, 255, 0, 0, 0, 0, 255, 0}, 1, 0);
                    Compressed(p, "raw ", 2, 1, 24, {0, 0, 255, 255, 255, 0}, 2, 1);
                    // An unknown codec does not make the picture fail: its record is passed over
                    // and the first two pixels of the second row stay untouched.
                    Compressed(p, "smc ", 2, 1, 8, {1, 2, 3}, 0, 1);  // a codec not read here
                    return p.End();
                },
                {".RG.", "..BY"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace KESTRO_UNITY_ID {

// Pixels with runs and changes for the packers to chew on.
PixelBuffer Sample(uint32_t layout, int32_t width, int32_t height) {
    PixelBuffer buffer;
    EXPECT_TRUE(buffer.Allocate(width, height, layout));
    const int32_t depth = buffer.Depth();
    // Layouts up to 4 are indexed and get a palette entry for every index their depth allows.
    // Green is 255 - i, so no two entries are equal and a wrong index shows up as a wrong colour.
    if (layout <= 4) {
        for (uint32_t i = 0; i < (1u << depth); ++i)
            buffer.Palette().push_back(MakeQuad(uint8_t(i * 53), uint8_t(255 - i), uint8_t(i * 7)));
    }
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (layout <= 4) {
                // The index changes every three pixels and each row starts elsewhere, which gives
                // the packer short runs. In 8 bits, x = 3 on row 1 gives 37 + 101 = 138; the mask
                // cuts the value down to the buffer's depth.
                buffer.SetRaw(x, y, uint32_t((x / 3) * 37 + y * 101) & ((1u << depth) - 1));
            } else {
                // Each component packs differently: red changes every four pixels, green is
                // constant along a row, and blue changes at every pixel. A buffer with fewer bits
                // may not hold these values exactly, so the tests compare with GetColor of the
                // source, not with this formula.
                buffer.SetColor(x, y, MakeQuad(uint8_t(x / 4 * 13), uint8_t(y * 29), uint8_t(x * 50)));
            }
        }
    }
    return buffer;
}

// One source buffer for the writer. Layouts up to 4 are indexed; the others are recorded as direct
// pixels of depth 24, even from a 16-bit buffer.
struct WriterCase {
    const char* name;
    uint32_t layout;
    int32_t width;
    int32_t height;
    int32_t depth;  // what the picture says of its image
};

class PictWriterRoundTrip : public testing::TestWithParam<WriterCase> {};

// Records a whole buffer, reads the picture's facts back, then draws it at its own size, so every
// pixel must return unchanged.
TEST_P(PictWriterRoundTrip, CopiedPixelsReadBackExactly) {
    const WriterCase& c = GetParam();
    const PixelBuffer source = Sample(c.layout, c.width, c.height);
    const PixelRect frame{0, 0, c.width, c.height};
    PictWriter writer(frame);
    ASSERT_TRUE(writer.CopyBits(source, frame, frame));
    const Bytes picture = writer.Finish();
    // The first word holds the low 16 bits of the picture's size, high byte first. Larger sizes
    // wrap: 65540 bytes would be stored as 4.
    EXPECT_EQ(picture[0] << 8 | picture[1], int(picture.size() & 0xffff));

    const auto info = ReadPictInfo(picture);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, 2);
    EXPECT_EQ(info->frame, frame);
    EXPECT_EQ(info->imageDepth, c.depth);

    PixelBuffer canvas = Canvas(c.width, c.height);
    std::string error;
    ASSERT_TRUE(DrawPict(picture, canvas, frame, nullptr, &error)) << error;
    // The extra byte is masked off because this recording carries colour only.
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x)
            ASSERT_EQ(canvas.GetColor(x, y) & 0xffffff, source.GetColor(x, y) & 0xffffff) << x << "," << y;
}

// The sizes lie around the points where the row format changes. Rows under 8 bytes are stored
// unpacked, as with 5 pixels of 4 bits or one direct pixel. Rows over 250 bytes have a word for
// their packed length instead of a byte: 250 pixels of 8 bits stay just within the limit, while
// 2100 pixels of 1 bit take 263 bytes.
INSTANTIATE_TEST_SUITE_P(
    Buffers, PictWriterRoundTrip,
    testing::Values(WriterCase{"indexed_8_bit_17_wide", 4, 17, 3, 8},
                    WriterCase{"indexed_4_bit_rows_under_8_bytes", 3, 5, 4, 4},
                    WriterCase{"indexed_8_bit_rows_of_250_bytes", 4, 250, 3, 8},
                    WriterCase{"indexed_2_bit", 2, 33, 2, 2},
                    WriterCase{"indexed_1_bit_rows_over_250_bytes", 1, 2100, 2, 1},
                    WriterCase{"direct_one_pixel_wide", 17, 1, 3, 24},
                    WriterCase{"direct_from_24_bit_17_wide", 14, 17, 3, 24},
                    WriterCase{"direct_from_16_bit_rows_over_250_bytes", 10, 70, 3, 24},
                    WriterCase{"direct_300_wide", 18, 300, 2, 24}),
    [](const auto& info) { return std::string(info.param.name); });

// Pixels whose extra bytes run through 0, 85, 170 and 255 besides their colours.
PixelBuffer SampleWithAlpha(uint32_t layout, int32_t width, int32_t height) {
    PixelBuffer buffer = Sample(layout, width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const Quad q = buffer.GetColor(x, y);
            // Puts the same colour back with a new extra byte. The cast wraps: x + y = 3 gives
            // 255, while 4 gives 340, stored as 84. In layouts without an extra byte this value is
            // not kept.
            buffer.SetColor(x, y, MakeQuad(QuadRed(q), QuadGreen(q), QuadBlue(q), uint8_t((x + y) * 85)));
        }
    }
    return buffer;
}

// Where the expected alpha comes from: the source pixel itself, a constant 255, or a constant 0
// for pictures recorded without alpha.
enum class AlphaFrom { kSource, kFull, kNone };

struct AlphaWriterCase {
    const char* name;
    uint32_t layout;
    int32_t width;
    int32_t height;
    int32_t depth;      // what the picture says of its image
    AlphaFrom alpha;    // what the drawn pixels' extra bytes hold
};

class PictWriterAlphaRoundTrip : public testing::TestWithParam<AlphaWriterCase> {};

// Asked for alpha, the writer records four components, alpha first, and the
// reader draws each pixel's alpha into its extra byte: a 32-bit source's own,
// full for a source without one. Indexed sources stay indexed, without alpha.
TEST_P(PictWriterAlphaRoundTrip, KeepsEachPixelsAlpha) {
    const AlphaWriterCase& c = GetParam();
    const PixelBuffer source = SampleWithAlpha(c.layout, c.width, c.height);
    const PixelRect frame{0, 0, c.width, c.height};
    PictWriter writer(frame);
    ASSERT_TRUE(writer.CopyBits(source, frame, frame, PictWriter::Components::kColourAndAlpha));
    const Bytes picture = writer.Finish();
    const auto info = ReadPictInfo(picture);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->imageDepth, c.depth);

    // This canvas starts with extra bytes of 0, so only values other than 0 show that the reader
    // wrote them. PictDirectAlpha tells a drawn 0 from an untouched byte.
    PixelBuffer canvas = Canvas(c.width, c.height);
    std::string error;
    ASSERT_TRUE(DrawPict(picture, canvas, frame, nullptr, &error)) << error;
    for (int32_t y = 0; y < c.height; ++y) {
        for (int32_t x = 0; x < c.width; ++x) {
            const Quad q = source.GetColor(x, y);
            const uint8_t alpha = c.alpha == AlphaFrom::kSource ? QuadExtra(q) : c.alpha == AlphaFrom::kFull ? 255 : 0;
            // Compared without a mask, unlike the colour-only round trip, since the extra byte is
            // what is being tested.
            ASSERT_EQ(canvas.GetColor(x, y), MakeQuad(QuadRed(q), QuadGreen(q), QuadBlue(q), alpha)) << x << "," << y;
        }
    }
}

// Covers rows too short to pack, packed planes with byte and word lengths, and a layout with its
// extra byte elsewhere. Sources of 24 and 16 bits have no alpha to give and must come back opaque.
INSTANTIATE_TEST_SUITE_P(
    Buffers, PictWriterAlphaRoundTrip,
    testing::Values(AlphaWriterCase{"one_pixel_wide_rows_stored_as_they_are", 17, 1, 5, 32, AlphaFrom::kSource},
                    AlphaWriterCase{"planes_17_wide", 17, 17, 4, 32, AlphaFrom::kSource},
                    AlphaWriterCase{"extra_byte_first", 15, 9, 3, 32, AlphaFrom::kSource},
                    AlphaWriterCase{"planes_of_rows_over_250_bytes", 18, 70, 3, 32, AlphaFrom::kSource},
                    AlphaWriterCase{"from_24_bit_opaque", 14, 17, 3, 32, AlphaFrom::kFull},
                    AlphaWriterCase{"from_16_bit_opaque", 10, 5, 2, 32, AlphaFrom::kFull},
                    AlphaWriterCase{"indexed_without_alpha", 4, 17, 3, 8, AlphaFrom::kNone}),
    [](const auto& info) { return std::string(info.param.name); });

// Direct pixels written by hand: a fourth component is alpha, drawn into the
// extra byte even where it is 0; three components draw an extra byte of 0,
// whatever the byte before red holds.
struct DirectAlphaCase {
    const char* name;
    std::function<Bytes()> make;
    // Its length is the width of the one-row canvas and must match the four pixels that the
    // hand-made pictures hold.
    std::vector<Quad> expected;  // left to right, extra byte included
};

class PictDirectAlpha : public testing::TestWithParam<DirectAlphaCase> {};

TEST_P(PictDirectAlpha, DrawsTheAlphaOfFourComponentsOnly) {
    const DirectAlphaCase& c = GetParam();
    const int32_t width = int32_t(c.expected.size());
    PixelBuffer canvas;
    ASSERT_TRUE(canvas.Allocate(width, 1, 17));
    // The extra byte starts at 0x33, a value no case expects, so a drawn 0 differs from a byte the
    // reader left alone.
    for (int32_t x = 0; x < width; ++x) canvas.SetColor(x, 0, MakeQuad(128, 128, 128, 0x33));
    std::string error;
    ASSERT_TRUE(DrawPict(c.make(), canvas, {0, 0, width, 1}, nullptr, &error)) << error;
    std::vector<Quad> drawn;
    for (int32_t x = 0; x < width; ++x) drawn.push_back(canvas.GetColor(x, 0));
    EXPECT_EQ(drawn, c.expected);
}

// A one-row direct pixel map of four 32-bit pixels.
PictBytes& DirectRow(PictBytes& p, uint32_t packType, uint32_t components) {
    // Sixteen row bytes are four pixels of four bytes. The head ends with the transfer mode, so
    // the caller's next bytes are the pixel row; returning the same builder lets them be chained
    // on. The pack types used here are 1 for plain pixels and 4 for packed planes.
    return p.Op(0x9a).U32(0xff).U16(0x8000 | 16).Rect({0, 0, 4, 1}).PixMapFields(packType, 16, 32, components)
        .Rect({0, 0, 4, 1}).Rect({0, 0, 4, 1}).U16(0);
}

INSTANTIATE_TEST_SUITE_P(
    Pixels, PictDirectAlpha,
    testing::Values(
        DirectAlphaCase{"four_packed_planes",
                        [] {
                            PictBytes p(2, {0, 0, 4, 1});
                            // 0x0f is a literal of 16 bytes, which makes a packed length of 17.
                            // One packet spans all four planes: alpha 0, 80, 160, 255, then red,
                            // green and blue. The second pixel takes the second byte of each plane
                            // and is green with alpha 80.
                            DirectRow(p, 4, 4).U8(17).U8(0x0f)
                                .Raw({0, 80, 160, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255});
                            return p.End();
                        },
                        {MakeQuad(255, 0, 0, 0), MakeQuad(0, 255, 0, 80), MakeQuad(0, 0, 255, 160),
                         MakeQuad(255, 255, 255, 255)}},
        DirectAlphaCase{"four_components_unpacked",
                        [] {
                            PictBytes p(2, {0, 0, 4, 1});
                            // Without packing there is no length byte, and each pixel is alpha,
                            // red, green, blue in turn.
                            DirectRow(p, 1, 4).Raw({0, 255, 0, 0, 80, 0, 255, 0, 160, 0, 0, 255, 255, 9, 9, 9});
                            return p.End();
                        },
                        {MakeQuad(255, 0, 0, 0), MakeQuad(0, 255, 0, 80), MakeQuad(0, 0, 255, 160),
                         MakeQuad(9, 9, 9, 255)}},
        DirectAlphaCase{"three_packed_planes",
                        [] {
                            PictBytes p(2, {0, 0, 4, 1});
                            // With three components the alpha plane is absent altogether: one flag
                            // byte and 3 * 4 = 12 bytes make 13.
                            DirectRow(p, 4, 3).U8(13).U8(0x0b).Raw({255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255});
                            return p.End();
                        },
                        {MakeQuad(255, 0, 0), MakeQuad(0, 255, 0), MakeQuad(0, 0, 255), MakeQuad(255, 255, 255)}},
        DirectAlphaCase{"three_components_unpacked",
                        [] {
                            PictBytes p(2, {0, 0, 4, 1});
                            // The 77 before each red is only padding when the map declares three
                            // components, so the drawn extra byte must be 0.
                            DirectRow(p, 1, 3).Raw({77, 255, 0, 0, 77, 0, 255, 0, 77, 0, 0, 255, 77, 9, 9, 9});
                            return p.End();
                        },
                        {MakeQuad(255, 0, 0), MakeQuad(0, 255, 0), MakeQuad(0, 0, 255), MakeQuad(9, 9, 9)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictWriterTest, SubRectanglesLandWhereTheyAreSentAndPaintFillsItsRectangle) {
    const PixelBuffer source = Sample(4, 20, 10);
    PictWriter writer({0, 0, 20, 12});
    ASSERT_TRUE(writer.PaintRect({0, 0, 20, 2}, MakeQuad(0, 0, 255)));
    ASSERT_TRUE(writer.CopyBits(source, {3, 2, 13, 7}, {5, 5, 15, 10}));
    // The source rectangle ends at column 21 of a buffer 20 wide. The drawing below shows that the
    // refused call left no trace in the top left corner.
    EXPECT_FALSE(writer.CopyBits(source, {15, 0, 21, 5}, {0, 0, 6, 5}));  // past the buffer: nothing recorded
    const Bytes picture = writer.Finish();
    PixelBuffer canvas = Canvas(20, 12);
    ASSERT_TRUE(DrawPict(picture, canvas, {0, 0, 20, 12}));
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            Quad expected = kUntouched;
            if (y < 2) expected = MakeQuad(0, 0, 255);
            // The copy moved the source by (2, 3), so canvas pixel (5, 5) must show source pixel
            // (3, 2).
            if (x >= 5 && x < 15 && y >= 5 && y < 10) expected = source.GetColor(x - 2, y - 3);
            ASSERT_EQ(canvas.GetColor(x, y) & 0xffffff, expected) << x << "," << y;
        }
    }
}

// The writer's compressed-image record, in the uncompressed codec, reads back
// scaled onto its rectangle; one the record cannot hold leaves nothing.
TEST(PictWriterTest, CompressedImagesLandScaledOnTheirRectangle) {
    // 2 by 2 pixels of 32 bits: a pad byte, then red, green, blue.
    const Bytes data = {0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 9, 9, 9};
    const Quad colours[2][2] = {{MakeQuad(255, 0, 0), MakeQuad(0, 255, 0)}, {MakeQuad(0, 0, 255), MakeQuad(9, 9, 9)}};
    PictWriter writer({0, 0, 8, 6});
    // The bytes of a picture with nothing recorded, to compare with those of a writer whose only
    // call was refused.
    const Bytes empty = PictWriter({0, 0, 8, 6}).Finish();
    // Refused in turn: no data, a width of 0, a right edge of 40000 that a signed 16-bit
    // coordinate cannot hold, and a destination with no width.
    EXPECT_FALSE(writer.CompressedImage("raw ", {}, 2, 2, 32, {0, 0, 4, 4}));
    EXPECT_FALSE(writer.CompressedImage("raw ", data, 0, 2, 32, {0, 0, 4, 4}));
    EXPECT_FALSE(writer.CompressedImage("raw ", data, 2, 2, 32, {0, 0, 40000, 4}));
    EXPECT_FALSE(writer.CompressedImage("raw ", data, 2, 2, 32, {3, 3, 3, 7}));
    {
        PictWriter unused({0, 0, 8, 6});
        EXPECT_FALSE(unused.CompressedImage("raw ", data, 2, 2, 32, {}));
        EXPECT_EQ(unused.Finish(), empty);
    }
    ASSERT_TRUE(writer.CompressedImage("raw ", data, 2, 2, 32, {3, 1, 7, 5}));
    const Bytes picture = writer.Finish();
    EXPECT_EQ(ReadPictInfo(picture)->imageDepth, 32);
    PixelBuffer canvas = Canvas(8, 6);
    std::string error;
    ASSERT_TRUE(DrawPict(picture, canvas, {0, 0, 8, 6}, nullptr, &error)) << error;
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const bool inside = x >= 3 && x < 7 && y >= 1 && y < 5;
            // The 2 by 2 image covers 4 by 4 pixels, so each source pixel fills a 2 by 2 block.
            // Canvas pixel (5, 1) belongs to source column (5 - 3) / 2 = 1 and row 0, which is
            // green.
            const Quad expected = inside ? colours[(y - 1) / 2][(x - 3) / 2] : kUntouched;
            ASSERT_EQ(canvas.GetColor(x, y) & 0xffffff, expected) << x << "," << y;
        }
}

// The frame of 200 by 100 units is drawn into 50 by 25 pixels, a quarter of its size, with its
// corner (20, 10) landing on (10, 5).
TEST(PictWriterTest, FrameAwayFromTheOriginMapsOntoTheDestinationScaled) {
    PictWriter writer({20, 10, 220, 110});
    writer.PaintRect({20, 10, 220, 110}, MakeQuad(0, 0, 0));
    writer.PaintRect({20, 10, 120, 60}, MakeQuad(255, 0, 0));
    Bytes picture = writer.Finish();
    ASSERT_EQ(ReadPictInfo(picture)->frame, (PixelRect{20, 10, 220, 110}));

    PixelBuffer canvas = Canvas(70, 40);
    ASSERT_TRUE(DrawPict(picture, canvas, {10, 5, 60, 30}));
    for (int32_t y = 0; y < 40; ++y) {
        for (int32_t x = 0; x < 70; ++x) {
            Quad expected = kUntouched;
            // The red rectangle ends at 10 + 100 / 4 = 35 across and 5 + 50 / 4 = 17.5 down. The
            // lower edge falls to 17, so row 17 is already black.
            if (x >= 10 && x < 60 && y >= 5 && y < 30) expected = x < 35 && y < 17 ? MakeQuad(255, 0, 0) : 0;
            ASSERT_EQ(canvas.GetColor(x, y) & 0xffffff, expected) << x << "," << y;
        }
    }

    PixelRect frame;
    // Changes the picture's bytes in place. The frame keeps its size of 200 by 100 and only its
    // corner moves to the origin.
    ASSERT_TRUE(MovePictFrameToOrigin(picture));
    ASSERT_TRUE(ReadPictFrame(picture, frame));
    EXPECT_EQ(frame, (PixelRect{0, 0, 200, 100}));
    // Nine bytes are one short of the size word and frame, 2 + 8, so there is no whole frame to
    // move.
    EXPECT_FALSE(MovePictFrameToOrigin(std::span(picture).first(9)));
}

}  // namespace

namespace KESTRO_UNITY_ID {

// A picture that paints before its bad record, so that a canvas left as it
// was shows that nothing at all was drawn.
PictBytes PaintedFirst() {
    // The black rectangle covers the whole 2 by 2 canvas. A reader that drew records as it met
    // them would leave black pixels before reaching the bad one.
    PictBytes p(2, {0, 0, 2, 2});
    p.Op(0x31).Rect({0, 0, 2, 2});
    return p;
}

struct BadCase {
    const char* name;
    std::function<Bytes()> make;
};

class PictBadData : public testing::TestWithParam<BadCase> {};

// Both entry points must refuse the picture and say why. The message is cleared in between, so the
// second check cannot pass on text left by the first call.
TEST_P(PictBadData, IsRefusedWithAReasonAndDrawsNothing) {
    const Bytes picture = GetParam().make();
    std::string error;
    EXPECT_FALSE(ReadPictInfo(picture, &error));
    EXPECT_NE(error, "");
    PixelBuffer canvas = Canvas(2, 2);
    error.clear();
    EXPECT_FALSE(DrawPict(picture, canvas, {0, 0, 2, 2}, nullptr, &error));
    EXPECT_NE(error, "");
    EXPECT_EQ(Picture(canvas), (std::vector<std::string>{"..", ".."}));
}

// An 8-bit packed pixel map head of the given bounds and row bytes.
PictBytes& IndexedHead(PictBytes& p, int32_t rowBytes, PixelRect bounds, uint32_t pixelSize = 8) {
    // The bounds also serve as source and destination. The colour table has a single entry, black
    // for index 0, and the head stops before the pixel rows, which the caller adds or leaves out.
    p.Op(0x98).U16(0x8000 | uint32_t(rowBytes)).Rect(bounds).PixMapFields(0, 0, pixelSize, 1);
    return p.U32(0).U16(0).U16(0).U16(0).U16(0).U16(0).U16(0).Rect(bounds).Rect(bounds).U16(0);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PictBadData,
    testing::Values(
        BadCase{"no_version_record", [] { return Bytes{0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0x12, 0x34, 0, 0xff}; }},
        BadCase{"shorter_than_a_frame", [] { return Bytes{0, 0, 0, 0, 0}; }},
        BadCase{"no_end_record", [] {
                    Bytes b = PaintedFirst().End();
                    // Cuts off the end opcode, one word in version 2, and leaves the records
                    // before it whole.
                    b.resize(b.size() - 2);
                    return b;
                }},
        BadCase{"region_shorter_than_its_box", [] { return PaintedFirst().Op(0x01).U16(8).Rect({}).End(); }},
        BadCase{"region_size_past_the_data", [] { return PaintedFirst().Op(0x01).U16(4000).Rect({}).End(); }},
        BadCase{"region_lines_out_of_order",
                [] { return PaintedFirst().Op(0x01).Region({0, 0, 2, 2}, {1, 0, 2, 0x7fff, 0, 0, 2, 0x7fff, 0x7fff}).End(); }},
        BadCase{"region_without_its_last_line_end",
                [] { return PaintedFirst().Op(0x81).Region({0, 0, 2, 2}, {0, 0, 2}).End(); }},
        BadCase{"packed_row_past_its_count",
                [] {
                    PictBytes p = PaintedFirst();
                    // The row claims two packed bytes, but its flag 0x05 asks for six literal
                    // bytes. The zeros that follow supply enough data, so only the row's own
                    // length reveals the error.
                    IndexedHead(p, 8, {0, 0, 8, 1}).U8(2).U8(0x05).U8(1);
                    return p.U32(0).U32(0).End();
                }},
        BadCase{"colour_table_count_past_the_data",
                [] {
                    PictBytes p = PaintedFirst();
                    p.Op(0x98).U16(0x8000 | 8).Rect({0, 0, 8, 1}).PixMapFields(0, 0, 8, 1);
                    // 0x7000 stands for 28673 entries of 8 bytes each, about 229 thousand bytes,
                    // while only one entry follows.
                    return p.U32(0).U16(0).U16(0x7000).U16(0).U16(0).U16(0).U16(0).End();
                }},
        BadCase{"pixel_size_three", [] {
                    PictBytes p = PaintedFirst();
                    IndexedHead(p, 2, {0, 0, 4, 1}, 3).U16(0);
                    return p.End();
                }},
        BadCase{"rows_shorter_than_the_width", [] {
                    PictBytes p = PaintedFirst();
                    // The packed row itself is sound, eight bytes from one run, but 20 pixels of 8
                    // bits need 20 bytes a row.
                    IndexedHead(p, 8, {0, 0, 20, 1}).U8(2).U8(0xf9).U8(0);
                    return p.End();
                }},
        BadCase{"inverted_bounds", [] {
                    PictBytes p = PaintedFirst();
                    // PixelRect order is left, top, right, bottom, so the top here is 4 and the
                    // bottom 0.
                    IndexedHead(p, 8, {0, 4, 8, 0});
                    return p.End();
                }},
        BadCase{"direct_pixels_of_an_unknown_packing", [] {
                    PictBytes p = PaintedFirst();
                    p.Op(0x9a).U32(0xff).U16(0x8000 | 16).Rect({0, 0, 4, 1}).PixMapFields(7, 16, 32, 3);
                    return p.Rect({0, 0, 4, 1}).Rect({0, 0, 4, 1}).U16(0).Raw(Bytes(16, 0)).End();
                }},
        BadCase{"direct_pixels_in_a_bit_map", [] {
                    PictBytes p = PaintedFirst();
                    // Without the high bit in the row bytes this is a bit map, which the
                    // direct-pixel opcode cannot carry.
                    return p.Op(0x9a).U32(0xff).U16(16).Rect({0, 0, 4, 1}).Raw(Bytes(40, 0)).End();
                }},
        BadCase{"images_larger_than_any_picture_holds", [] {
                    PictBytes p = PaintedFirst();
                    // 16382 by 30000 is over 491 million pixels, far above the 2^25 limit, from
                    // just 30000 bytes of row data.
                    IndexedHead(p, 0x3ffe, {0, 0, 16382, 30000});
                    return p.Raw(Bytes(30000, 0)).End();
                }},
        // Rows that are whole (each 8192 zeros in 64 runs), one row more
        // than the 2^25 pixels a picture may make.
        BadCase{"whole_image_larger_than_any_picture_holds", [] {
                    PictBytes p = PaintedFirst();
                    IndexedHead(p, 8192, {0, 0, 8192, 4097});
                    for (int row = 0; row < 4097; ++row) {
                        p.U16(128);
                        // 0x81 is a run of 257 - 129 = 128 bytes, and 64 of them fill the
                        // 8192-byte row from 128 packed bytes. 8192 * 4096 is exactly 2^25, so the
                        // extra row alone crosses the limit.
                        for (int run = 0; run < 64; ++run) p.U8(0x81).U8(0);
                    }
                    return p.End();
                }},
        BadCase{"regions_too_complex_to_draw", [] {
                    // Every line adds two points that no later line takes away.
                    std::vector<int16_t> points;
                    for (int16_t line = 0; line < 2000; ++line) {
                        // Points carry on to later lines, so line n has n + 1 separate one-pixel
                        // pieces. The 2000 lines add up to 2,001,000 pieces for each paint.
                        for (int16_t v : {line, int16_t(2 * line), int16_t(2 * line + 1), int16_t(0x7fff)}) points.push_back(v);
                    }
                    points.push_back(0x7fff);
                    PictBytes p = PaintedFirst();
                    p.Op(0x81).Region({0, 0, 4000, 2000}, points);
                    // 0x89 has no data and paints the last region again, so each two-byte opcode
                    // repeats the full cost; with the first paint that makes 21.
                    for (int i = 0; i < 20; ++i) p.Op(0x89);  // paint it again
                    return p.End();
                }},
        BadCase{"polygon_shorter_than_its_size_word", [] { return PaintedFirst().Op(0x70).U16(1).End(); }},
        BadCase{"long_record_past_the_data", [] { return PaintedFirst().Op(0xd0).U32(0xfffffff0).End(); }},
        BadCase{"text_past_the_data", [] { return PaintedFirst().Op(0x29).U8(0).U8(200).Raw({'a', 'b'}).End(); }},
        BadCase{"image_description_shorter_than_its_fields", [] {
                    PictBytes p = PaintedFirst();
                    // The description claims 60 bytes, fewer than the 86 its fields need.
                    Compressed(p, "raw ", 1, 1, 32, Bytes(4, 0), 0, 0, 60);
                    return p.End();
                }},
        BadCase{"uncompressed_image_shorter_than_its_size", [] {
                    PictBytes p = PaintedFirst();
                    // Sixteen pixels of 32 bits need 64 bytes, and 20 are given.
                    Compressed(p, "raw ", 4, 4, 32, Bytes(20, 0), 0, 0);
                    return p.End();
                }},
        BadCase{"jpeg_that_does_not_decode", [] {
                    PictBytes p = PaintedFirst();
                    Compressed(p, "jpeg", 4, 4, 24, {0xff, 0xd8, 0xff, 0xdb, 0, 3, 1, 2, 3, 4}, 0, 0);
                    return p.End();
                }}),
    [](const auto& info) { return std::string(info.param.name); });

// Tries each length from nothing up to one byte short, so cuts fall inside the paint, the direct
// image, the indexed image and the end record. The whole picture is accepted at the end, which
// shows that the refusals came from the cuts.
TEST(PictBadDataTest, EveryShorterCopyOfAPictureIsRefusedWithoutReadingPastIt) {
    PictWriter writer({0, 0, 6, 3});
    writer.PaintRect({0, 0, 6, 3}, MakeQuad(1, 2, 3));
    ASSERT_TRUE(writer.CopyBits(Sample(17, 6, 3), {0, 0, 6, 3}, {0, 0, 6, 3}));
    ASSERT_TRUE(writer.CopyBits(Sample(4, 9, 2), {0, 0, 6, 2}, {0, 0, 6, 2}));
    const Bytes picture = writer.Finish();
    for (size_t length = 0; length < picture.size(); ++length) {
        const Bytes shorter(picture.begin(), picture.begin() + ptrdiff_t(length));  // exact size: ASan sees an over-read
        ASSERT_FALSE(ReadPictInfo(shorter)) << length;
        PixelBuffer canvas = Canvas(6, 3);
        ASSERT_FALSE(DrawPict(shorter, canvas, {0, 0, 6, 3})) << length;
        ASSERT_EQ(Picture(canvas), (std::vector<std::string>{"......", "......", "......"})) << length;
    }
    EXPECT_TRUE(ReadPictInfo(picture));
}

// A picture without images reports 0, a bit map 1, and a compressed image the depth in its
// description, even when its codec cannot be drawn.
TEST(PictInfoTest, TheDepthIsThatOfTheLastImage) {
    EXPECT_EQ(ReadPictInfo(PictBytes(2, {0, 0, 1, 1}).Op(0x31).Rect({0, 0, 1, 1}).End())->imageDepth, 0);
    const Bytes bitMap = PictBytes(1, {0, 0, 1, 1})
                             .Op(0x90).U16(2).Rect({0, 0, 16, 1}).Rect({0, 0, 1, 1}).Rect({0, 0, 1, 1}).U16(0)
                             .U16(0).End();
    const auto info = ReadPictInfo(bitMap);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, 1);
    EXPECT_EQ(info->imageDepth, 1);
    PictBytes other(2, {0, 0, 1, 1});
    Compressed(other, "rle ", 1, 1, 16, {1, 2}, 0, 0);  // a codec not read here still tells its depth
    EXPECT_EQ(ReadPictInfo(other.End())->imageDepth, 16);
}

}  // namespace

namespace KESTRO_UNITY_ID {

const std::filesystem::path kFixtures = KESTRO_HOST_FIXTURE_DIR;

// Writes a binary PPM: a text header, then three bytes a pixel, row by row. The header is not
// checked against the list, which must hold width * height pixels.
void WritePpm(const std::filesystem::path& file, const std::vector<Quad>& pixels, int32_t width, int32_t height) {
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (Quad q : pixels) out << char(QuadRed(q)) << char(QuadGreen(q)) << char(QuadBlue(q));
}

// A file that cannot be opened gives an empty result, not an error.
Bytes ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs through the shell, which the output redirections in the commands need. True means an exit
// status of 0.
bool RunCommand(const std::string& command) { return std::system(command.c_str()) == 0; }

struct PpmCase {
    const char* name;
    int32_t width;
    int32_t height;
};

class PictFromNetpbm : public testing::TestWithParam<PpmCase> {};

// netpbm's converter keeps every pixel of an image of 256 colours or fewer,
// as 8-bit packed pixels with a colour table.
TEST_P(PictFromNetpbm, DecodesToThePixelsOfItsSource) {
    const PpmCase& c = GetParam();
    std::vector<Quad> pixels;
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x)
            pixels.push_back(MakeQuad(uint8_t(x % 20 * 12), uint8_t(y * 60), uint8_t(x / 50 % 3 * 100)));  // 240 colours at most
    // Each case has its own file names, so one case cannot read another's output.
    const auto ppm = kFixtures / (std::string("netpbm_") + c.name + ".ppm");
    const auto pict = kFixtures / (std::string("netpbm_") + c.name + ".pict");
    WritePpm(ppm, pixels, c.width, c.height);
    ASSERT_TRUE(RunCommand(std::string(KESTRO_PPMTOPICT) + " " + ppm.string() + " > " + pict.string() + " 2>/dev/null"));
    const Bytes file = ReadAll(pict);
    // A picture file has a 512-byte header before the picture, whose size word and frame take 10
    // more. The check also catches an empty output file before the subspan below would step past
    // its end.
    ASSERT_GT(file.size(), 522u);
    const std::span<const uint8_t> picture = std::span(file).subspan(512);

    const auto info = ReadPictInfo(picture);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->frame, (PixelRect{0, 0, c.width, c.height}));
    EXPECT_EQ(info->imageDepth, 8);
    PixelBuffer canvas = Canvas(c.width, c.height);
    std::string error;
    ASSERT_TRUE(DrawPict(picture, canvas, {0, 0, c.width, c.height}, nullptr, &error)) << error;
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x)
            ASSERT_EQ(canvas.GetColor(x, y) & 0xffffff, pixels[size_t(y * c.width + x)]) << x << "," << y;
}

// Eight pixels make the shortest row that is packed. Widths of 250 and 301 lie on either side of
// the change from a byte to a word for the packed length.
INSTANTIATE_TEST_SUITE_P(Images, PictFromNetpbm,
                         testing::Values(PpmCase{"narrowest", 8, 3}, PpmCase{"width_17", 17, 4}, PpmCase{"rows_of_250_bytes", 250, 3},
                                         PpmCase{"rows_over_250_bytes", 301, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the encoder writes, the decoder reads back close to the pixels at the
// finest quality, and in fewer bytes at the coarsest.
TEST(PictCompressedTest, EncodedJpegImagesDecodeBackToTheirPixels) {
    RgbImage image;
    image.width = 24;
    image.height = 16;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 24; ++x)
            image.pixels.push_back(x < 8 ? 0xC82828u : x < 16 ? 0x1E3CD2u : (y < 8 ? 0xFFFFFFu : 0x000000u));
    const auto finest = EncodeJpeg(image, 1023);
    ASSERT_TRUE(finest);
    // Detail is what a coarser quality gives up.
    RgbImage busy = image;
    // Multiplying the position by a large odd number scatters the colours like noise, which gives
    // the coarse setting detail to throw away.
    for (size_t i = 0; i < busy.pixels.size(); ++i) busy.pixels[i] = uint32_t(i * 2654435761u) & 0xffffff;
    const auto busyFinest = EncodeJpeg(busy, 1023);
    const auto busyCoarsest = EncodeJpeg(busy, 0);
    ASSERT_TRUE(busyFinest && busyCoarsest);
    EXPECT_LT(busyCoarsest->size(), busyFinest->size());
    const auto decoded = DecodeJpeg(*finest);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width, 24);
    ASSERT_EQ(decoded->height, 16);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        for (int shift : {0, 8, 16})
            ASSERT_NEAR(int(decoded->pixels[i] >> shift & 0xff), int(image.pixels[i] >> shift & 0xff), 6) << i;

    RgbImage wrong = image;
    // One pixel fewer than width * height must be refused, as must an image with no size at all.
    wrong.pixels.pop_back();
    EXPECT_FALSE(EncodeJpeg(wrong, 512));
    EXPECT_FALSE(EncodeJpeg(RgbImage{}, 512));
}

TEST(PictCompressedTest, JpegImagesAreDecodedAndPlacedByTheirMatrix) {
    // Two flat blocks, so that the lossy coding keeps each block's colour nearly exact.
    std::vector<Quad> pixels;
    const Quad left = MakeQuad(200, 40, 40);
    const Quad right = MakeQuad(30, 60, 210);
    // The colours meet at column 16. With 4:2:0 sampling a coding unit covers 16 by 16 pixels, so
    // no unit mixes the two.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 32; ++x) pixels.push_back(x < 16 ? left : right);
    const auto ppm = kFixtures / "jpeg_blocks.ppm";
    const auto jpeg = kFixtures / "jpeg_blocks.jpg";
    WritePpm(ppm, pixels, 32, 16);
    ASSERT_TRUE(RunCommand(std::string(KESTRO_FFMPEG) + " -loglevel error -y -i " + ppm.string() +
                    " -q:v 2 -pix_fmt yuvj420p " + jpeg.string()));
    PictBytes p(2, {0, 0, 40, 16});
    // The offset of 8 puts the 32-pixel image in columns 8 to 39 of the 40-pixel frame.
    Compressed(p, "jpeg", 32, 16, 24, ReadAll(jpeg), 8, 0);
    const Bytes picture = p.End();
    EXPECT_EQ(ReadPictInfo(picture)->imageDepth, 24);

    PixelBuffer canvas = Canvas(40, 16);
    std::string error;
    ASSERT_TRUE(DrawPict(picture, canvas, {0, 0, 40, 16}, nullptr, &error)) << error;
    auto near = [](Quad a, Quad b) {
        return std::abs(QuadRed(a) - QuadRed(b)) <= 8 && std::abs(QuadGreen(a) - QuadGreen(b)) <= 8 &&
               std::abs(QuadBlue(a) - QuadBlue(b)) <= 8;
    };
    for (int32_t y = 0; y < 16; ++y) {
        // Column 7 lies just outside the image and must stay grey. Columns 12 and 36 are image
        // columns 4 and 28, well inside each half, where a difference of up to 8 a component is
        // allowed.
        EXPECT_EQ(canvas.GetColor(7, y) & 0xffffff, kUntouched);
        EXPECT_TRUE(near(canvas.GetColor(12, y), left)) << y;
        EXPECT_TRUE(near(canvas.GetColor(36, y), right)) << y;
    }
}

}  // namespace

namespace KESTRO_UNITY_ID {

// The least useful file is 512 header bytes plus 10 for the size word and frame, 522 in all. At
// 521 bytes the frame is one byte short and the result is empty.
TEST(PictFileTest, DataFollowsTheHeaderOnlyWhenAFrameFits) {
    for (size_t size : {size_t(0), size_t(511), size_t(521)}) {
        const Bytes file(size, 0);
        EXPECT_TRUE(PictFileData(file).empty()) << size;
    }
    Bytes file(522, 0);
    file[512 + 9] = 7;
    const auto data = PictFileData(file);
    ASSERT_EQ(data.size(), 10u);
    // The result points into the file's own bytes and is no copy, so the file must outlive it.
    EXPECT_EQ(data.data(), file.data() + 512);
}

}  // namespace

namespace KESTRO_UNITY_ID {

TEST(PictClipTest, OnlyPixelsInsideTheCallersClipAreDrawn) {
    PictWriter writer({0, 0, 8, 6});
    writer.PaintRect({0, 0, 8, 6}, MakeQuad(0, 0, 255));
    const Bytes picture = writer.Finish();
    // The clip is in canvas pixels, not picture units. Its last part reaches column 9, past the
    // destination's right edge at 4, so column 4 must stay untouched even though the clip allows
    // it.
    const PixelRect parts[] = {{0, 0, 2, 3}, {2, 1, 4, 2}, {3, 2, 9, 3}};
    const PixelRegion clip = PixelRegion::FromRects(parts);
    PixelBuffer canvas = Canvas(5, 3);
    ASSERT_TRUE(DrawPict(picture, canvas, {0, 0, 4, 3}, &clip));  // scaled by a half
    EXPECT_EQ(Picture(canvas), (std::vector<std::string>{"BB...", "BBBB.", "BB.B."}));
}

}  // namespace

namespace KESTRO_UNITY_ID {

TEST(PictHeaderTest, AnExtendedHeadersSourceRectangleIsWhatMapsOntoTheDestination) {
    // A picture recorded at 144 dpi: its records use a 20 by 20 rectangle,
    // while the frame says 10 by 10 at 72 dpi.
    const Bytes bytes = {0, 0, 0, 0, 0, 0, 0, 10, 0, 10,  // size word, frame
                         0x00, 0x11, 0x02, 0xff, 0x0c, 0x00, 0xff, 0xfe, 0, 0,
                         0, 0x90, 0, 0, 0, 0x90, 0, 0,  // resolutions
                         0, 0, 0, 0, 0, 20, 0, 20,      // source rectangle
                         0, 0, 0, 0,
                         0x00, 0x31, 0, 0, 0, 0, 0, 20, 0, 10,  // paint the left half
                         0x00, 0xff};
    // The reported frame stays the one stored at the start, even though drawing uses the source
    // rectangle.
    ASSERT_EQ(ReadPictInfo(bytes)->frame, (PixelRect{0, 0, 10, 10}));
    PixelBuffer canvas = Canvas(4, 2);
    ASSERT_TRUE(DrawPict(bytes, canvas, {0, 0, 4, 2}));
    // The painted rectangle is 10 units wide: half of the 20-unit source rectangle, hence two of
    // four columns. Mapped by the frame, which is 10 wide, it would have filled all four.
    EXPECT_EQ(Picture(canvas), (std::vector<std::string>{"KK..", "KK.."}));
}

}  // namespace
