// Reads the pictures the demo archive holds; every offset and count is checked against the file.
#include "demo/viewer/ImageDecoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <map>
#include <new>

namespace vorn::demo {
namespace {

using Bytes = std::span<const std::uint8_t>;

// Carries the reason for giving up. Code at any depth throws it, and DecodeImage turns it into the
// error text, so the readers below need no status results.
struct Failure {
    std::string text;
};

// Reads integers at offsets of the file in one byte order; a read past the end fails.
class Reader {
public:
    // Keeps a view, not a copy, so the file's bytes must outlive the reader.
    Reader(Bytes bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

    [[nodiscard]] std::uint32_t U8(std::uint64_t at) const {
        Need(at, 1);
        return bytes_[static_cast<std::size_t>(at)];
    }
    // Built from single-byte reads, so each byte is bounds-checked. The bytes 2A 00 give 42 in
    // little-endian order and 0x2A00 in big-endian order.
    [[nodiscard]] std::uint32_t U16(std::uint64_t at) const {
        const std::uint32_t a = U8(at);
        const std::uint32_t b = U8(at + 1);
        return bigEndian_ ? (a << 8) | b : (b << 8) | a;
    }
    [[nodiscard]] std::uint32_t U32(std::uint64_t at) const {
        const std::uint32_t a = U16(at);
        const std::uint32_t b = U16(at + 2);
        return bigEndian_ ? (a << 16) | b : (b << 16) | a;
    }
    // Comparing `length` with what remains after `at` avoids the sum of both, which could wrap. A
    // length of 0 at the very end passes.
    void Need(std::uint64_t at, std::uint64_t length) const {
        if (at > bytes_.size() || length > bytes_.size() - at) {
            throw Failure{"the file ends too early"};
        }
    }
    // One check covers the whole slice; indexing inside it is unchecked, so callers must stay
    // within the length they asked for.
    [[nodiscard]] Bytes Slice(std::uint64_t at, std::uint64_t length) const {
        Need(at, length);
        return bytes_.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(length));
    }

private:
    Bytes bytes_;
    bool bigEndian_;
};

Image Blank(std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0) {
        throw Failure{"the picture has no pixels"};
    }
    // Stands before the buffer is sized, so a header's false size never leads to an allocation.
    // Both callers pass 32-bit values, whose product fits in 64 bits.
    if (width > kMaxPixels || height > kMaxPixels || width * height > kMaxPixels) {
        throw Failure{"the picture is too large"};
    }
    Image image;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    // The fourth byte of each pixel keeps this zero, because Put writes only three.
    image.bgrx.assign(static_cast<std::size_t>(width * height * 4), 0);
    return image;
}

// Does not check x and y; the decoders' loops keep them below the width and height given to Blank.
void Put(Image& image, std::uint32_t x, std::uint32_t y, std::uint32_t r, std::uint32_t g,
         std::uint32_t b) {
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    image.bgrx[at] = static_cast<std::uint8_t>(b);
    image.bgrx[at + 1] = static_cast<std::uint8_t>(g);
    image.bgrx[at + 2] = static_cast<std::uint8_t>(r);
}

// The sample of `bits` bits (1, 4 or 8) at sample index `index` of a packed row, high bits first.
std::uint32_t Sample(Bytes row, std::uint64_t index, std::uint32_t bits) {
    const std::uint64_t bit = index * bits;
    const std::uint32_t byte = row[static_cast<std::size_t>(bit / 8)];
    // Moves the sample down to the lowest bits. With 1 bit, index 9 is in byte 1 at shift 8 - 1 -
    // 1 = 6; with 4 bits, index 1 is in byte 0 at shift 0.
    const std::uint32_t shift = 8 - bits - static_cast<std::uint32_t>(bit % 8);
    return (byte >> shift) & ((1U << bits) - 1);
}

// ---- TIFF

constexpr std::uint32_t kTagWidth = 256;
constexpr std::uint32_t kTagHeight = 257;
constexpr std::uint32_t kTagBits = 258;
constexpr std::uint32_t kTagCompression = 259;
constexpr std::uint32_t kTagPhotometric = 262;
constexpr std::uint32_t kTagStripOffsets = 273;
constexpr std::uint32_t kTagSamples = 277;
constexpr std::uint32_t kTagRowsPerStrip = 278;
constexpr std::uint32_t kTagPlanar = 284;
constexpr std::uint32_t kTagColorMap = 320;

// Says where a tag's values are without reading them, so a bad field matters only when it is asked
// for.
struct Field {
    std::uint32_t type = 0;
    std::uint32_t count = 0;
    std::uint64_t valueAt = 0;  // where the values stand: in the entry or at its offset
};

// An unknown type has size 0. The constructor can then list the field without failing, and Values
// refuses it if it is ever needed.
std::uint32_t TypeSize(std::uint32_t type) {
    switch (type) {
        case 1:  // BYTE
        case 2:  // ASCII
        case 6:  // SBYTE
        case 7:  // UNDEFINED
            return 1;
        case 3:  // SHORT
        case 8:  // SSHORT
            return 2;
        case 4:   // LONG
        case 9:   // SLONG
        case 11:  // FLOAT
            return 4;
        case 5:   // RATIONAL
        case 10:  // SRATIONAL
        case 12:  // DOUBLE
            return 8;
        default:
            return 0;
    }
}

// Lists the fields of the first IFD once, then reads values on demand through the same Reader that
// later supplies the pixel rows.
class Tiff {
public:
    Tiff(Bytes bytes, bool bigEndian) : in_(bytes, bigEndian) {
        const std::uint64_t ifd = in_.U32(4);
        const std::uint32_t entries = in_.U16(ifd);
        // The count is multiplied in 64 bits and checked as a whole, so a cut-off table fails
        // before any entry is read.
        in_.Need(ifd + 2, 12ULL * entries + 4);  // the entries and the next page's offset
        for (std::uint32_t i = 0; i < entries; ++i) {
            const std::uint64_t entry = ifd + 2 + 12ULL * i;
            Field field{in_.U16(entry + 2), in_.U32(entry + 4), entry + 8};
            const std::uint64_t length = std::uint64_t{TypeSize(field.type)} * field.count;
            // Up to four bytes of values stand in the entry; beyond that the entry holds their
            // offset. Two SHORTs fit, three take six bytes and do not. The offset is checked only
            // in Values.
            if (length > 4) {
                field.valueAt = in_.U32(entry + 8);
            }
            // If a tag is repeated, emplace keeps the first entry.
            fields_.emplace(in_.U16(entry), field);
        }
    }

