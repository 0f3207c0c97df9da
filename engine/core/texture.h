#pragma once
// Images and the texture cache. Decoding is plain data in, plain data out; the cache turns
// file names under the asset folder into shared textures, and a file that is missing or will
// not decode becomes a visible placeholder with one warning.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace core {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // straight alpha, rows top to bottom
    // 3: RGB, every alpha 255 (an opaque picture in the run form: a quarter fewer bytes to
    // decode and upload); else RGBA.
    int channels = 4;
};

// Largest image accepted, checked from the header before decoding, so a small hostile file
// cannot ask for gigabytes: 4096 pixels a side and 4 Mi pixels (16 MiB decoded). The game's
// largest images are 1024 x 768.
inline constexpr int kMaxImageSide = 4096;
inline constexpr size_t kMaxImagePixels = size_t(4) << 20;
// Decoded pixels the texture cache holds at most, all images together; an image past it shows
// the placeholder. A screen of the game takes about 4.5 MiB.
inline constexpr size_t kDecodedImageBudget = size_t(128) << 20;

// `budget`: decoded bytes this image may take at most; more gives nullopt before decoding.
std::optional<Image> decodePng(std::span<const uint8_t> bytes, std::string* error = nullptr,
                               size_t budget = SIZE_MAX);
bool writePng(const std::filesystem::path& path, const Image& image);

// Texels [x0, x1) × [y0, y1) of an image, rows from the top.
struct TexelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const TexelBox&) const = default;
};

// What an image's pixels say about where it can change a picture.
struct ImageShape {
    bool opaque = false;  // every alpha is 255
    TexelBox content;     // the texels with any alpha; outside it the image is clear (empty: all clear)
    TexelBox solidRows;   // the longest run of rows opaque from edge to edge (empty: none)
    TexelBox opaqueBox;   // the box of largest area whose every texel is opaque (empty: none)
    bool operator==(const ImageShape&) const = default;
};
ImageShape shapeOf(const Image& image);

// The pack's PNGs carry their shape in a private chunk ahead of the pixels, so an upload knows
// it without a look at every pixel (the largest opaque box above all).
inline constexpr char kShapeChunk[] = "spSH";
// The chunk's data: the opaque flag, then content x0 y0 x1 y1, the solid rows' y0 y1 (they
// span the width) and the opaque box's x0 y0 x1 y1, as big-endian 32-bit numbers.
inline constexpr size_t kShapeChunkBytes = 1 + 10 * 4;
std::array<uint8_t, kShapeChunkBytes> shapeChunkData(const ImageShape& shape);
struct PngFacts {
    int width = 0, height = 0;
    ImageShape shape;
};
// A PNG's size and shape, read from its chunks before the pixels; nullopt when the file has no
// sound shape chunk there (or is no PNG, or too large: the same limits as decodePng).
std::optional<PngFacts> readPngFacts(std::span<const uint8_t> bytes);

// The game's own run form of a picture, which the browser's first package carries for the
// first frame's pictures: a start decodes it with a few stores a run instead of inflating.
// "spRL", width and height (big-endian 32-bit), the channels (3: RGB, every alpha 255, decoded
// as RGB; 4: RGBA), the shape as the chunk holds it, then each row: 1, the row above again; or 0 and runs
// up to the width, each a LEB128 number v of n = v / 2 + 1 texels: for v odd the n texels
// follow, for v even one texel follows, n times.
inline constexpr char kRunsMagic[] = "spRL";
bool isRunForm(std::span<const uint8_t> bytes);
// A run-form file's size and shape, from its header alone; nullopt when unsound.
std::optional<PngFacts> readRunFacts(std::span<const uint8_t> bytes);
// The same limits as decodePng; `shape`, when given, gets the file's, whose opaque flag the
// decode holds to the pixels (a file that disagrees does not decode).
std::optional<Image> decodeRuns(std::span<const uint8_t> bytes, std::string* error = nullptr,
                                size_t budget = SIZE_MAX, ImageShape* shape = nullptr);

// What a renderer keeps for an uploaded texture. Abandon forgets the GPU object without
// freeing it: after a lost context the old names mean nothing.
class GpuTexture {
public:
    virtual ~GpuTexture() = default;
    virtual void abandon() = 0;
};

