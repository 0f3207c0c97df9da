// The bridge in-process: the engine it makes draws through the real GLES2 renderer, which
// skips every frame while no context is current and draws once one is.

#include <gtest/gtest.h>

#include "app/play_rules.h"
#include "content/voice_lines.h"
#include "hosts/android/host_bridge.h"
#include "engine/render/egl_offscreen.h"
#include "tests/support/game_harness.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <tuple>
#include <vector>

namespace {

bridge::BridgeConfig config() { return {testing_support::assetRoot(), std::nullopt}; }

TEST(HostBridge, TheDevicesLanguagesPickTheFirstTheGameSpeaks) {
    const struct {
        const char* tags;
        const char* code;
    } cases[] = {{"de-DE,en-US", "de"}, {"ja-JP,pt-BR", "pt"}, {"ja-JP", "en"}, {"", "en"}, {"pl", "pl"}};
    for (const auto& c : cases) {
        bridge::HostBridge::setLanguage(c.tags);
        EXPECT_EQ(content::kLanguages[size_t(game::deviceLanguage())].code, c.code) << c.tags;
    }
    bridge::HostBridge::setLanguage("");
}

TEST(HostBridge, WithNoCurrentContextTheGameRunsAndDrawsNothing) {
    core::RecordingHost host;
    bridge::HostBridge bridge(host);
    ASSERT_TRUE(bridge.configure(config()));
    bridge.surfaceCreated(1920, 1080);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(bridge.step(1.0 / 60));
    EXPECT_EQ(host.requests, std::vector<std::string>{SHAPE_AD_UNIT_ID});
    EXPECT_EQ(bridge.renderer().framesSkipped(), 30u);
    EXPECT_EQ(bridge.renderer().framesDrawn(), 0u);
}

TEST(HostBridge, DrawsIntoTheCurrentContextAndAgainAfterTheContextIsRecreated) {
    std::string error;
    auto context = render::EglOffscreen::create(192, 108, &error);
    ASSERT_TRUE(context) << error;
    core::RecordingHost host;
    bridge::HostBridge bridge(host);
    ASSERT_TRUE(bridge.configure(config()));
    bridge.surfaceCreated(192, 108);
    for (int i = 0; i < 5; ++i) bridge.step(1.0 / 60);
    // A frame that looks like the one before draws nothing.
    EXPECT_EQ(bridge.renderer().framesDrawn() + bridge.renderer().framesUnchanged(), 5u);
    EXPECT_GT(bridge.renderer().framesDrawn(), 0u);
    EXPECT_GT(bridge.renderer().lastFrame().quads, 0u);
    const size_t builds = bridge.renderer().programBuilds();
    const size_t drawn = bridge.renderer().framesDrawn();

    // The device lost the context in the background; the host re-creates its surface.
    bridge.paused();
    ASSERT_TRUE(context->recreateContext());
    bridge.surfaceCreated(192, 108);
    bridge.resumed();
    bridge.step(1.0 / 60);
    EXPECT_TRUE(bridge.frameDrawn()) << "a re-created surface is drawn at once";
    EXPECT_EQ(bridge.renderer().framesDrawn(), drawn + 1);
    EXPECT_GT(bridge.renderer().programBuilds(), builds) << "the shaders were made again in the new context";
    EXPECT_EQ(bridge.renderer().framesSkipped(), 0u);
}

// The device turned: the host makes its surface again at the new size and the touches follow
// the picture there. Play's pixel is worked out by hand; level select announces itself.
TEST(HostBridge, TouchesFollowASurfaceOfAnotherSize) {
    core::RecordingHost host;
    bridge::HostBridge bridge(host);
    ASSERT_TRUE(bridge.configure(config()));
    bridge.surfaceCreated(1920, 1080);
    for (int i = 0; i < 90; ++i) bridge.step(1.0 / 60);  // Play has popped in
    bridge.surfaceCreated(1080, 1920);
    const core::TouchInput play[] = {{7, {730.0f * 1080 / 1024, (768.0f - 195) * 1920 / 768}}};
    bridge.touches(core::TouchPhase::Began, play);
    bridge.touches(core::TouchPhase::Ended, play);
    for (int i = 0; i < 42; ++i) bridge.step(1.0 / 60);
    EXPECT_EQ(host.requests, (std::vector<std::string>{SHAPE_AD_UNIT_ID, "Admob_Intertitial"}));
}

// On a screen where nothing moves the bridge draws nothing: a host that presents on demand
// has nothing to present, and one that presents every frame still finds the picture there.
TEST(HostBridge, AStillScreenDrawsNoFrameAndTheSurfaceKeepsShowingIt) {
    std::string error;
    auto context = render::EglOffscreen::create(256, 192, &error);
    ASSERT_TRUE(context) << error;
    core::RecordingHost host;
    bridge::HostBridge bridge(host);
    ASSERT_TRUE(bridge.configure(config()));
    bridge.surfaceCreated(256, 192);
    for (int i = 0; i < 150; ++i) bridge.step(1.0 / 60);
    // Play, then the level select, where nothing moves.
    const core::TouchInput finger{0, {730.0f * 256 / 1024, (768 - 195.0f) * 192 / 768}};
    bridge.touches(core::TouchPhase::Began, {&finger, 1});
    bridge.touches(core::TouchPhase::Ended, {&finger, 1});
    for (int i = 0; i < 120; ++i) bridge.step(1.0 / 60);
    const core::Image still = context->readPixels();
    for (bool onDemand : {false, true}) {
        SCOPED_TRACE(onDemand ? "presenting on demand" : "presenting every frame");
        bridge.setPresentOnDemand(onDemand);
        const size_t drawn = bridge.renderer().framesDrawn();
        for (int i = 0; i < 30; ++i) {
            ASSERT_TRUE(bridge.step(1.0 / 60));
            EXPECT_FALSE(bridge.frameDrawn());
        }
        EXPECT_EQ(bridge.renderer().framesDrawn(), drawn);
        EXPECT_TRUE(context->readPixels().rgba == still.rgba);
    }
    bridge.resumed();  // back from the background: drawn again at once
    bridge.step(1.0 / 60);
    EXPECT_TRUE(bridge.frameDrawn());
}

}  // namespace

