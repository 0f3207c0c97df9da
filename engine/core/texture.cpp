/*
 * Turns picture bytes, a PNG or a run-length form, into pixels and an ImageShape, and shares the
 * textures by name through a cache. A run form with a sound header that fits the budget becomes a
 * texture without pixels, which Texture::image decodes when first called; other pictures are
 * decoded at once. Pixels given up with dropPixels are read from the source file again the same
 * way. A shape the file gives spares the search through the pixels; without one, shape() computes
 * it. A picture that fails to load becomes a placeholder, with a warning.
 */
#include "texture.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <new>
#include <string>
#include <cstring>

#include "log.h"
#include "read_file.h"

namespace core {

// Reads the header first and checks the size against the limits and the budget before asking for
// pixel memory; libpng then expands whatever the file stores to 8-bit RGBA.
std::optional<Image> decodePng(std::span<const uint8_t> bytes, std::string* error, size_t budget) {
    png_image png;
    // libpng requires a zeroed struct with its version set. It also makes the png_image_free in
    // `fail` harmless when nothing was opened yet, as for empty input.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    auto fail = [&](const char* what, bool own = true) -> std::optional<Image> {
        // With `own` false, libpng's message is preferred to the text given here, if it left one.
        if (error) *error = !own && png.warning_or_error ? png.message : what;
        png_image_free(&png);
        return std::nullopt;
    };
    if (bytes.empty()) return fail("empty file");
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return fail("not a PNG", false);
    if (png.width == 0 || png.height == 0) return fail("empty image");
    const std::string size = std::to_string(png.width) + "x" + std::to_string(png.height);
    if (png.width > png_uint_32(kMaxImageSide) || png.height > png_uint_32(kMaxImageSide) ||
        size_t(png.width) * png.height > kMaxImagePixels) {
        const std::string what = "image too large (" + size + "; the limit is " + std::to_string(kMaxImageSide) +
                                 " a side and " + std::to_string(kMaxImagePixels) + " pixels)";
        return fail(what.c_str());
    }
    // Counted at four bytes a texel, since the output is RGBA whatever the file stores: 1000x500
    // needs 2,000,000 bytes.
    if (size_t(png.width) * png.height * 4 > budget) {
        const std::string what = "image of " + size + " would pass the budget of decoded images (" +
                                 std::to_string(kDecodedImageBudget >> 20) + " MB)";
        return fail(what.c_str());
    }
    // Must be set before PNG_IMAGE_SIZE, which computes from the format, and before the finishing
    // read, which converts to it.
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = int(png.width);
    image.height = int(png.height);
    // Caught here, not left to the caller, so that `fail` still frees libpng's read state.
    try {
        image.rgba.resize(PNG_IMAGE_SIZE(png));
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
    // A stride of 0 means rows packed without gaps, as the row arithmetic in the rest of the code
    // expects.
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) return fail("damaged PNG", false);
    png_image_free(&png);
    return image;
}

// The buffer is handed over as packed RGBA, so the image must have four channels and hold its
// pixels.
bool writePng(const std::filesystem::path& path, const Image& image) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGBA;
    const bool ok = png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

namespace {

// The box of largest area whose every texel is opaque; empty for none. Row by row, the opaque
// texels above each column make a histogram whose largest rectangle a stack finds.
TexelBox opaqueBoxOf(const Image& image) {
    TexelBox best;
    std::vector<int> height(size_t(image.width) + 1, 0);  // a zero past the end empties the stack
    std::vector<int> stack;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = &image.rgba[size_t(y) * size_t(image.width) * 4];
        // Each column counts the opaque texels that end at this row; one texel with an alpha below
        // 255 starts it again at 0.
        for (int x = 0; x < image.width; ++x) height[size_t(x)] = row[x * 4 + 3] == 255 ? height[size_t(x)] + 1 : 0;
        // The row before left its past-the-end column on the stack.
        stack.clear();
        for (int x = 0; x <= image.width; ++x) {
            // The stack holds columns of rising height. One at least as tall as column x cannot
            // reach further right, so its rectangle is closed here, ending before x.
            while (!stack.empty() && height[size_t(stack.back())] >= height[size_t(x)]) {
                const int h = height[size_t(stack.back())];
                stack.pop_back();
                // The columns between the new top and the popped one were at least as tall, so the
                // rectangle reaches back over them. Heights 2, 3, 1: at x = 2 the 3 closes with x0
                // = 1 and area 3, then the 2 with x0 = 0 and area 4, which wins as columns 0 to 1
                // of the last two rows.
                const int x0 = stack.empty() ? 0 : stack.back() + 1;
                // A strict comparison keeps the first of equal areas, and keeps zero heights from
                // replacing the empty box.
                if (int64_t(x - x0) * h > int64_t(best.x1 - best.x0) * (best.y1 - best.y0)) best = {x0, y + 1 - h, x, y + 1};
            }
            stack.push_back(x);
        }
    }
    return best;
}

}  // namespace

