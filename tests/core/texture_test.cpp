// Images and the texture cache: real images at their size, a placeholder with one warning for
// anything missing, broken or outside the asset folder.

#include "engine/core/texture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/core/log.h"

namespace {

using namespace core_test;

// Texels go in row by row as four bytes each in the order red, green, blue, alpha, so texel i
// starts at byte 4 * i: a 3 × 2 image has 24 bytes. A zero side leaves rgba empty.
core::Image solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    core::Image image{w, h, {}};
    for (int i = 0; i < w * h; ++i) image.rgba.insert(image.rgba.end(), {r, g, b, a});
    return image;
}

class TextureTest : public EngineTest {
protected:
    core::TextureCache& cache() { return engine->textures(); }
    // ASSERT_TRUE returns from this helper only, so after a failed write the calling test still
    // runs on. The colour is fixed at 10, 20, 30, opaque, and tests rely on it to tell a decoded
    // file from a placeholder.
    void writeImage(const std::string& name, int w, int h) {
        ASSERT_TRUE(core::writePng(assets / name, solid(w, h, 10, 20, 30, 255)));
    }
};

TEST_F(TextureTest, ImagesDecodeAtTheirSizeAndSpritesTakeThatSize) {
    writeImage("piece.png", 37, 21);
    runScreen();
    // The count is cumulative, so each test compares it with a value taken just before the step
    // under test.
    const int warnings = core::warningCount();
    auto sprite = core::Sprite::fromImage("piece.png");
    EXPECT_EQ(sprite->contentSize(), (core::Size{37, 21}));
    EXPECT_EQ(sprite->imageName(), "piece.png");
    ASSERT_NE(sprite->texture(), nullptr);
    EXPECT_FALSE(sprite->texture()->placeholder());
    // Red is 10 as writeImage wrote it; a placeholder would have 255 here.
    EXPECT_EQ(sprite->texture()->image().rgba[0], 10);
    EXPECT_EQ(sprite->texture()->image().rgba.size(), size_t(37 * 21 * 4));
    EXPECT_EQ(core::warningCount(), warnings);
}

TEST_F(TextureTest, PngRoundTripKeepsPixelsAndAlpha) {
    core::Image image = solid(3, 2, 0, 0, 0, 0);
    // Texel 1 takes bytes 4 to 7, so index 4 is its red and index 7 its alpha. A full red beside
    // an alpha of 128 would come back changed if either direction multiplied colour by alpha.
    image.rgba[4] = 255, image.rgba[7] = 128;  // second pixel: red, half transparent
    ASSERT_TRUE(core::writePng(assets / "rt.png", image));
    const std::string bytes = readFile(assets / "rt.png");
    const auto decoded = core::decodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 3);
    EXPECT_EQ(decoded->height, 2);
    EXPECT_EQ(decoded->rgba, image.rgba);
}

TEST_F(TextureTest, MissingOrUndecodableImagesGiveARealPlaceholderWithOneWarningPerName) {
    writeImage("good.png", 8, 8);
    const std::string good = readFile(assets / "good.png");
    assets.write("empty.png", "");
    assets.write("garbage.png", "this is not a picture");
    assets.write("truncated.png", good.substr(0, good.size() / 2));
    // Eight bytes are just the PNG signature, with nothing of the first chunk after it.
    assets.write("header-only.png", good.substr(0, 8));
    std::string badCrc = good;
    // The height starts at byte 20: 8 of signature, 4 of chunk length, 4 of chunk type and 4 of
    // width. This is its highest byte, so the flipped bit turns 8 into 1073741832 while the stored
    // checksum stays as it was.
    badCrc[20] = char(badCrc[20] ^ 0x40);  // inside IHDR: the height, now with a wrong checksum
    assets.write("bad-crc.png", badCrc);
    // A folder passes as an existing entry with a plain name, yet has no bytes to decode.
    std::filesystem::create_directory(assets / "folder.png");

    for (const char* name : {"missing.png", "empty.png", "garbage.png", "truncated.png", "header-only.png",
                             "bad-crc.png", "folder.png"}) {
        SCOPED_TRACE(name);
        const int warnings = core::warningCount();
        auto texture = cache().get(name);
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(texture->placeholder());
        EXPECT_GT(texture->width(), 0);
        EXPECT_GT(texture->height(), 0);
        EXPECT_EQ(texture->image().rgba.size(), size_t(texture->width() * texture->height() * 4));
        EXPECT_EQ(core::warningCount(), warnings + 1);
        // Asked again, and again after the cache dropped what nobody holds: no new warning.
        texture.reset();
        // Purging spares whatever is still held, so the test's own reference has to go before this
        // call.
        cache().purgeUnused();
        EXPECT_TRUE(cache().get(name)->placeholder());
        EXPECT_EQ(core::warningCount(), warnings + 1);
    }
}

