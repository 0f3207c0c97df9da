#pragma once
// The call a host makes into the game, free of any host's calling convention; every host goes
// through it (hosts/common/game_start.h for the first).

namespace game {

// The host created (or re-created) its drawing surface of `width` × `height` pixels. The first
// call starts the game; later ones only restore graphics resources.
void onSurfaceCreated(int width, int height);

// The notification posted when the surface comes back.
inline constexpr const char* kForegroundNotification = "event_come_to_foreground";

// The host wrote more asset files in after the game started (the browser's parents' words in
// a language): the running screen takes up what it could not show before.
void onAssetsAdded();

}  // namespace game