// One pass over the rows finds the bounds of all texels with any alpha and the longest run of
// fully opaque rows; opaqueBoxOf then makes a pass of its own. Three channels carry no alpha, so
// there every box is the whole image.
ImageShape shapeOf(const Image& image) {
    if (image.channels == 3) {
        const TexelBox whole{0, 0, image.width, image.height};
        return {true, whole, whole, whole};
    }
    ImageShape shape;
    shape.opaque = isOpaque(image);
    TexelBox& box = shape.content;
    // Starts inside out, so that the first visible row sets all four sides through min and max.
    box = {image.width, image.height, 0, 0};
    TexelBox run{0, 0, image.width, 0};
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = &image.rgba[size_t(y) * size_t(image.width) * 4];
        int first = 0;
        while (first < image.width && row[first * 4 + 3] == 0) ++first;
        if (first < image.width) {
            // The row has a visible texel, so the scan from the right stops at `first` at the
            // latest.
            int last = image.width - 1;
            while (row[last * 4 + 3] == 0) --last;
            box.x0 = std::min(box.x0, first), box.x1 = std::max(box.x1, last + 1);
            box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y + 1);
        }
        bool solid = true;
        for (int x = 0; x < image.width && solid; ++x) solid = row[x * 4 + 3] == 255;
        if (!solid) {
            // The next run can start no earlier than the row below this one.
            run.y0 = run.y1 = y + 1;
            continue;
        }
        run.y1 = y + 1;
        // Of equally long runs the topmost stays. With rows 1, 2 and 4 of five solid, the result
        // is y0 = 1, y1 = 3.
        if (run.y1 - run.y0 > shape.solidRows.y1 - shape.solidRows.y0) shape.solidRows = run;
    }
    // Nothing was visible: the inside-out start becomes all zeros, the one empty box that `fits`
    // accepts.
    if (box.x1 <= box.x0) box = {};
    shape.opaqueBox = opaqueBoxOf(image);
    return shape;
}

namespace {

// Most significant byte first, as PNG stores its numbers, and `big` reads it back: 258 becomes 0,
// 0, 1, 2.
void putBig(uint8_t* at, uint32_t v) { at[0] = uint8_t(v >> 24), at[1] = uint8_t(v >> 16), at[2] = uint8_t(v >> 8), at[3] = uint8_t(v); }
uint32_t big(const uint8_t* at) { return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3]; }

// A box of a `width` × `height` image: empty as all zeros, else inside it.
bool fits(const TexelBox& b, int width, int height) {
    if (b == TexelBox{}) return true;
    // The ends are exclusive, so x1 may equal the width and y1 the height.
    return 0 <= b.x0 && b.x0 < b.x1 && b.x1 <= width && 0 <= b.y0 && b.y0 < b.y1 && b.y1 <= height;
}

}  // namespace

// Writes one flag byte, then ten four-byte numbers. The solid rows give only y0 and y1, since they
// span the full width. parseShape reads the same order, so the two must change together.
std::array<uint8_t, kShapeChunkBytes> shapeChunkData(const ImageShape& shape) {
    std::array<uint8_t, kShapeChunkBytes> data{};
    data[0] = shape.opaque ? 1 : 0;
    const TexelBox &c = shape.content, &r = shape.solidRows, &o = shape.opaqueBox;
    uint8_t* at = &data[1];
    for (int v : {c.x0, c.y0, c.x1, c.y1, r.y0, r.y1, o.x0, o.y0, o.x1, o.y1}) putBig(at, uint32_t(v)), at += 4;
    return data;
}

