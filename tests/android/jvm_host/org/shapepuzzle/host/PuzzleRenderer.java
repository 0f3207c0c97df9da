package org.shapepuzzle.host;

/**
 * The natives of libshapepuzzle.so, declared as an Android host declares them (there the class
 * also implements GLSurfaceView.Renderer). Every call belongs on the rendering thread.
 */
final class PuzzleRenderer {
    private PuzzleRenderer() {}

    /** Asset folder and settings file (null: progress in memory only); before the first init. */
    static native boolean nativeConfigure(String assetFolder, String settingsFile);

    /** The surface was created: the first call starts the game, later ones restore graphics. */
    static native void nativeInit(int width, int height);

    /** One frame timed by the library's monotonic clock; false once the game has ended. */
    static native boolean nativeRender();

    /** One frame of exactly {@code seconds} (clamped to 0 … 0.1); false once the game has ended. */
    static native boolean nativeStep(double seconds);

    /** Whether the last frame drew a new picture; a host presenting on demand swaps only then. */
    static native boolean nativeFrameDrawn();

    /** True: the host presents only after frames that drew (default: after every frame). */
    static native void nativePresentOnDemand(boolean onDemand);

    /** Touch events: finger ids and positions in surface pixels from the top-left corner. */
    static native void nativeTouchesBegin(int[] ids, float[] xs, float[] ys);
    static native void nativeTouchesMove(int[] ids, float[] xs, float[] ys);
    static native void nativeTouchesEnd(int[] ids, float[] xs, float[] ys);
    static native void nativeTouchesCancel(int[] ids, float[] xs, float[] ys);

    static native void nativeBackPressed();

    /** Keys and gamepad buttons by their KeyEvent.KEYCODE_* code, down and up. */
    static native void nativeKeyDown(int keyCode);
    static native void nativeKeyUp(int keyCode);

    /** True while the game rests: nothing draws until the next input. */
    static native boolean nativeResting();
    static native void nativePause();
    static native void nativeResume();
    static native void nativeSetLanguage(String tags);
}
