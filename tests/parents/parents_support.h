#pragma once
// The parents' corner through the harness: options written to a settings file before the
// game starts (so launch reads them, as after a restart), and the way through the gate.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/play_rules.h"
#include "engine/core/settings_store.h"
#include "menus/parents_gate.h"
#include "menus/parents_screen.h"
#include "tests/levels/level_play.h"

namespace parents_support {

using testing_support::GameHarness;
using testing_support::HarnessOptions;

// A settings file of the test's own, removed with the object.
class TempSettings {
public:
    TempSettings() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = std::filesystem::temp_directory_path() / ("shape-parents-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    ~TempSettings() { std::filesystem::remove_all(dir_); }
    std::filesystem::path file() const { return dir_ / "settings"; }
    // Writes `values` as the stored file.
    // Written whole, as a save that changed every key would: a store that changed nothing
    // writes nothing.
    void write(const core::SettingsMap& values) const {
        std::ofstream(file(), std::ios::binary | std::ios::trunc) << core::serializeSettings(values);
    }
    core::SettingsMap onDisk() const { return core::SettingsStore(file()).values(); }

private:
    std::filesystem::path dir_;
};

inline HarnessOptions withFile(const TempSettings& s, int width = 1024, int height = 768) {
    HarnessOptions o;
    o.settingsFile = s.file();
    o.width = width;
    o.height = height;
    return o;
}

inline constexpr core::Vec2 kParentsButton{60, 60};

inline game::ParentsGate& gate(GameHarness& h) {
    auto* g = dynamic_cast<game::ParentsGate*>(&h.screen());
    EXPECT_NE(g, nullptr) << "running screen is " << h.screenName();
    return *g;
}
inline game::ParentsScreen& parentsScreen(GameHarness& h) {
    auto* p = dynamic_cast<game::ParentsScreen*>(&h.screen());
    EXPECT_NE(p, nullptr) << "running screen is " << h.screenName();
    return *p;
}

// From the main screen to the gate: the padlock held until its ring has filled.
inline void openGate(GameHarness& h) {
    h.down(kParentsButton.x, kParentsButton.y);
    h.wait(game::kTuning.padlockHold);
    h.up(kParentsButton.x, kParentsButton.y);
    h.frames(1);
    ASSERT_EQ(h.screenName(), "ParentsGate");
}

inline void tapNode(GameHarness& h, const core::Node& n) { h.tap(n.x(), n.y()); }

// Types `number` on the gate's pad, a digit at a time.
inline void typeOnGate(GameHarness& h, int number) {
    game::ParentsGate& g = gate(h);
    const std::string digits = std::to_string(number);
    for (char d : digits) tapNode(h, *g.keys[size_t(d - '0')]);
}

// From the main screen through the gate to the parents' screen.
inline void openParents(GameHarness& h) {
    openGate(h);
    typeOnGate(h, gate(h).answer);
    h.frames(1);
    ASSERT_EQ(h.screenName(), "ParentsScreen");
}

}  // namespace parents_support