namespace {

// The shape as the chunk (and the run form) holds it, for an image of `width` × `height`;
// nullopt when unsound: a box outside the image, or an opaque image not whole.
std::optional<ImageShape> parseShape(const uint8_t* data, int width, int height) {
    if (data[0] > 1) return std::nullopt;
    uint32_t v[10];
    // Bounding each number while it is still unsigned keeps the casts to int below from turning
    // negative.
    for (int i = 0; i < 10; ++i)
        if ((v[i] = big(data + 1 + 4 * i)) > uint32_t(kMaxImageSide)) return std::nullopt;
    ImageShape s;
    s.opaque = data[0] == 1;
    s.content = {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
    // Equal ends mean no solid rows; otherwise the sides left out of the data are put back from
    // the width.
    s.solidRows = v[4] == v[5] ? TexelBox{} : TexelBox{0, int(v[4]), width, int(v[5])};
    s.opaqueBox = {int(v[6]), int(v[7]), int(v[8]), int(v[9])};
    for (const TexelBox& b : {s.content, s.solidRows, s.opaqueBox})
        if (!fits(b, width, height)) return std::nullopt;
    // No solid rows has a single spelling, 0 and 0; a pair such as 5 and 5 is refused.
    if (v[4] == v[5] && v[4] != 0) return std::nullopt;
    // An opaque image is content, solid and opaque throughout.
    const TexelBox whole{0, 0, width, height};
    if (s.opaque && (s.content != whole || s.solidRows != whole || s.opaqueBox != whole)) return std::nullopt;
    return s;
}

// The limits decodePng sets, for sizes read without libpng. The product is formed only once both
// sides are within their limit.
bool sizeAllowed(uint32_t w, uint32_t h) {
    return w > 0 && h > 0 && w <= uint32_t(kMaxImageSide) && h <= uint32_t(kMaxImageSide) && size_t(w) * h <= kMaxImagePixels;
}

}  // namespace

// Walks the chunks for the size and the shape without unpacking any pixels. Nullopt does not mean
// the PNG cannot be shown: decodePicture then just goes without a shape.
std::optional<PngFacts> readPngFacts(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin())) return std::nullopt;
    PngFacts facts;
    bool sized = false;
    // Chunks up to the pixels: a length, a type, the data and a CRC of type and data.
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = big(&bytes[at]);
        // The loop condition guarantees 12 bytes from `at`, so the subtraction cannot wrap, and
        // once this passes the data and its CRC lie inside the span.
        if (length > bytes.size() - at - 12) return std::nullopt;
        const uint8_t* type = &bytes[at + 4];
        const uint8_t* data = type + 4;
        // The CRC covers the four type bytes as well as the data, hence the start at `type` and
        // the length + 4.
        if (big(data + length) != uint32_t(crc32(0, type, uInt(length + 4)))) return std::nullopt;
        // The shape has to stand before the pixels, so reaching them ends the search.
        if (std::equal(type, type + 4, "IDAT")) return std::nullopt;
        if (!sized) {
            // The size must be known before a shape can be checked against it, and PNG puts IHDR,
            // with its 13 bytes, first.
            if (!std::equal(type, type + 4, "IHDR") || length != 13) return std::nullopt;
            const uint32_t w = big(data), h = big(data + 4);
            if (!sizeAllowed(w, h)) return std::nullopt;
            facts.width = int(w), facts.height = int(h);
            sized = true;
        } else if (std::equal(type, type + 4, kShapeChunk) && length == kShapeChunkBytes) {
            const auto shape = parseShape(data, facts.width, facts.height);
            if (!shape) return std::nullopt;
            facts.shape = *shape;
            return facts;
        }
        // Length, type and CRC take 12 bytes beside the data: after the 13-byte IHDR at 8, the
        // next chunk starts at 33.
        at += 12 + length;
    }
    return std::nullopt;
}

namespace {
// Magic, width, height, one byte for the channels, then the shape laid out as in the PNG chunk.
// The rows follow directly.
constexpr size_t kRunsHeaderBytes = 4 + 4 + 4 + 1 + kShapeChunkBytes;
}

