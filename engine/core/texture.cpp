#include "texture.h"

#include <png.h>

#include <algorithm>
#include <new>
#include <string>
#include <cstring>

#include "log.h"
#include "read_file.h"

namespace core {

std::optional<Image> decodePng(std::span<const uint8_t> bytes, std::string* error, size_t budget) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    auto fail = [&](const char* what, bool own = true) -> std::optional<Image> {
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
    if (size_t(png.width) * png.height * 4 > budget) {
        const std::string what = "image of " + size + " would pass the budget of decoded images (" +
                                 std::to_string(kDecodedImageBudget >> 20) + " MB)";
        return fail(what.c_str());
    }
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = int(png.width);
    image.height = int(png.height);
    try {
        image.rgba.resize(PNG_IMAGE_SIZE(png));
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) return fail("damaged PNG", false);
    png_image_free(&png);
    return image;
}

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

Texture::Texture(std::string name, Image image, bool placeholder, std::filesystem::path source)
    : name_(std::move(name)),
      image_(std::move(image)),
      placeholder_(placeholder),
      opaque_(isOpaque(image_)),
      width_(image_.width),
      height_(image_.height),
      source_(placeholder ? std::filesystem::path() : std::move(source)) {}

bool Texture::dropPixels() const {
    if (source_.empty() || image_.rgba.empty()) return false;
    image_ = Image{image_.width, image_.height, {}};
    return true;
}

const Image& Texture::image() const {
    if (!image_.rgba.empty() || source_.empty()) return image_;
    std::string why;
    std::optional<Image> again;
    try {
        if (const auto bytes = readWholeFile(source_, &why, kMaxImageFileBytes))
            again = decodePng({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}, &why,
                              pixelBytes());
    } catch (const std::bad_alloc&) {
        why = "out of memory";
    }
    if (!again) {
        warn("image \"" + name_ + "\": " + why + "; showing a placeholder");
        again = placeholderImage();
        placeholder_ = true;
        source_.clear();
    }
    image_ = std::move(*again);
    opaque_ = isOpaque(image_);
    return image_;
}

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

bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool isOpaque(const Image& image) {
    if (image.rgba.empty()) return false;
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
            const bool dark = ((x / kCheck) + (y / kCheck)) % 2 == 0;
            uint8_t* p = &image.rgba[size_t((y * kSide + x) * 4)];
            p[0] = 255, p[1] = dark ? 0 : 255, p[2] = 255, p[3] = 255;
        }
    return image;
}

TextureCache::TextureCache(std::filesystem::path root) : root_(std::move(root)) {}
TextureCache::~TextureCache() = default;

std::shared_ptr<Texture> TextureCache::get(std::string_view name) {
    std::string key(name);
    if (auto it = textures_.find(key); it != textures_.end()) {
        it->second.lastAsked = ++asks_;
        return it->second.texture;
    }

    std::optional<Image> image;
    std::string why;
    try {
        if (!isPlainFileName(name)) {
            why = "not a plain file name";
        } else if (const auto bytes = readWholeFile(root_ / key, &why, kMaxImageFileBytes)) {
            const size_t held = pixelBytes();
            image = decodePng({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}, &why,
                              held < kDecodedImageBudget ? kDecodedImageBudget - held : 0);
        }
    } catch (const std::bad_alloc&) {
        // One asset too many for the memory there is: its placeholder, not an abort.
        image.reset();
        why = "out of memory";
    }
    const bool placeholder = !image;
    if (placeholder) {
        warn("image \"" + key + "\": " + why + "; showing a placeholder");
        image = placeholderImage();
    }
    auto texture = std::make_shared<Texture>(key, std::move(*image), placeholder, root_ / key);
    textures_.emplace(std::move(key), Entry{texture, ++asks_});
    return texture;
}

void TextureCache::reloadAll() {
    for (auto& [name, entry] : textures_)
        if (entry.texture->gpu) {
            entry.texture->gpu->abandon();
            entry.texture->gpu.reset();
        }
}

namespace {
// Only the cache holds it. A failed name always stays, so its warning is written only once.
bool spare(const std::shared_ptr<Texture>& texture) { return texture.use_count() == 1 && !texture->placeholder(); }
}  // namespace

void TextureCache::purgeUnused() {
    std::erase_if(textures_, [](const auto& entry) { return spare(entry.second.texture); });
}

void TextureCache::trimUnused() {
    std::vector<std::pair<uint64_t, const std::string*>> spares;
    for (const auto& [name, entry] : textures_)
        if (spare(entry.texture)) spares.emplace_back(entry.lastAsked, &name);
    std::sort(spares.begin(), spares.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Newest first; from the first one that does not fit, all older ones go too.
    size_t kept = 0;
    bool full = false;
    std::vector<std::string> drop;
    for (const auto& [asked, name] : spares) {
        const size_t bytes = textures_.at(*name).texture->pixelBytes();
        full = full || kept + bytes > spareBudget_;
        if (full) drop.push_back(*name);
        else kept += bytes;
    }
    for (const std::string& name : drop) textures_.erase(name);
}

size_t TextureCache::pixelBytes() const {
    size_t bytes = 0;
    for (const auto& [name, entry] : textures_) bytes += entry.texture->pixelBytes();
    return bytes;
}

}  // namespace core