TEST_F(TextureTest, AMissingImageStillMakesAVisibleSpriteOfRealSize) {
    runScreen();
    auto sprite = core::Sprite::fromImage("not-there.png");
    EXPECT_GT(sprite->contentSize().width, 0);
    EXPECT_GT(sprite->contentSize().height, 0);
    EXPECT_EQ(sprite->imageName(), "not-there.png");
    sprite->setPosition({100, 100});
    EXPECT_GT(sprite->boundingBox().width(), 0);
}

TEST_F(TextureTest, NamesThatLeaveTheAssetFolderAreRefused) {
    // Real images sit where each name would lead; none of them may be read.
    ScratchDir outside;
    ASSERT_TRUE(core::writePng(outside / "secret.png", solid(5, 5, 1, 2, 3, 255)));
    std::filesystem::create_directory(assets / "sub");
    writeImage("sub/inner.png", 5, 5);
    // This leads to the real file as long as both scratch folders share a parent, so that a
    // refusal comes from the name and not from a missing file.
    const std::string escape = "../" + outside.path().filename().string() + "/secret.png";
    // Even a subfolder of the assets is refused: a name must be a single path component. The
    // length of 8 keeps the bytes after the NUL; without it the string would end at "nul" and test
    // nothing.
    for (const std::string& name : {escape, std::string("sub/inner.png"), (outside / "secret.png").string(),
                                    std::string(".."), std::string("."), std::string(""), std::string("a\\b.png"),
                                    std::string("nul\0.png", 8)}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(core::isPlainFileName(name));
        const int warnings = core::warningCount();
        EXPECT_TRUE(cache().get(name)->placeholder());
        EXPECT_EQ(core::warningCount(), warnings + 1);
    }
    // Two dots in a row are harmless inside a longer name, so a check that merely searched for
    // ".." would fail here.
    for (const char* plain : {"bg1.png", "sh1_1_shadow.png", "..png", "a..b.png"}) EXPECT_TRUE(core::isPlainFileName(plain)) << plain;
}

TEST_F(TextureTest, TheCacheSharesOneTexturePerNameAndDropsUnusedOnes) {
    writeImage("shared.png", 4, 4);
    auto a = cache().get("shared.png");
    auto b = cache().get("shared.png");
    EXPECT_EQ(a, b);
    EXPECT_EQ(cache().size(), 1u);
    cache().purgeUnused();
    EXPECT_EQ(cache().size(), 1u);  // still held
    // Either reference alone would keep the entry, so both are released before the second purge.
    a.reset(), b.reset();
    cache().purgeUnused();
    EXPECT_EQ(cache().size(), 0u);
}

// Counts abandon calls in an integer owned by the test, because the object itself is gone from its
// texture by the time the count is read. The integer must outlive it.
class CountingGpu final : public core::GpuTexture {
public:
    explicit CountingGpu(int& abandoned) : abandoned_(abandoned) {}
    void abandon() override { ++abandoned_; }

private:
    int& abandoned_;
};