bool isRunForm(std::span<const uint8_t> bytes) {
    return bytes.size() >= 4 && std::equal(kRunsMagic, kRunsMagic + 4, bytes.begin());
}

namespace {

// The header's facts and channels, or a reason.
std::optional<PngFacts> runHeader(std::span<const uint8_t> bytes, int& channels, std::string& why) {
    // The comma sets the reason and then yields nullopt, here and in the checks below.
    if (!isRunForm(bytes)) return why = "not a picture in the run form", std::nullopt;
    if (bytes.size() < kRunsHeaderBytes) return why = "run form cut short in its header", std::nullopt;
    const uint32_t w = big(&bytes[4]), h = big(&bytes[8]);
    // Written before it is checked, so it counts only when facts are returned.
    channels = bytes[12];
    if (!sizeAllowed(w, h)) return why = "image too large or empty (" + std::to_string(w) + "x" + std::to_string(h) + ")", std::nullopt;
    if (channels != 3 && channels != 4) return why = "run form with " + std::to_string(channels) + " channels", std::nullopt;
    const auto known = parseShape(&bytes[13], int(w), int(h));
    // Three channels have no alpha, so their shape must say opaque.
    if (!known || (channels == 3 && !known->opaque)) return why = "run form with an unsound shape", std::nullopt;
    return PngFacts{int(w), int(h), *known};
}

}  // namespace

// Looks at the header alone; the rows can still turn out damaged when decodeRuns reads them.
std::optional<PngFacts> readRunFacts(std::span<const uint8_t> bytes) {
    int channels = 0;
    std::string why;
    return runHeader(bytes, channels, why);
}

