// An image's shape (content box, solid rows, largest opaque box, opaque) from its pixels, the same facts carried in
// a PNG's own chunk for a host that decodes pictures itself, and the cache's textures made
// from those facts alone.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "shape_chunk.h"
#include "engine/core/texture.h"

namespace {

using namespace core_test;
using core::ImageShape;
using core::TexelBox;

// A w × h image, clear, with `alpha` set texel by texel where given (rows top to bottom).
core::Image picture(int w, int h, const std::vector<std::string>& rows = {}) {
    core::Image image{w, h, std::vector<uint8_t>(size_t(w * h * 4), 0)};
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &image.rgba[size_t((y * w + x) * 4)];
            p[0] = 200, p[1] = 100, p[2] = 50;
            p[3] = rows[size_t(y)][size_t(x)] == '#' ? 255 : rows[size_t(y)][size_t(x)] == '+' ? 90 : 0;
        }
    return image;
}

TEST(ImageShape, ContentBoxSolidRowsAndOpaqueComeFromTheAlphas) {
    struct Case {
        const char* name;
        core::Image image;
        ImageShape expected;
    };
    const Case cases[] = {
        {"all clear", picture(4, 3), {false, {}, {}, {}}},
        {"opaque", picture(3, 2, {"###", "###"}), {true, {0, 0, 3, 2}, {0, 0, 3, 2}, {0, 0, 3, 2}}},
        {"clear margins, faint texels count", picture(5, 4, {".....", "..+..", ".##..", "....."}), {false, {1, 1, 3, 3}, {}, {1, 2, 3, 3}}},
        {"the longest run of solid rows wins", picture(3, 6, {"###", "#+#", "###", "###", "...", "###"}),
         {false, {0, 0, 3, 6}, {0, 2, 3, 4}, {0, 2, 3, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::shapeOf(c.image), c.expected);
    }
}

// The file core::writePng makes for `image`, with `data` as its shape chunk.
std::string pngWithChunk(const ScratchDir& dir, const core::Image& image, const std::vector<uint8_t>& data,
                         bool atEnd = false, bool badCrc = false) {
    EXPECT_TRUE(core::writePng(dir / "plain.png", image));
    return withShapeChunk(readFile(dir / "plain.png"), data, atEnd, badCrc);
}

std::optional<core::PngFacts> factsOf(const std::string& png) {
    return core::readPngFacts({reinterpret_cast<const uint8_t*>(png.data()), png.size()});
}

TEST(PngFacts, TheShapeChunkAheadOfThePixelsGivesSizeAndShapeAndAnythingUnsoundGivesNone) {
    ScratchDir dir;
    const core::Image image = picture(5, 4, {".....", "..+..", ".##..", "....."});
    const ImageShape shape = core::shapeOf(image);
    const auto facts = factsOf(pngWithChunk(dir, image, shapeChunk(shape)));
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->width, 5);
    EXPECT_EQ(facts->height, 4);
    EXPECT_EQ(facts->shape, shape);

    std::vector<uint8_t> shortData = shapeChunk(shape);
    shortData.pop_back();
    struct Case {
        const char* name;
        std::string png;
    };
    const Case unsound[] = {
        {"no chunk", readFile(dir / "plain.png")},
        {"after the pixels", pngWithChunk(dir, image, shapeChunk(shape), true)},
        {"a bad CRC", pngWithChunk(dir, image, shapeChunk(shape), false, true)},
        {"too short", pngWithChunk(dir, image, shortData)},
        {"a box outside the image", pngWithChunk(dir, image, shapeChunk({false, {1, 1, 6, 3}, {}, {}}))},
        {"solid rows past the bottom", pngWithChunk(dir, image, shapeChunk({false, {0, 0, 5, 4}, {0, 2, 5, 5}, {}}))},
        {"an opaque box outside the image", pngWithChunk(dir, image, shapeChunk({false, {0, 0, 5, 4}, {}, {0, 0, 6, 1}}))},
        {"opaque but with a clear margin", pngWithChunk(dir, image, shapeChunk({true, {1, 1, 3, 3}, {}, {}}))},
        {"not a PNG", "not a picture at all, only words"},
        {"cut short", pngWithChunk(dir, image, shapeChunk(shape)).substr(0, 40)},
    };
    for (const Case& c : unsound) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(factsOf(c.png));
    }
}

class ChunkShapeTest : public EngineTest {};

// The game's own decode takes the shape from the chunk too: looking at every pixel for the largest
// opaque box costs a start as much as the decode. The chunks below differ from what the pixels
// say, so only a shape read from the chunk passes; one that gets the opaque flag wrong is not
// believed.
TEST_F(ChunkShapeTest, APictureDecodedHereTakesItsShapeFromItsChunkUnlessTheChunkIsPlainlyWrong) {
    const core::Image image = picture(5, 4, {".....", "..+..", ".##..", "....."});
    const ImageShape fromPixels = core::shapeOf(image);
    const ImageShape wider{false, {0, 0, 5, 4}, {}, {1, 2, 3, 3}};
    core::Image solid = picture(2, 2, {"##", "##"});
    struct Case {
        const char* name;
        core::Image pixels;
        ImageShape chunk;
        ImageShape expected;
    };
    const Case cases[] = {
        {"chunk.png", image, wider, wider},
        {"wrong-opaque.png", image, ImageShape{true, {0, 0, 5, 4}, {0, 0, 5, 4}, {0, 0, 5, 4}}, fromPixels},
        {"solid.png", solid, ImageShape{true, {0, 0, 2, 2}, {0, 0, 2, 2}, {0, 0, 2, 2}}, core::shapeOf(solid)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        assets.write(c.name, pngWithChunk(assets, c.pixels, shapeChunk(c.chunk)));
        const auto texture = engine->textures().get(c.name);
        EXPECT_TRUE(texture->holdsPixels());
        EXPECT_EQ(texture->shape(), c.expected);
    }
}

}  // namespace
