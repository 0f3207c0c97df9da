#pragma once
// Keys and gamepad buttons, by one set of names every host and the script driver share: the
// keyboard's by SDL's key names (Left, Return, Space, Escape, Tab, …), a gamepad's by its
// button names (A, B, X, Y, DPadLeft, Start, …). What each one does in the game is said here
// once; a host only turns its own events into these names.

#include <optional>
#include <string_view>

#include "engine/core/engine.h"

namespace host {

// A key or button the game listens to: one for play without dragging, or the Back key.
struct GameKey {
    bool back = false;  // Escape, Backspace, the gamepad's B: the Back key's own path
    core::Key key = core::Key::Select;
    friend bool operator==(const GameKey&, const GameKey&) = default;
};

// None for a key or button the game does not use (and for unknown names).
std::optional<GameKey> keyNamed(std::string_view sdlKeyName);
std::optional<GameKey> buttonNamed(std::string_view buttonName);

// A press or a release, handed to the engine: the Back key goes down and comes up through
// backKey() and backKeyReleased(), the others act on the press.
void sendKey(core::Engine& engine, GameKey key, bool pressed);

}  // namespace host