// Each row starts with a kind byte: 1 repeats the row above, 0 is followed by runs until the width
// is filled. A run is a number of one to three bytes, then either one texel to repeat or that many
// literal texels. `error` and `shape` may be null, and `shape` is written only on success.
std::optional<Image> decodeRuns(std::span<const uint8_t> bytes, std::string* error, size_t budget, ImageShape* shape) {
    auto fail = [&](const std::string& what) -> std::optional<Image> {
        if (error) *error = what;
        return std::nullopt;
    };
    int channels = 0;
    std::string why;
    const auto facts = runHeader(bytes, channels, why);
    if (!facts) return fail(why);
    const uint32_t w = uint32_t(facts->width), h = uint32_t(facts->height);
    // Four bytes a texel even for three channels, the same measure TextureCache::get applies to
    // the header.
    if (size_t(w) * h * 4 > budget) return fail("image would pass the budget of decoded images");
    const ImageShape* known = &facts->shape;
    Image image;
    image.width = int(w), image.height = int(h), image.channels = channels;
    try {
        image.rgba.resize(size_t(w) * h * size_t(channels));
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
    const uint8_t* at = bytes.data() + kRunsHeaderBytes;
    const uint8_t* const end = bytes.data() + bytes.size();
    const size_t stride = size_t(w) * size_t(channels);
    uint8_t* out = image.rgba.data();
    uint8_t alphas = 255;  // every alpha ANDed: 255 exactly when the image is opaque
    for (uint32_t y = 0; y < h; ++y, out += stride) {
        if (at == end) return fail("run form cut short at row " + std::to_string(y));
        const uint8_t kind = *at++;
        // A repeated row adds nothing to `alphas`, as its texels were counted above. The first row
        // has none to repeat and falls through to the error.
        if (kind == 1 && y > 0) {
            std::memcpy(out, out - stride, stride);
            continue;
        }
        if (kind != 0) return fail("run form: row " + std::to_string(y) + (kind == 1 ? " repeats no row" : " of unknown kind"));
        for (uint32_t x = 0; x < w;) {
            uint32_t v = 0;
            // Seven bits a byte, lowest first, with the top bit set while more follow. Bytes 0x85
            // 0x01 give 5 + 128 = 133: odd, so literal, and 133 / 2 + 1 = 67 texels. A fourth byte
            // is refused.
            for (int shift = 0;; shift += 7) {
                if (at == end || shift > 14) return fail("run form: a bad run in row " + std::to_string(y));
                v |= uint32_t(*at & 0x7f) << shift;
                if (!(*at++ & 0x80)) break;
            }
            // The length is stored less one, so a run has at least one texel and the loop over the
            // row always moves on.
            const uint32_t n = v / 2 + 1;
            const bool literal = v & 1;
            // Both the room left in the row and the bytes left in the input are checked before
            // anything is copied.
            if (n > w - x || size_t(end - at) < size_t(channels) * (literal ? n : 1))
                return fail("run form: a run past row " + std::to_string(y));
            uint8_t* p = out + size_t(x) * size_t(channels);
            if (literal) {
                std::memcpy(p, at, size_t(n) * size_t(channels));
                if (channels == 4)
                    for (uint32_t i = 0; i < n; ++i) alphas &= at[i * 4 + 3];
                at += size_t(n) * size_t(channels);
            } else if (channels == 4) {
                const uint8_t texel[4] = {at[0], at[1], at[2], at[3]};
                // One look at the alpha is enough for the whole run.
                alphas &= texel[3];
                at += 4;
                for (uint32_t i = 0; i < n; ++i, p += 4) std::memcpy(p, texel, 4);
            } else {
                const uint8_t texel[3] = {at[0], at[1], at[2]};
                at += 3;
                for (uint32_t i = 0; i < n; ++i, p += 3) std::memcpy(p, texel, 3);
            }
            x += n;
        }
    }
    if (at != end) return fail("run form: bytes past the last row");
    // With three channels `alphas` keeps its 255, which agrees with the opaque flag runHeader
    // insisted on.
    if ((alphas == 255) != known->opaque) return fail("run form: its shape is wrong about the alpha");
    if (shape) *shape = *known;
    return image;
}

namespace {

// A picture in either form, with the shape its file gives: the run form's, whose opaque flag
// the decode held to the pixels, or a PNG's chunk, if sound and for these pixels' size.
struct Decoded {
    std::optional<Image> image;
    std::optional<ImageShape> shape;
    // True when the shape's opaque flag was checked against these pixels, which spares Texture a
    // call of isOpaque.
    bool opaqueKnown = false;
};
Decoded decodePicture(std::span<const uint8_t> bytes, std::string* error, size_t budget) {
    Decoded out;
    if (isRunForm(bytes)) {
        ImageShape known;
        out.image = decodeRuns(bytes, error, budget, &known);
        if (out.image) out.shape = known, out.opaqueKnown = true;
        return out;
    }
    out.image = decodePng(bytes, error, budget);
    if (out.image) {
        // Looked for only once the pixels are decoded; without facts the picture is still good and
        // its shape is computed when asked for.
        const auto facts = readPngFacts(bytes);
        if (facts && facts->width == out.image->width && facts->height == out.image->height) out.shape = facts->shape;
    }
    return out;
}

}  // namespace

// opaque_ is worked out from image_, and shape_ from opaque_, so the class must declare them in
// that order. A placeholder gets an empty source, which keeps dropPixels from giving up pixels
// that no file could bring back.
Texture::Texture(std::string name, Image image, bool placeholder, std::filesystem::path source,
                 std::optional<ImageShape> shape, bool opaqueKnown)
    : name_(std::move(name)),
      image_(std::move(image)),
      placeholder_(placeholder),
      opaque_(opaqueKnown && shape ? shape->opaque : isOpaque(image_)),
      // A chunk that disagrees with the pixels on the one thing known here is not believed.
      shape_(shape && shape->opaque == opaque_ ? std::move(shape) : std::nullopt),
      width_(image_.width),
      height_(image_.height),
      source_(placeholder ? std::filesystem::path() : std::move(source)) {}

// Holds the size but no pixels; the first image() reads them from `source`.
Texture::Texture(std::string name, const PngFacts& facts, std::filesystem::path source)
    : name_(std::move(name)),
      image_{facts.width, facts.height, {}},
      placeholder_(false),
      opaque_(facts.shape.opaque),
      shape_(facts.shape),
      width_(facts.width),
      height_(facts.height),
      source_(std::move(source)) {}

// Computed once and then kept, but image() may have to read and decode the file for it. An image()
// that fails later discards the kept shape, so the reference should not be held for long.
const ImageShape& Texture::shape() const {
    if (!shape_) shape_ = shapeOf(image());
    return *shape_;
}

// Refuses when there is no source to read from again or nothing is held. The size stays, so
// image() can tell later what is missing from the empty buffer alone.
bool Texture::dropPixels() const {
    if (source_.empty() || image_.rgba.empty()) return false;
    image_ = Image{image_.width, image_.height, {}};
    return true;
}

// Returns the pixels held, or reads the source again when they were dropped or not decoded yet. A
// failure swaps in the placeholder for good, while width_ and height_ keep their values.
const Image& Texture::image() const {
    if (!image_.rgba.empty() || source_.empty()) return image_;
    std::string why;
    std::optional<Image> again;
    bool opaqueKnown = false;
    try {
        if (const auto bytes = readWholeFile(source_, &why, kMaxImageFileBytes)) {
            // The budget is this texture's own pixelBytes(), not what the whole cache has left.
            Decoded decoded = decodePicture({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}, &why,
                                            pixelBytes());
            again = std::move(decoded.image);
            // The file may have changed since it was first read, so its opaque flag is taken over
            // only if it still gives the same shape.
            opaqueKnown = decoded.opaqueKnown && shape_ && decoded.shape == *shape_;
        }
    } catch (const std::bad_alloc&) {
        why = "out of memory";
    }
    if (!again) {
        warn("image \"" + name_ + "\": " + why + "; showing a placeholder");
        again = placeholderImage();
        placeholder_ = true;
        // With no source left, later calls return the placeholder at once, without another read or
        // warning.
        source_.clear();
        shape_.reset();
    }
    image_ = std::move(*again);
    opaque_ = opaqueKnown ? shape_->opaque : isOpaque(image_);
    return image_;
}

// Only warns and reports; it changes nothing. The error_code overloads keep a missing or
// unreadable folder from throwing.
bool checkAssetFolder(const std::filesystem::path& root) {
    std::error_code ec;
    const auto status = std::filesystem::status(root, ec);
    const char* problem = nullptr;
    if (status.type() == std::filesystem::file_type::not_found) problem = "is missing";
    else if (status.type() != std::filesystem::file_type::directory) problem = "is not a folder";
    else if (std::filesystem::directory_iterator(root, ec) == std::filesystem::directory_iterator()) problem = "is empty";
    if (!problem) return true;
    warn("asset folder " + quoteExcerpt(root.string(), 200) + " " + problem +
         "; every image shows a placeholder and every sound stays silent");
    return false;
}

// Without separators, "." or "..", the name joined to the root stands for an entry directly in
// that folder. A NUL is refused because it would cut the path short in a system call.
bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool isOpaque(const Image& image) {
    // Without pixels nothing shows that the image is opaque, so the answer is no.
    if (image.rgba.empty()) return false;
    if (image.channels == 3) return true;
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        if (image.rgba[i] != 255) return false;
    return true;
}

Image placeholderImage() {
    // Magenta and white checks: impossible to mistake for real art.
    constexpr int kSide = 64, kCheck = 8;
    Image image{kSide, kSide, std::vector<uint8_t>(size_t(kSide * kSide * 4))};
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // The two colours swap every 8 texels both ways: (0, 0) is magenta, (8, 0) white and
            // (8, 8) magenta again.
            const bool dark = ((x / kCheck) + (y / kCheck)) % 2 == 0;
            uint8_t* p = &image.rgba[size_t((y * kSide + x) * 4)];
            p[0] = 255, p[1] = dark ? 0 : 255, p[2] = 255, p[3] = 255;
        }
    return image;
}

