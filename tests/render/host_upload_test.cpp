// A picture the host decodes itself (the browser) goes up through the host's own upload into
// the texture the renderer made, and from the file's pixels where the host has it no more.

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/layer.h"
#include "engine/core/sprite.h"
#include "render_fixture.h"
#include "tests/core/core_fixture.h"
#include "tests/core/shape_chunk.h"

namespace {

using render_test::Rgba;

// The test shows one sprite whose picture is marked as decoded elsewhere, then replaces the GL
// context twice and looks at the pixel that comes back. The loop sets `hostHasIt`, the uploader
// callback reads it and counts its calls in `asked`. The colour tells the source: green can only
// come from the callback, red only from the file.
core::Image solid(int side, Rgba c) {
    core::Image image{side, side, {}};
    for (int i = 0; i < side * side; ++i) image.rgba.insert(image.rgba.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), 255});
    return image;
}

TEST(HostUpload, TheHostsPixelsGoIntoTheRenderersTextureAndTheFileStandsInWhenItHasNone) {
    render_test::Surface surface(64, 48);
    ASSERT_TRUE(surface.ok());
    core_test::ScratchDir assets;
    const core::Image red = solid(16, {255, 0, 0});
    ASSERT_TRUE(core::writePng(assets / "plain.png", red));
    assets.write("picture.png", core_test::withShapeChunk(core_test::readFile(assets / "plain.png"), core_test::shapeChunk(core::shapeOf(red))));

    int asked = 0;
    bool hostHasIt = true;
    surface.renderer->setImageUploader([&](const core::Texture& texture) {
        ++asked;
        EXPECT_EQ(texture.name(), "picture.png");
        if (!hostHasIt) return false;
        const core::Image green = solid(16, {0, 255, 0});
        // glTexImage2D fills whichever texture is bound, so the callback relies on the renderer
        // having bound its own before asking.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, green.rgba.data());
        return true;
    });
    core::EngineServices services;
    services.renderer = surface.renderer.get();
    core::Engine engine(core::EngineConfig{assets.path(), std::nullopt}, std::move(services));
    engine.textures().setDecodedElsewhere([](const std::string& name) { return name == "picture.png"; });
    // Frame and design sizes are equal, so the sprite's position (32, 24) and the pixel read back
    // later are the same point, the middle of the surface.
    engine.setFrameSize({64, 48});
    engine.setDesignResolution({64, 48}, core::ResolutionPolicy::ExactFit);
    auto screen = std::make_unique<core::Layer>();
    auto sprite = core::Sprite::fromImage("picture.png");
    sprite->setPosition({32, 24});
    // Taken before the sprite is moved into the layer, since `sprite` is null afterwards.
    const core::Texture& texture = *sprite->texture();
    screen->addChild(std::move(sprite), 1);
    engine.runFirstScene(core::Scene::holding(std::move(screen)));
    EXPECT_TRUE(texture.decodedElsewhere());
    EXPECT_FALSE(texture.holdsPixels());

    struct Case {
        const char* name;
        bool hostHasIt;
        Rgba expected;
    };
    for (const Case& c : {Case{"from the host", true, {0, 255, 0}}, Case{"the host has it no more", false, {255, 0, 0}}}) {
        SCOPED_TRACE(c.name);
        hostHasIt = c.hostHasIt;
        // The count runs on across the cases, so each pass compares with its own start.
        const int before = asked;
        // The old texture went with its context, so the renderer hears of the new one before the
        // textures reload, and the frame that draws comes last.
        ASSERT_TRUE(surface.context->recreateContext());
        surface.renderer->contextRecreated();
        engine.textures().reloadAll();
        surface.renderer->forgetFrame();
        engine.frame(core_test::kFrame);
        EXPECT_EQ(asked, before + 1);
        EXPECT_EQ(render_test::pixel(surface.read(), 32, 24), c.expected);
        EXPECT_FALSE(texture.holdsPixels()) << "the driver keeps the pixels either way";
    }
}

}  // namespace