namespace {

// Android's key codes reach the game through the same key table as every host: with keys on,
// the d-pad moves the highlight and Enter picks; Escape is Back; unknown codes do nothing.
TEST(HostBridge, KeyCodesPlayThroughTheSharedKeyTable) {
    for (const auto& [code, name, button] : std::vector<std::tuple<int, std::string, bool>>{
             {22, "Right", false}, {66, "Return", false}, {111, "Escape", false}, {96, "A", true}, {21, "Left", false}}) {
        EXPECT_EQ(bridge::androidKey(code).name, name) << code;
        EXPECT_EQ(bridge::androidKey(code).button, button) << code;
    }
    EXPECT_TRUE(bridge::androidKey(29).name.empty()) << "a letter";

    const auto dir = std::filesystem::temp_directory_path() / ("shape-bridge-keys-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "settings", std::ios::binary) << core::serializeSettings({{"parents.switch_play", 1}});
    core::RecordingHost host;
    {
        bridge::HostBridge bridge(host);
        ASSERT_TRUE(bridge.configure({testing_support::assetRoot(), dir / "settings"}));
        bridge.surfaceCreated(1024, 768);
        for (int i = 0; i < 60; ++i) bridge.step(1.0 / 60);
        bridge.key(66, true);  // Enter on Play
        bridge.key(66, false);
        for (int i = 0; i < 42; ++i) bridge.step(1.0 / 60);
        EXPECT_EQ(host.requests, (std::vector<std::string>{SHAPE_AD_UNIT_ID, "Admob_Intertitial"}));
        bridge.key(111, true);  // Escape: back to the main screen
        bridge.key(111, false);
        bridge.step(1.0 / 60);
        EXPECT_EQ(host.requests.size(), 3u);
        EXPECT_FALSE(bridge.resting());
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