    // All values of an integer field; an absent field gives `fallback` alone.
    [[nodiscard]] std::vector<std::uint32_t> Values(std::uint32_t tag,
                                                    std::optional<std::uint32_t> fallback) const {
        const auto found = fields_.find(tag);
        if (found == fields_.end()) {
            // No fallback means the picture cannot be read without this tag.
            if (!fallback) {
                throw Failure{"the TIFF lacks tag " + std::to_string(tag)};
            }
            return {*fallback};
        }
        const Field& field = found->second;
        const std::uint32_t size = TypeSize(field.type);
        if (field.type != 1 && field.type != 3 && field.type != 4) {
            throw Failure{"tag " + std::to_string(tag) + " is not an integer"};
        }
        // Must precede the reserve: it limits the count to what the file really holds, so a false
        // count cannot ask for gigabytes.
        in_.Need(field.valueAt, std::uint64_t{size} * field.count);
        std::vector<std::uint32_t> values;
        values.reserve(field.count);
        for (std::uint32_t i = 0; i < field.count; ++i) {
            const std::uint64_t at = field.valueAt + std::uint64_t{size} * i;
            values.push_back(size == 1 ? in_.U8(at) : size == 2 ? in_.U16(at) : in_.U32(at));
        }
        // Ensures at least one value, which Value and the other callers of front() rely on.
        if (values.empty()) {
            throw Failure{"tag " + std::to_string(tag) + " has no value"};
        }
        return values;
    }

    // Takes the first value and ignores further ones.
    [[nodiscard]] std::uint32_t Value(std::uint32_t tag,
                                      std::optional<std::uint32_t> fallback) const {
        return Values(tag, fallback).front();
    }