TextureCache::TextureCache(std::filesystem::path root) : root_(std::move(root)) {}
TextureCache::~TextureCache() = default;

// Returns the texture already held under the name, or loads it. It does not return null: a failure
// is kept under its name as a placeholder, so asking again neither reads the file nor warns.
std::shared_ptr<Texture> TextureCache::get(std::string_view name) {
    std::string key(name);
    if (auto it = textures_.find(key); it != textures_.end()) {
        // A running count instead of a clock; trimUnused sorts by it.
        it->second.lastAsked = ++asks_;
        return it->second.texture;
    }

    Decoded decoded;
    std::string why;
    try {
        if (!isPlainFileName(name)) {
            why = "not a plain file name";
        } else if (const auto bytes = readWholeFile(root_ / key, &why, kMaxImageFileBytes)) {
            const size_t held = pixelBytes();
            // Stops at 0 when more than the budget is held already, where the unsigned subtraction
            // would wrap to a huge number.
            const size_t budget = held < kDecodedImageBudget ? kDecodedImageBudget - held : 0;
            const std::span<const uint8_t> data{reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()};
            // The chunk spares the look at every pixel an upload needs (the largest opaque box
            // most), which on a start costs as much as decoding.
            // The run form's header says all a sprite needs before it is drawn: it is decoded
            // when first drawn, so a picture not on the first frame costs that frame nothing.
            if (isRunForm(data)) {
                const auto facts = readRunFacts(data);
                // A bad or too large header falls through to decodePicture, which fails on it and
                // supplies the reason for the warning.
                if (facts && size_t(facts->width) * size_t(facts->height) * 4 <= budget) {
                    auto texture = std::make_shared<Texture>(key, *facts, root_ / key);
                    textures_.emplace(std::move(key), Entry{texture, ++asks_});
                    return texture;
                }
            }
            decoded = decodePicture(data, &why, budget);
        }
    } catch (const std::bad_alloc&) {
        // One asset too many for the memory there is: its placeholder, not an abort.
        decoded = {};
        why = "out of memory";
    }
    const bool placeholder = !decoded.image;
    if (placeholder) {
        warn("image \"" + key + "\": " + why + "; showing a placeholder");
        decoded = {placeholderImage(), std::nullopt, false};
    }
    auto texture = std::make_shared<Texture>(key, std::move(*decoded.image), placeholder, root_ / key,
                                             decoded.shape, decoded.opaqueKnown);
    textures_.emplace(std::move(key), Entry{texture, ++asks_});
    return texture;
}

