package org.shapepuzzle.host;

import java.util.ArrayList;
import java.util.List;

/** Stands in for the host's activity: it only keeps what the game asks of it. */
final class PuzzleActivity {
    private PuzzleActivity() {}

    static final List<String> requests = new ArrayList<>();
    /** Makes the next openURL throw after keeping its request, as a faulty host would. */
    static boolean failNext = false;

    /** The game's open-URL requests arrive here, on the rendering thread. */
    public static void openURL(String request) {
        requests.add(request);
        if (failNext) {
            failNext = false;
            throw new IllegalStateException("the test host fails on purpose");
        }
    }
}
