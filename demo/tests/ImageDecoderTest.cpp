// Tests of the demo viewer's picture reader on the generator's pages and on damaged or rarer files.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "demo/viewer/ImageDecoder.h"

namespace {

using vorn::demo::DecodeImage;
using Bytes = std::vector<std::uint8_t>;

// The sample archive drawn by make-sample-archive.py into the test's working folder.
Bytes ReadSample(const std::string& file) {
    // The path is relative, so the tests must run in the folder that holds `sample`.
    std::ifstream in("sample/FACT/" + file, std::ios::binary);
    // This check does not stop the test: a missing file yields no bytes, and the caller's own
    // checks then fail as well.
    EXPECT_TRUE(in) << file;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Channels are plain ints so that expected colours can be calculated without narrowing; the
// defaulted comparison is what EXPECT_EQ uses.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// Pixels take four bytes with blue first, so red stands at +2. In a picture 200 wide, (190, 20)
// starts at (20 * 200 + 190) * 4 = 16760. Nothing checks x and y, so they must lie inside the
// picture.
Rgb PixelAt(const vorn::demo::Image& image, std::uint32_t x, std::uint32_t y) {
    const std::size_t at = (std::size_t{y} * image.width + x) * 4;
    return {image.bgrx[at + 2], image.bgrx[at + 1], image.bgrx[at]};
}

// Spots of the generator's page, from its drawing code: frame, header band, page background
// near the foot. They fix the orientation (rows from the top) and the channel order.
struct PageCase {
    const char* file;
    const char* format;
    Rgb colour;
};

// Test listings show the page rather than the bytes of the case.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.file; }

// Holds no state; it only ties the suite to its parameter type.
class ImageDecoderGeneratedPage : public testing::TestWithParam<PageCase> {};

TEST_P(ImageDecoderGeneratedPage, DecodesToThePageTheGeneratorDrew) {
    const PageCase& page = GetParam();
    const auto decoded = DecodeImage(ReadSample(page.file));
    // Fatal on purpose, because the image is dereferenced below.
    ASSERT_TRUE(decoded.image) << decoded.error;
    EXPECT_EQ(decoded.format, page.format);
    const auto& image = *decoded.image;
    EXPECT_EQ(image.width, 200U);
    EXPECT_EQ(image.height, 260U);
    const Rgb c = page.colour;
    // The frame is six tenths of the page colour in whole numbers: 70, 110, 200 gives 42, 66, 120.
    EXPECT_EQ(PixelAt(image, 0, 0), (Rgb{c.r * 6 / 10, c.g * 6 / 10, c.b * 6 / 10}));
    EXPECT_EQ(PixelAt(image, 190, 20), c);
    // Goes 85 percent of the way to white and drops the fraction: 70 gives 227.25, so 227, and 200
    // gives 246.75, so 246.
    const auto light = [](int v) { return static_cast<int>(v + (255 - v) * 0.85); };
    // Were the rows upside down, this would read row 14 from the top instead of one near the foot.
    EXPECT_EQ(PixelAt(image, 100, 245), (Rgb{light(c.r), light(c.g), light(c.b)}));
}

// Red and blue differ in each colour, so swapped channels cannot pass. The BMP case runs through a
// decoder of its own.
INSTANTIATE_TEST_SUITE_P(SampleArchive, ImageDecoderGeneratedPage,
                         testing::Values(PageCase{"D1001/5001.tif", "TIFF", {70, 110, 200}},
                                         PageCase{"D1002/5003.tif", "TIFF", {40, 150, 80}},
                                         PageCase{"D1004/5005.bmp", "BMP", {150, 60, 160}}));

TEST(ImageDecoderDamagedFile, EveryShortenedCopyIsRefusedWithAReason) {
    for (const char* file : {"D1001/5001.tif", "D1004/5005.bmp"}) {
        const Bytes whole = ReadSample(file);
        // Keeps the lengths below meaningful: with more than 1000 bytes, each of them really
        // shortens the file.
        ASSERT_GT(whole.size(), 1000U);
        // The lengths stop the decoder at different depths: 0 has no signature, 2 leaves a BMP
        // just its letters, 8 leaves a TIFF its header, and 60 reaches past the BMP fields that
        // are read. With one byte missing, the refusal depends on the bounds check of the last
        // data.
        for (const std::size_t length : {std::size_t{0}, std::size_t{2}, std::size_t{8},
                                         std::size_t{60}, whole.size() / 2, whole.size() - 1}) {
            const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
            const auto decoded = DecodeImage(cut);
            EXPECT_FALSE(decoded.image) << file << " cut to " << length;
            EXPECT_FALSE(decoded.error.empty()) << file << " cut to " << length;
        }
    }
}

// A little TIFF writer for the kinds the generator does not write: entries of SHORT or LONG
// values, the values of long fields stored after the IFD.
class TiffBuilder {
public:
    // The byte order is fixed here and governs both the signature letters and each number that Put
    // writes.
    explicit TiffBuilder(bool bigEndian) : big_(bigEndian) {}

    // Returns the builder for chaining. Entries are written in the order of the calls, which the
    // tests keep ascending by tag, as TIFF asks. Type 3 values take two bytes, values of other
    // types four.
    TiffBuilder& Tag(std::uint16_t tag, std::uint16_t type, std::vector<std::uint32_t> values) {
        tags_.push_back({tag, type, std::move(values)});
        return *this;
    }

    // The pixels come right after the 8-byte header; tag 273 gets their offset.
    Bytes Build(const Bytes& pixels) const {
        Bytes out = {static_cast<std::uint8_t>(big_ ? 'M' : 'I'),
                     static_cast<std::uint8_t>(big_ ? 'M' : 'I')};
        Put(out, 42, 2);
        // TIFF wants the IFD at an even offset, so an odd pixel count gets one padding byte: 4
        // pixel bytes put it at 12, a single one at 10. The resize below writes that padding.
        const std::size_t ifd = 8 + pixels.size() + (pixels.size() & 1);
        Put(out, static_cast<std::uint32_t>(ifd), 4);
        out.insert(out.end(), pixels.begin(), pixels.end());
        out.resize(ifd, 0);
        Put(out, static_cast<std::uint32_t>(tags_.size()), 2);
        // First offset behind the IFD: two bytes of count, 12 for each entry and four for the next
        // IFD's offset. With two pixel bytes and six tags, that is 10 + 2 + 72 + 4 = 88.
        std::size_t extra = ifd + 2 + 12 * tags_.size() + 4;
        Bytes tail;
        for (const auto& t : tags_) {
            const std::size_t size = t.type == 3 ? 2 : 4;
            Put(out, t.tag, 2);
            Put(out, t.type, 2);
            Put(out, static_cast<std::uint32_t>(t.values.size()), 4);
            Bytes values;
            for (const std::uint32_t v : t.values) {
                Put(values, v, size);
            }
            // Values of up to four bytes stand in the entry itself, at its start: a big-endian
            // SHORT of 2 is 00 02 00 00. Padding in front would make a reader see 0.
            if (values.size() <= 4) {
                values.resize(4, 0);
                out.insert(out.end(), values.begin(), values.end());
            } else {
                // The offset must be taken before the values join the tail, while its size still
                // marks where they will begin.
                Put(out, static_cast<std::uint32_t>(extra + tail.size()), 4);
                tail.insert(tail.end(), values.begin(), values.end());
            }
        }
        // No further IFD follows. These four bytes are already counted in `extra`, so they have to
        // stand between the entries and the tail.
        Put(out, 0, 4);
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    }

private:
    struct Entry {
        std::uint16_t tag, type;
        std::vector<std::uint32_t> values;
    };

    // Writes the low `size` bytes of the value: 42 in two bytes is 00 2A in big-endian order and
    // 2A 00 in little-endian order.
    void Put(Bytes& out, std::uint32_t value, std::size_t size) const {
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t shift = 8 * (big_ ? size - 1 - i : i);
            out.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }

    bool big_;
    std::vector<Entry> tags_;
};

constexpr std::uint16_t kShort = 3, kLong = 4;

// Leaves out the sample count, rows per strip and compression, so the decoder's defaults are
// tested as well.
TEST(ImageDecoderRarerTiff, BigEndianGreyWithWhiteIsZero) {
    const Bytes tiff = TiffBuilder(true)
                           .Tag(256, kShort, {2})
                           .Tag(257, kShort, {2})
                           .Tag(258, kShort, {8})
                           .Tag(262, kShort, {0})
                           .Tag(273, kLong, {8})
                           .Build({0, 255, 64, 200});
    const auto decoded = DecodeImage(tiff);
    ASSERT_TRUE(decoded.image) << decoded.error;
    EXPECT_EQ(PixelAt(*decoded.image, 0, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(*decoded.image, 1, 0), (Rgb{0, 0, 0}));
    // Photometric 0 turns the scale round: the stored 64 comes out as 255 - 64 = 191.
    EXPECT_EQ(PixelAt(*decoded.image, 0, 1), (Rgb{191, 191, 191}));
}

// The first picture has no tag 258, so its one bit per sample comes from the default.
TEST(ImageDecoderRarerTiff, BilevelAndFourBitPaletteRowsArePackedHighBitsFirst) {
    // 10 pixels of 1 bit: a row takes two bytes, the last six bits unused.
    const Bytes bilevel = TiffBuilder(false)
                              .Tag(256, kShort, {10})
                              .Tag(257, kShort, {1})
                              .Tag(262, kShort, {1})
                              .Tag(273, kLong, {8})
                              .Build({0b10100000, 0b01000000});
    auto decoded = DecodeImage(bilevel);
    ASSERT_TRUE(decoded.image) << decoded.error;
    EXPECT_EQ(PixelAt(*decoded.image, 0, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(*decoded.image, 1, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelAt(*decoded.image, 2, 0), (Rgb{255, 255, 255}));
    // Pixel 9 is the second bit of the second byte, so it shows that the row goes on across the
    // byte boundary.
    EXPECT_EQ(PixelAt(*decoded.image, 9, 0), (Rgb{255, 255, 255}));

    // A map for 4 bits holds 16 reds, then 16 greens, then 16 blues, each a 16-bit value of which
    // the decoder keeps the high byte: 0x8000 becomes 128.
    std::vector<std::uint32_t> map(48, 0);
    map[3] = 0xFF00;       // red of colour 3
    map[16 + 5] = 0x8000;  // green of colour 5
    const Bytes palette = TiffBuilder(false)
                              .Tag(256, kShort, {3})
                              .Tag(257, kShort, {1})
                              .Tag(258, kShort, {4})
                              .Tag(262, kShort, {3})
                              .Tag(273, kLong, {8})
                              .Tag(320, kShort, map)
                              .Build({0x35, 0x00});
    decoded = DecodeImage(palette);
    ASSERT_TRUE(decoded.image) << decoded.error;
    // Byte 0x35 holds colour 3 in its high half and colour 5 in its low half; the third pixel
    // takes the next byte's high half, colour 0, which is black.
    EXPECT_EQ(PixelAt(*decoded.image, 0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(*decoded.image, 1, 0), (Rgb{0, 128, 0}));
    EXPECT_EQ(PixelAt(*decoded.image, 2, 0), (Rgb{0, 0, 0}));
}

TEST(ImageDecoderRarerTiff, UnsupportedOrInconsistentFilesAreRefused) {
    // The lambda returns a copy of the builder, so each case adds its tags to a fresh one and no
    // reference to the temporary escapes.
    const auto base = [] { return TiffBuilder(false).Tag(256, kShort, {2}).Tag(257, kShort, {2}); };
    struct Case {
        const char* what;
        Bytes tiff;
    };
    // Each case should fail for the reason it names. Two rows at one row a strip need two offsets
    // where one is given; the 24 bytes of 16-bit RGB are exactly 2 x 2 x 3 x 2, so length is not
    // the cause; 70000 x 70000 is 4900000000, more than 32 bits hold.
    const std::vector<Case> cases = {
        {"compressed", base()
                           .Tag(259, kShort, {5})
                           .Tag(262, kShort, {1})
                           .Tag(273, kLong, {8})
                           .Build({1, 2, 3, 4})},
        {"no photometric tag", base().Tag(273, kLong, {8}).Build({1, 2, 3, 4})},
        {"strip outside the file",
         base().Tag(262, kShort, {1}).Tag(273, kLong, {4000}).Build({1, 2, 3, 4})},
        {"too few strips", base()
                               .Tag(262, kShort, {1})
                               .Tag(273, kLong, {8})
                               .Tag(278, kShort, {1})
                               .Build({1, 2, 3, 4})},
        {"16-bit RGB", base()
                           .Tag(258, kShort, {16, 16, 16})
                           .Tag(262, kShort, {2})
                           .Tag(273, kLong, {8})
                           .Tag(277, kShort, {3})
                           .Build(Bytes(24, 0))},
        {"huge picture", TiffBuilder(false)
                             .Tag(256, kLong, {70000})
                             .Tag(257, kLong, {70000})
                             .Tag(262, kShort, {1})
                             .Tag(273, kLong, {8})
                             .Build({0})},
        {"no pixels", TiffBuilder(false)
                          .Tag(256, kShort, {0})
                          .Tag(257, kShort, {2})
                          .Tag(262, kShort, {1})
                          .Tag(273, kLong, {8})
                          .Build({0})},
    };
    for (const auto& c : cases) {
        const auto decoded = DecodeImage(c.tiff);
        EXPECT_FALSE(decoded.image) << c.what;
        // The format is set from the signature before decoding starts, so a refused file still
        // reports its kind.
        EXPECT_EQ(decoded.format, "TIFF") << c.what;
        EXPECT_FALSE(decoded.error.empty()) << c.what;
    }
    EXPECT_EQ(DecodeImage(Bytes{'G', 'I', 'F', '8'}).error, "not a TIFF or BMP file");
}

}  // namespace