TEST_F(TextureTest, ReloadAllForgetsEveryUploadSoItHappensAgain) {
    writeImage("one.png", 4, 4);
    writeImage("two.png", 4, 4);
    int abandoned = 0;
    auto one = cache().get("one.png");
    auto two = cache().get("two.png");
    // Its gpu stays null, so reloadAll has to cope with a texture that was never uploaded, and the
    // count below is 2, not 3.
    auto never = cache().get("three.png");  // placeholder, never drawn
    one->gpu = std::make_unique<CountingGpu>(abandoned);
    two->gpu = std::make_unique<CountingGpu>(abandoned);
    cache().reloadAll();
    EXPECT_EQ(abandoned, 2);
    EXPECT_EQ(one->gpu, nullptr);
    EXPECT_EQ(two->gpu, nullptr);
    EXPECT_EQ(never->gpu, nullptr);
}

TEST_F(TextureTest, APlaceholderIsUnmistakable) {
    const core::Image p = core::placeholderImage();
    // Without this an empty image would skip the loop and pass. Green goes unchecked, since it is
    // what tells magenta from white.
    ASSERT_GT(p.width, 0);
    // Magenta and white: every pixel opaque, red and blue full.
    for (size_t i = 0; i < p.rgba.size(); i += 4) {
        ASSERT_EQ(p.rgba[i], 255);
        ASSERT_EQ(p.rgba[i + 2], 255);
        ASSERT_EQ(p.rgba[i + 3], 255);
    }
}

TEST_F(TextureTest, OversizedImagesAreRefused) {
    // A header that claims a picture wider than the limit.
    core::Image wide = solid(core::kMaxImageSide + 1, 1, 0, 0, 0, 255);
    // Writing accepts the extra column, so the file is a complete PNG and its width, one past the
    // limit, is what gets it refused.
    ASSERT_TRUE(core::writePng(assets / "wide.png", wide));
    const int warnings = core::warningCount();
    EXPECT_TRUE(cache().get("wide.png")->placeholder());
    EXPECT_EQ(core::warningCount(), warnings + 1);
}

}  // namespace

namespace {

// Whether an image lets anything show through is known when it is decoded, and again when
// its pixels are read back from the file after an upload let them go.
TEST_F(TextureTest, AnImageIsOpaqueWhenNoTexelLetsAnythingShowThrough) {
    struct Case {
        const char* name;
        core::Image image;
        bool opaque;
    };
    core::Image oneClear = solid(5, 4, 1, 2, 3, 255);
    // 5 × 4 gives 20 texels, so the last has index 19 and its alpha is byte 79 of 80. Together
    // with the first texel below, this catches a scan that misses either end.
    oneClear.rgba[4 * 19 + 3] = 0;  // the last texel
    core::Image oneFaint = solid(5, 4, 1, 2, 3, 255);
    oneFaint.rgba[3] = 254;  // the first
    // The empty image has no clear texel, yet counts as not opaque, so a plain scan for alphas
    // below 255 is not enough.
    const Case cases[] = {
        {"every alpha 255", solid(5, 4, 1, 2, 3, 255), true},
        {"one clear texel", oneClear, false},
        {"one almost opaque texel", oneFaint, false},
        {"all clear", solid(2, 2, 0, 0, 0, 0), false},
        {"no pixels at all", core::Image{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::isOpaque(c.image), c.opaque);
        EXPECT_EQ(core::Texture("t", c.image, false).opaque(), c.opaque);
    }
    EXPECT_TRUE(core::isOpaque(core::placeholderImage())) << "the placeholder covers what is below it";

    ASSERT_TRUE(core::writePng(assets / "clear.png", solid(4, 4, 0, 0, 0, 0)));
    runScreen();
    auto texture = cache().get("clear.png");
    EXPECT_FALSE(texture->opaque());
    ASSERT_TRUE(texture->dropPixels());
    ASSERT_TRUE(core::writePng(assets / "clear.png", solid(4, 4, 9, 9, 9, 255)));  // replaced meanwhile
    // Called for its effect: with the pixels dropped, asking for them reads the file again, which
    // by now holds the opaque picture.
    texture->image();
    EXPECT_TRUE(texture->opaque()) << "read again, the new pixels decide";
}

}  // namespace
