#include "keys.h"

#include <array>
#include <utility>

namespace host {
namespace {

using core::Key;
constexpr GameKey play(Key k) { return {false, k}; }
constexpr GameKey kBack{true, Key::Select};

constexpr std::array<std::pair<std::string_view, GameKey>, 10> kKeys{{
    {"Left", play(Key::Left)},
    {"Right", play(Key::Right)},
    {"Up", play(Key::Up)},
    {"Down", play(Key::Down)},
    {"Return", play(Key::Select)},
    {"Keypad Enter", play(Key::Select)},
    {"Space", play(Key::Select)},
    {"Tab", play(Key::Tab)},
    {"Escape", kBack},
    {"Backspace", kBack},
}};

// Every other button selects under one switch (a switch adapter is often just "a button"); B
// stays Back, so a grown-up can always leave.
constexpr std::array<std::pair<std::string_view, GameKey>, 15> kButtons{{
    {"A", play(Key::Select)},
    {"B", kBack},
    {"X", play(Key::OtherButton)},
    {"Y", play(Key::OtherButton)},
    {"Back", play(Key::OtherButton)},
    {"Guide", play(Key::OtherButton)},
    {"Start", play(Key::OtherButton)},
    {"LeftStick", play(Key::OtherButton)},
    {"RightStick", play(Key::OtherButton)},
    {"LeftShoulder", play(Key::OtherButton)},
    {"RightShoulder", play(Key::OtherButton)},
    {"DPadUp", play(Key::Up)},
    {"DPadDown", play(Key::Down)},
    {"DPadLeft", play(Key::Left)},
    {"DPadRight", play(Key::Right)},
}};

template <size_t N>
std::optional<GameKey> find(const std::array<std::pair<std::string_view, GameKey>, N>& table, std::string_view name) {
    for (const auto& [n, key] : table)
        if (n == name) return key;
    return std::nullopt;
}

}  // namespace

std::optional<GameKey> keyNamed(std::string_view name) { return find(kKeys, name); }
std::optional<GameKey> buttonNamed(std::string_view name) { return find(kButtons, name); }

void sendKey(core::Engine& engine, GameKey key, bool pressed) {
    if (key.back) {
        if (pressed) engine.backKey();
        else engine.backKeyReleased();
        return;
    }
    if (pressed) engine.keyPressed(key.key);
}

}  // namespace host