class Texture {
public:
    // `source`: the file the pixels came from, so they can be dropped and read again; empty
    // for pixels made in memory (the placeholder), which are always kept. `shape`: what the
    // file's chunk says of these pixels, if it came with one; else found from them when asked.
    // `opaqueKnown`: the shape's opaque flag was held to these pixels as they were decoded, so
    // they need no look of their own.
    Texture(std::string name, Image image, bool placeholder, std::filesystem::path source = {},
            std::optional<ImageShape> shape = std::nullopt, bool opaqueKnown = false);
    // A picture known by its file's facts alone: no pixels here until image() reads them from
    // `source`, when it is first drawn.
    Texture(std::string name, const PngFacts& facts, std::filesystem::path source);
    const std::string& name() const { return name_; }
    // The size first decoded; it stays the sprite's size whatever a later read gives.
    int width() const { return width_; }
    int height() const { return height_; }
    // The pixels. After dropPixels they are read from the source file again on this call (a
    // file gone bad by then gives the placeholder's pixels and one warning).
    const Image& image() const;
    bool placeholder() const { return placeholder_; }
    // No pixel lets anything show through (every alpha is 255): drawn with no blending.
    // Known from the first decode, and again from every later one.
    bool opaque() const { return opaque_; }
    // Content box and solid rows: from the pixels on first ask, unless known before.
    const ImageShape& shape() const;
    // Bytes of the decoded pixels at the first size, held now or not.
    size_t pixelBytes() const { return size_t(width_) * size_t(height_) * 4; }
    bool holdsPixels() const { return !image_.rgba.empty(); }
    // For a renderer that keeps its own copy after the upload: frees the decoded pixels if the
    // source file can give them back. Returns whether it did.
    bool dropPixels() const;

    // The renderer's upload; created on first draw, reset by TextureCache::reloadAll.
    mutable std::unique_ptr<GpuTexture> gpu;

private:
    std::string name_;
    mutable Image image_;
    mutable bool placeholder_;
    mutable bool opaque_;
    mutable std::optional<ImageShape> shape_;
    int width_, height_;
    mutable std::filesystem::path source_;
};

class TextureCache {
public:
    explicit TextureCache(std::filesystem::path root);
    ~TextureCache();

    // Never null. A name must be a plain file name inside the asset folder; anything else,
    // a missing file or a bad PNG gives the placeholder and one warning per name.
    std::shared_ptr<Texture> get(std::string_view name);

    // The graphics context was recreated: every texture uploads again on its next draw.
    void reloadAll();
    // Drops the textures that no sprite holds any more.
    void purgeUnused();
    // After a scene change: of the textures no sprite holds any more, keeps the most recently
    // asked-for ones up to the spare budget and drops the rest. A screen entered again soon
    // (a level after the level select screen) then finds its images decoded and uploaded.
    void trimUnused();
    // Bytes of pixels trimUnused may keep for textures nobody holds; 0 keeps none.
    void setSpareBudget(size_t bytes) { spareBudget_ = bytes; }
    size_t spareBudget() const { return spareBudget_; }
    size_t size() const { return textures_.size(); }
    const std::filesystem::path& root() const { return root_; }
    // Bytes of decoded pixels of the cached textures, whether held in memory now or dropped
    // after upload (then the renderer holds them).
    size_t pixelBytes() const;

private:
    struct Entry {
        std::shared_ptr<Texture> texture;
        uint64_t lastAsked = 0;
    };

    std::filesystem::path root_;
    std::unordered_map<std::string, Entry> textures_;
    uint64_t asks_ = 0;
    size_t spareBudget_ = 0;
};

// Says once, before any asset's own warning, that the asset folder is missing, not a folder,
// or empty; the warnings of each file then follow from that. True when it looks usable.
bool checkAssetFolder(const std::filesystem::path& root);

// A plain file name: no folders, no "..", not empty.
bool isPlainFileName(std::string_view name);
Image placeholderImage();
// Every alpha of the image is 255 (an empty image counts as not opaque).
bool isOpaque(const Image& image);

}  // namespace core