// Lets go of the gpu handles only. The entries, their shapes and any pixels stay, and so do the
// Texture pointers that callers hold.
void TextureCache::reloadAll() {
    for (auto& [name, entry] : textures_)
        if (entry.texture->gpu) {
            // Has to come before the reset, which gives up the handle it is called on.
            entry.texture->gpu->abandon();
            entry.texture->gpu.reset();
        }
}

namespace {
// Only the cache holds it. A failed name always stays, so its warning is written only once.
bool spare(const std::shared_ptr<Texture>& texture) { return texture.use_count() == 1 && !texture->placeholder(); }
}  // namespace

// Drops every spare texture whatever its size, where trimUnused keeps the recent ones; a dropped
// name is loaded from its file when asked for again.
void TextureCache::purgeUnused() {
    std::erase_if(textures_, [](const auto& entry) { return spare(entry.second.texture); });
}

void TextureCache::trimUnused() {
    // The pointers lead to keys inside textures_, so nothing may be erased while this list is in
    // use.
    std::vector<std::pair<uint64_t, const std::string*>> spares;
    for (const auto& [name, entry] : textures_)
        if (spare(entry.texture)) spares.emplace_back(entry.lastAsked, &name);
    std::sort(spares.begin(), spares.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Newest first; from the first one that does not fit, all older ones go too.
    size_t kept = 0;
    // Once set it stays set. With a budget of 100 and spares of 60, 50 and 10 bytes, newest first,
    // the 60 stays and both others go, though the 10 would fit.
    bool full = false;
    // Copies of the names, since erasing an entry destroys the key that `spares` points to.
    std::vector<std::string> drop;
    for (const auto& [asked, name] : spares) {
        const size_t bytes = textures_.at(*name).texture->pixelBytes();
        full = full || kept + bytes > spareBudget_;
        if (full) drop.push_back(*name);
        else kept += bytes;
    }
    for (const std::string& name : drop) textures_.erase(name);
}

// Added up anew on each call, because textures gain and lose pixels through image() and
// dropPixels() without telling the cache.
size_t TextureCache::pixelBytes() const {
    size_t bytes = 0;
    for (const auto& [name, entry] : textures_) bytes += entry.texture->pixelBytes();
    return bytes;
}

}  // namespace core
