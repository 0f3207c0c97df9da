#pragma once
// The two calls a host makes into the game, free of any host's calling convention; the JNI
// bridge and the desktop host both go through these.

namespace game {

// The host loaded the library. `vm` is the host runtime's handle, kept for calls back into it.
void onLibraryLoaded(void* vm);
void* hostRuntime();

// The host created (or re-created) its drawing surface of `width` × `height` pixels. The first
// call starts the game; later ones only restore graphics resources.
void onSurfaceCreated(int width, int height);

// The notification posted when the surface comes back.
inline constexpr const char* kForegroundNotification = "event_come_to_foreground";

}  // namespace game
