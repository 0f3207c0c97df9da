package org.shapepuzzle.host;

import java.util.ArrayList;
import java.util.List;

/**
 * Plays the host's part against the real libshapepuzzle.so: loads it, creates a 1920 × 1080
 * "surface", drives frames and touches through the natives and watches what reaches
 * PuzzleActivity.openURL. No GL context is current here, so the library draws nothing.
 * Prints every check and exits non-zero on any mismatch.
 */
public final class JvmHostCheck {
    private static final int WIDTH = 1920, HEIGHT = 1080;
    /** The surface the host draws on now; touches are its pixels. */
    private static int surfaceWidth = WIDTH, surfaceHeight = HEIGHT;
    private static final double FRAME = 1.0 / 60;
    private static int failures = 0;

    private JvmHostCheck() {}

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok    " : "FAIL  ") + what);
        if (!ok) failures++;
    }

    private static void expectRequests(List<String> expected, String what) {
        List<String> seen = new ArrayList<>(PuzzleActivity.requests);
        PuzzleActivity.requests.clear();
        check(seen.equals(expected), what + ": openURL got " + seen + ", expected " + expected);
    }

    /** Frames of exactly 1/60 s for round(seconds × 60) frames; false if the game ended. */
    private static boolean frames(double seconds) {
        boolean running = true;
        for (long i = Math.round(seconds * 60); i > 0 && running; --i) running = PuzzleRenderer.nativeStep(FRAME);
        return running;
    }

    /** Design units (1024 × 768, y up) to pixels of the current surface (y down), exact fit. */
    private static float[] pixel(float x, float y) {
        return new float[] {x * surfaceWidth / 1024f, (768f - y) * surfaceHeight / 768f};
    }

    private static void tap(float x, float y) {
        float[] p = pixel(x, y);
        int[] ids = {0};
        PuzzleRenderer.nativeTouchesBegin(ids, new float[] {p[0]}, new float[] {p[1]});
        PuzzleRenderer.nativeTouchesEnd(ids, new float[] {p[0]}, new float[] {p[1]});
    }

    public static void main(String[] args) {
        final String adUnit = System.getProperty("shapepuzzle.adUnit");
        final String assets = System.getProperty("shapepuzzle.assets");
        final List<String> none = List.of();
        final List<String> mainScreen = List.of(adUnit);
        final List<String> levelSelect = List.of("Admob_Intertitial");
        final float[] play = {730, 195};
        final float[] levelSelectBack = {50, 620};

        try {
            System.loadLibrary("shapepuzzle");
        } catch (UnsatisfiedLinkError e) {
            check(false, "loading libshapepuzzle.so: " + e.getMessage());
            System.exit(1);
        }
        check(true, "libshapepuzzle.so loaded; the VM accepted JNI_OnLoad's version");

        // Before the first surface there is no game to reach.
        check(PuzzleRenderer.nativeStep(FRAME), "a frame before the first surface keeps running");
        PuzzleRenderer.nativeBackPressed();
        tap(play[0], play[1]);
        expectRequests(none, "input before the first surface");
        check(PuzzleRenderer.nativeConfigure(assets, null), "configuration is taken before the first surface");
        // The device's languages, as LocaleList gives them; null is no language, not a crash.
        PuzzleRenderer.nativeSetLanguage(null);
        PuzzleRenderer.nativeSetLanguage("de-DE,en-US");
        check(true, "nativeSetLanguage takes a language list and null");

        PuzzleRenderer.nativeInit(WIDTH, HEIGHT);
        expectRequests(mainScreen, "nativeInit(1920, 1080) starts the main screen");
        check(!PuzzleRenderer.nativeConfigure(assets, null), "configuration is refused once the game runs");
        boolean measured = true;
        for (int i = 0; i < 3; ++i) measured &= PuzzleRenderer.nativeRender();
        check(measured, "frames on the library's own clock run");
        check(!PuzzleRenderer.nativeFrameDrawn(), "with no GL context no frame draws, so there is nothing to present");
        PuzzleRenderer.nativePresentOnDemand(true);
        check(PuzzleRenderer.nativeStep(FRAME) && !PuzzleRenderer.nativeFrameDrawn(), "a host presenting on demand steps on");
        PuzzleRenderer.nativePresentOnDemand(false);
        check(frames(1.5), "1.5 s of frames run while the Play button pops in");

        // Malformed touch events throw back into Java and reach nothing.
        float[] p = pixel(play[0], play[1]);
        Object[][] malformed = {
            {new int[] {0}, new float[] {p[0], p[0]}, new float[] {p[1]}, IllegalArgumentException.class},
            {new int[] {0, 1}, new float[] {p[0]}, new float[] {p[1]}, IllegalArgumentException.class},
            {null, new float[] {p[0]}, new float[] {p[1]}, NullPointerException.class},
            {new int[] {0}, new float[] {p[0]}, null, NullPointerException.class},
        };
        for (Object[] c : malformed) {
            Class<?> thrown = null;
            try {
                PuzzleRenderer.nativeTouchesBegin((int[]) c[0], (float[]) c[1], (float[]) c[2]);
            } catch (RuntimeException e) {
                thrown = e.getClass();
            }
            check(thrown == c[3], "a malformed touch event throws " + ((Class<?>) c[3]).getSimpleName());
        }
        frames(0.7);
        expectRequests(none, "malformed touch events on the Play button");

        // Play, then 0.5 s of game time with a trip to the background in the middle.
        tap(play[0], play[1]);
        frames(0.3);
        PuzzleRenderer.nativePause();
        check(frames(2.0), "frames in the background keep running");
        PuzzleRenderer.nativeResume();
        frames(0.2);
        expectRequests(none, "0.5 s of game time after Play, 2 s of it in the background");
        frames(0.2);
        expectRequests(levelSelect, "Play at its pixel position leads to level select after 0.6 s");

        // The surface is re-created at another size: the game goes on, and touches are pixels of
        // the new surface, where the picture is now.
        PuzzleRenderer.nativeInit(1280, 720);
        surfaceWidth = 1280;
        surfaceHeight = 720;
        check(frames(0.1), "a second nativeInit(1280, 720) leaves the game running");
        expectRequests(none, "a second nativeInit rebuilds no screen");
        tap(levelSelectBack[0], levelSelectBack[1]);
        frames(0.6);
        expectRequests(mainScreen, "the back button at its 1280 x 720 position leads to the main screen");
        frames(1.5);
        // This time the host's openURL throws: the exception must not leak into the frame.
        PuzzleActivity.failNext = true;
        System.out.println("      (the library prints the host's stack trace next; it is expected)");
        tap(play[0], play[1]);
        RuntimeException leaked = null;
        try {
            frames(0.7);
        } catch (RuntimeException e) {
            leaked = e;
        }
        check(leaked == null, "an exception thrown by the host's openURL stays out of the frame: " + leaked);
        expectRequests(levelSelect, "Play again leads to level select");

        // Key codes: a letter means nothing; the gamepad's B (KEYCODE_BUTTON_B) is the Back key.
        PuzzleRenderer.nativeKeyDown(29);
        PuzzleRenderer.nativeKeyUp(29);
        check(frames(FRAME), "an unused key keeps running");
        expectRequests(none, "an unused key changes no screen");
        check(!PuzzleRenderer.nativeResting(), "a game just played does not rest");
        PuzzleRenderer.nativeKeyDown(97);
        PuzzleRenderer.nativeKeyUp(97);
        check(frames(FRAME), "Back on level select keeps running");
        expectRequests(mainScreen, "the gamepad's B on level select returns to the main screen");
        PuzzleRenderer.nativeBackPressed();
        check(!PuzzleRenderer.nativeRender(), "Back on the main screen ends the application");
        check(!PuzzleRenderer.nativeStep(FRAME), "the ended game stays ended");
        tap(play[0], play[1]);
        PuzzleRenderer.nativeInit(WIDTH, HEIGHT);
        frames(1.0);
        expectRequests(none, "input and nativeInit after the end");

        System.out.println(failures == 0 ? "all checks passed" : failures + " check(s) failed");
        System.exit(failures == 0 ? 0 : 1);
    }
}