    [[nodiscard]] const Reader& In() const { return in_; }

private:
    Reader in_;
    std::map<std::uint32_t, Field> fields_;
};

Image DecodeTiff(Bytes bytes, bool bigEndian) {
    const Tiff tiff(bytes, bigEndian);
    // 1 means uncompressed and is also TIFF's default, so an absent tag passes. The same holds for
    // the planar tag below, where 1 means that a pixel's samples stand together.
    if (tiff.Value(kTagCompression, 1) != 1) {
        throw Failure{"the TIFF is compressed"};
    }
    if (tiff.Value(kTagPlanar, 1) != 1) {
        throw Failure{"the TIFF keeps its colours in separate planes"};
    }
    const std::uint32_t photometric = tiff.Value(kTagPhotometric, std::nullopt);
    const std::uint32_t samples = tiff.Value(kTagSamples, 1);
    const std::vector<std::uint32_t> bitsPerSample = tiff.Values(kTagBits, 1);
    const std::uint32_t bits = bitsPerSample.front();
    // Only one size is used from here on, so the listed ones must agree.
    for (const std::uint32_t b : bitsPerSample) {
        if (b != bits) {
            throw Failure{"the TIFF's samples differ in size"};
        }
    }

    const bool grey = photometric == 0 || photometric == 1;
    const bool palette = photometric == 3;
    const bool rgb = photometric == 2;
    // Limits `bits` to the sizes Sample can unpack. RGB may carry more than three samples; the
    // extra ones, such as alpha, are stepped over.
    if (!((grey && samples == 1 && (bits == 1 || bits == 4 || bits == 8)) ||
          (palette && samples == 1 && (bits == 4 || bits == 8)) ||
          (rgb && samples >= 3 && bits == 8))) {
        throw Failure{"this kind of TIFF is not supported (photometric " +
                      std::to_string(photometric) + ", " + std::to_string(samples) + " x " +
                      std::to_string(bits) + " bits)"};
    }
    std::vector<std::uint32_t> colorMap;
    if (palette) {
        colorMap = tiff.Values(kTagColorMap, std::nullopt);
        // Three tables of 2^bits entries: 48 for 4 bits, 768 for 8. With this exact size, no
        // sample can index past the map.
        if (colorMap.size() != std::size_t{3} << bits) {
            throw Failure{"the TIFF's colour map has the wrong size"};
        }
    }

    Image image = Blank(tiff.Value(kTagWidth, std::nullopt), tiff.Value(kTagHeight, std::nullopt));
    // Without the tag, the whole picture is one strip; the cap at the height brings the huge
    // default down to that.
    const std::uint64_t rowsPerStrip =
        std::min<std::uint64_t>(tiff.Value(kTagRowsPerStrip, 0xFFFFFFFFU), image.height);
    // Has to come before the divisions by rowsPerStrip below.
    if (rowsPerStrip == 0) {
        throw Failure{"the TIFF has strips without rows"};
    }
    const std::vector<std::uint32_t> strips = tiff.Values(kTagStripOffsets, std::nullopt);
    // Rounds up, since the last strip may be short: 260 rows at 100 a strip need 3. Surplus strips
    // are ignored.
    if (strips.size() < (image.height + rowsPerStrip - 1) / rowsPerStrip) {
        throw Failure{"the TIFF has too few strips"};
    }
    // Rows are padded to whole bytes: 10 pixels of 1 bit give (10 + 7) / 8 = 2.
    const std::uint64_t rowBytes = (std::uint64_t{image.width} * samples * bits + 7) / 8;
    const std::uint32_t maxSample = (1U << bits) - 1;

    for (std::uint32_t y = 0; y < image.height; ++y) {
        const std::uint64_t strip = y / rowsPerStrip;
        // Finds the row by its place within its strip: at 100 rows a strip, row 205 is row 5 of
        // strip 2. Slice checks it against the file, so strip offsets need no check of their own.
        const Bytes row = tiff.In().Slice(
            strips[static_cast<std::size_t>(strip)] + (y - strip * rowsPerStrip) * rowBytes,
            rowBytes);
        for (std::uint32_t x = 0; x < image.width; ++x) {
            if (rgb) {
                const std::size_t at = std::size_t{x} * samples;
                Put(image, x, y, row[at], row[at + 1], row[at + 2]);
            } else if (palette) {
                const std::uint32_t index = Sample(row, x, bits);
                const std::size_t n = std::size_t{1} << bits;
                // Reds, greens and blues follow each other as separate tables of n entries; the
                // shift reduces 16 bits to 8.
                Put(image, x, y, colorMap[index] >> 8, colorMap[n + index] >> 8,
                    colorMap[2 * n + index] >> 8);
            } else {
                // Stretches the sample to 0..255, multiplying first to keep precision: a 4-bit 4
                // gives 4 * 255 / 15 = 68.
                std::uint32_t level = Sample(row, x, bits) * 255 / maxSample;
                if (photometric == 0) {
                    level = 255 - level;  // white is zero
                }
                Put(image, x, y, level, level, level);
            }
        }
    }
    return image;
}

// ---- BMP

Image DecodeBmp(Bytes bytes) {
    const Reader in(bytes, false);
    const std::uint64_t pixelsAt = in.U32(10);
    const std::uint32_t headerSize = in.U32(14);
    // The fields read below have these offsets from the 40-byte header on; longer headers begin
    // with the same ones.
    if (headerSize < 40) {
        throw Failure{"this BMP header is not supported"};
    }
    // Both are signed in the file: a negative height marks rows stored from the top down.
    const auto width = static_cast<std::int32_t>(in.U32(18));
    const auto height = static_cast<std::int32_t>(in.U32(22));
    const std::uint32_t bits = in.U16(28);
    if (in.U16(26) != 1 || in.U32(30) != 0) {
        throw Failure{"the BMP is compressed"};
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        throw Failure{"the BMP has " + std::to_string(bits) + " bits a pixel"};
    }
    // INT32_MIN has no positive counterpart, so negating it below would overflow.
    if (width <= 0 || height == 0 || height == INT32_MIN) {
        throw Failure{"the picture has no pixels"};
    }
    const bool topDown = height < 0;
    Image image = Blank(static_cast<std::uint32_t>(width),
                        static_cast<std::uint32_t>(topDown ? -height : height));

    std::vector<std::array<std::uint32_t, 3>> colours;
    if (bits <= 8) {
        std::uint32_t used = in.U32(46);
        // 0 stands for a full palette, and a larger count is cut to what `bits` can address.
        if (used == 0 || used > (1U << bits)) {
            used = 1U << bits;
        }
        for (std::uint32_t i = 0; i < used; ++i) {
            // The palette follows the 14-byte file header and the info header. Entries are blue,
            // green, red and an unused byte, so with a 40-byte header colour 2 starts at 14 + 40 +
            // 8 = 62.
            const std::uint64_t at = 14ULL + headerSize + 4ULL * i;
            colours.push_back({in.U8(at + 2), in.U8(at + 1), in.U8(at)});
        }
    }
    // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits fill 9 bytes and take (72 +
    // 31) / 32 * 4 = 12.
    const std::uint64_t stride = (std::uint64_t{image.width} * bits + 31) / 32 * 4;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        // BMP rows normally run from the bottom up: of 260 rows, the top one is stored as number
        // 259.
        const std::uint32_t stored = topDown ? y : image.height - 1 - y;
        const Bytes row = in.Slice(pixelsAt + stored * stride, stride);
        for (std::uint32_t x = 0; x < image.width; ++x) {
            if (bits >= 24) {
                const std::size_t at = std::size_t{x} * (bits / 8);
                Put(image, x, y, row[at + 2], row[at + 1], row[at]);
                continue;
            }
            const std::uint32_t index = Sample(row, x, bits);
            // The palette may be shorter than the sample's range, so each index is checked.
            if (index >= colours.size()) {
                throw Failure{"the BMP uses a colour its palette lacks"};
            }
            Put(image, x, y, colours[index][0], colours[index][1], colours[index][2]);
        }
    }
    return image;
}

// The size test comes first because std::equal would read past the end of a shorter file.
bool StartsWith(Bytes bytes, std::initializer_list<std::uint8_t> signature) {
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin());
}

}  // namespace

// Picks the decoder by the first bytes and turns its failures into text. The image is assigned
// only when a decoder returns, so a failure leaves no partial picture.
Decoded DecodeImage(std::span<const std::uint8_t> bytes) {
    Decoded decoded;
    try {
        if (StartsWith(bytes, {'I', 'I', 42, 0}) || StartsWith(bytes, {'M', 'M', 0, 42})) {
            decoded.format = "TIFF";
            decoded.image = DecodeTiff(bytes, bytes[0] == 'M');
        } else if (StartsWith(bytes, {'B', 'M'})) {
            decoded.format = "BMP";
            decoded.image = DecodeBmp(bytes);
        } else {
            decoded.error = "not a TIFF or BMP file";
        }
    } catch (const Failure& failure) {
        decoded.error = failure.text;
    } catch (const std::bad_alloc&) {
        decoded.error = "not enough memory for the picture";
    }
    return decoded;
}

}  // namespace vorn::demo
