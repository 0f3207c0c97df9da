// The game's own run form of a picture (the browser's first package carries the first frame's
// pictures so): what it decodes to, what it refuses, and the cache's textures made from it.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/core/log.h"
#include "engine/core/texture.h"

namespace {

using namespace core_test;
using core::ImageShape;

using Texel = std::vector<uint8_t>;  // 3 or 4 bytes

// A run-form file built op by op, as the page's encoder (hosts/web/page/texels.mjs) writes them.
class RunFile {
public:
    RunFile(int w, int h, int channels, const ImageShape& shape) {
        bytes_ = core::kRunsMagic;
        for (uint32_t v : {uint32_t(w), uint32_t(h)})
            for (int i = 0; i < 4; ++i) bytes_ += char(v >> (24 - 8 * i));
        bytes_ += char(channels);
        const auto data = core::shapeChunkData(shape);
        bytes_.append(data.begin(), data.end());
    }
    RunFile& runs() { return raw({0}); }
    RunFile& same() { return raw({1}); }
    RunFile& run(uint32_t n, const Texel& t) {
        number((n - 1) * 2);
        return raw(t);
    }
    RunFile& literal(const std::vector<Texel>& ts) {
        number(uint32_t(ts.size() - 1) * 2 + 1);
        for (const Texel& t : ts) raw(t);
        return *this;
    }
    RunFile& raw(const std::vector<uint8_t>& b) {
        bytes_.append(b.begin(), b.end());
        return *this;
    }
    std::string bytes() const { return bytes_; }

private:
    void number(uint32_t v) {
        do {
            bytes_ += char((v & 0x7f) | (v > 0x7f ? 0x80 : 0));
            v >>= 7;
        } while (v);
    }
    std::string bytes_;
};

std::span<const uint8_t> span(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

const Texel kRed{200, 0, 0, 255}, kClear{1, 2, 3, 0}, kFaint{9, 8, 7, 40}, kBlue{0, 0, 210, 255};
const ImageShape kSoft{false, {0, 0, 3, 3}, {}, {0, 0, 2, 1}};  // what the 3 × 3 below says (not checked here)

// 3 × 3 RGBA: a run and a literal, the same row again, then one literal of the whole row.
RunFile softPicture() {
    RunFile f(3, 3, 4, kSoft);
    f.runs().run(2, kRed).literal({kFaint});
    f.same();
    f.runs().literal({kClear, kFaint, kBlue});
    return f;
}

std::vector<uint8_t> rows(const std::vector<Texel>& texels) {
    std::vector<uint8_t> out;
    for (const Texel& t : texels) out.insert(out.end(), t.begin(), t.end());
    return out;
}

TEST(RunForm, RunsLiteralsAndRepeatedRowsDecodeToTheirTexels) {
    ImageShape shape;
    std::string why;
    const auto soft = core::decodeRuns(span(softPicture().bytes()), &why, SIZE_MAX, &shape);
    ASSERT_TRUE(soft) << why;
    EXPECT_EQ(soft->width, 3);
    EXPECT_EQ(soft->height, 3);
    EXPECT_EQ(soft->rgba, rows({kRed, kRed, kFaint, kRed, kRed, kFaint, kClear, kFaint, kBlue}));
    EXPECT_EQ(shape, kSoft);

    // RGB: decoded as RGB, three bytes a texel; a run past 64 texels takes a two-byte count.
    const ImageShape whole{true, {0, 0, 300, 2}, {0, 0, 300, 2}, {0, 0, 300, 2}};
    RunFile wide(300, 2, 3, whole);
    wide.runs().run(299, {10, 20, 30}).literal({{40, 50, 60}});
    wide.runs().run(300, {70, 80, 90});
    const auto opaque = core::decodeRuns(span(wide.bytes()), &why, SIZE_MAX, &shape);
    ASSERT_TRUE(opaque) << why;
    std::vector<Texel> expected(299, Texel{10, 20, 30});
    expected.push_back({40, 50, 60});
    expected.insert(expected.end(), 300, Texel{70, 80, 90});
    EXPECT_EQ(opaque->channels, 3);
    EXPECT_EQ(opaque->rgba, rows(expected));
    EXPECT_EQ(shape, whole);
    EXPECT_EQ(core::shapeOf(*opaque), whole) << "RGB is opaque throughout";
    EXPECT_TRUE(core::isOpaque(*opaque));
    EXPECT_EQ(soft->channels, 4);
}

TEST(RunForm, AnythingUnsoundDecodesToNothingWithAReason) {
    const std::string good = softPicture().bytes();
    const ImageShape solid{true, {0, 0, 2, 1}, {0, 0, 2, 1}, {0, 0, 2, 1}};
    struct Case {
        const char* name;
        std::string bytes;
        size_t budget = SIZE_MAX;
    };
    const Case cases[] = {
        {"a PNG", "\x89PNG\r\n\x1a\n and the rest"},
        {"cut short in the header", good.substr(0, 20)},
        {"no texels", RunFile(0, 3, 4, {}).bytes()},
        {"wider than any image", RunFile(5000, 1, 4, {}).runs().run(5000, kRed).bytes()},
        {"two channels", RunFile(1, 1, 2, {}).runs().run(1, {1, 2}).bytes()},
        {"past the budget", good, 3 * 3 * 4 - 1},
        {"a box outside the image", RunFile(2, 1, 4, {false, {0, 0, 3, 1}, {}, {}}).runs().run(2, kClear).bytes()},
        {"RGB that says it is not opaque", RunFile(2, 1, 3, {false, {0, 0, 2, 1}, {}, {}}).runs().run(2, {1, 2, 3}).bytes()},
        {"the row above, for the first row", RunFile(2, 1, 4, solid).same().bytes()},
        {"a row of an unknown kind", RunFile(2, 1, 4, solid).raw({7}).run(2, kRed).bytes()},
        {"a run past the row's end", RunFile(2, 1, 4, solid).runs().run(3, kRed).bytes()},
        {"a literal cut short", good.substr(0, good.size() - 2)},
        {"a row missing", RunFile(2, 2, 4, {true, {0, 0, 2, 2}, {0, 0, 2, 2}, {0, 0, 2, 2}}).runs().run(2, kRed).bytes()},
        {"a count that never ends", RunFile(2, 1, 4, solid).runs().raw({0x80, 0x80, 0x80, 0x80, 1}).bytes()},
        {"bytes past the last row", good + "x"},
        {"opaque in its shape, not in its texels", RunFile(2, 1, 4, solid).runs().literal({kRed, kFaint}).bytes()},
        {"clear in its shape, opaque in its texels", RunFile(2, 1, 4, {false, {0, 0, 2, 1}, {}, {}}).runs().run(2, kRed).bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_FALSE(core::decodeRuns(span(c.bytes), &why, c.budget));
        EXPECT_FALSE(why.empty());
    }
}

class RunFormCacheTest : public EngineTest {};

// The cache takes the run form under the picture's own name: its header gives the size and
// shape, and the texels are decoded when first asked for (the renderer's first upload), so a
// picture the first frame does not show costs that frame nothing. They are read again after the
// renderer let them go; a damaged file shows the placeholder from then on, with one warning,
// at the size its header gave.
TEST_F(RunFormCacheTest, APictureInTheRunFormIsItsHeaderUntilItsTexelsAreAskedFor) {
    assets.write("soft.png", softPicture().bytes());
    const auto texture = engine->textures().get("soft.png");
    EXPECT_FALSE(texture->placeholder());
    EXPECT_FALSE(texture->holdsPixels());
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->height(), 3);
    EXPECT_EQ(texture->pixelBytes(), size_t(3 * 3 * 4)) << "the budget counts it all the same";
    EXPECT_FALSE(texture->opaque());
    EXPECT_EQ(texture->shape(), kSoft);
    const std::vector<uint8_t> pixels = texture->image().rgba;
    EXPECT_EQ(pixels, rows({kRed, kRed, kFaint, kRed, kRed, kFaint, kClear, kFaint, kBlue}));
    ASSERT_TRUE(texture->dropPixels());
    EXPECT_EQ(texture->image().rgba, pixels);
    EXPECT_EQ(texture->shape(), kSoft);

    const ImageShape whole{true, {0, 0, 2, 1}, {0, 0, 2, 1}, {0, 0, 2, 1}};
    assets.write("solid.png", RunFile(2, 1, 3, whole).runs().run(2, {5, 6, 7}).bytes());
    const auto solid = engine->textures().get("solid.png");
    EXPECT_TRUE(solid->opaque());
    EXPECT_EQ(solid->image().rgba, rows({{5, 6, 7}, {5, 6, 7}}));
    EXPECT_TRUE(solid->opaque());

    const std::string good = softPicture().bytes();
    assets.write("cut.png", good.substr(0, good.size() - 5));
    const int before = core::warningCount();
    const auto cut = engine->textures().get("cut.png");
    EXPECT_FALSE(cut->placeholder()) << "nothing is known wrong before the texels are read";
    EXPECT_EQ(cut->image().width, 64) << "the placeholder's pixels";
    EXPECT_TRUE(cut->placeholder());
    EXPECT_EQ(cut->width(), 3) << "the sprite keeps its size";
    (void)cut->image();
    EXPECT_EQ(core::warningCount(), before + 1);

    assets.write("bad-header.png", RunFile(2, 1, 3, {}).runs().run(2, {5, 6, 7}).bytes());
    EXPECT_TRUE(engine->textures().get("bad-header.png")->placeholder()) << "known wrong from its header";
    EXPECT_EQ(core::warningCount(), before + 2);
}

}  // namespace
