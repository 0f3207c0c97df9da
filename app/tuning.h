#pragma once
// Every timing and distance a designer tunes, in one place: seconds, and design units of the
// 1024 × 768 board. The level, the menus, the parents' rules (play_rules.h), the tests and the
// monkey all read these; change a number here and everything that plays by it follows.

namespace game {

struct Tuning {
    // A level's start: each piece waits, then falls from above the board to its rest point.
    double entryDelay = 0.1;
    double entryFall = 0.7;
    float entryStartY = 850;  // above the 768-high board: pieces fall in from out of sight
    double wiggleStart = 1.0;  // the waiting pieces start rocking
    double wiggleStep = 0.7;   // one swing of the rocking

    // Dropping: the piece's centre must lie in this square on its silhouette.
    float dropZoneSide = 40;

    // Completion: sparkles after the last placement, balloons until the celebration ends.
    double celebrationStart = 1.2;
    double balloonInterval = 0.5;
    double celebrationEnd = 15;       // from the last placement to a usable Next
    double shortCelebrationEnd = 5;   // the same with the parents' short celebration
    float nextSwingAngle = 15;
    double nextSwingStep = 0.5;
    double popFrameTime = 0.05;       // one frame of a balloon's pop

    // Gentle drops (parents' corner).
    float gentleSnapRadius = 60;   // a drop this near the silhouette's centre snaps
    double snapGlide = 0.15;       // gliding onto the silhouette
    double missGlide = 0.3;        // gliding home after a miss
    float gentlePickHalfSide = 50; // a waiting piece answers a touch this near its centre

    // Hints (parents' corner).
    double hintDelay = 10;       // without a touch before the next shape's shadow pulses
    double hintBounceEvery = 3;  // the shape hops once in this

    // Child lock (parents' corner): a back button held this long.
    double backHold = 2;

    // Voice (parents' corner): when the lines come, so that none talks over its sound.
    double howToPlayAfter = 1.0;       // a level's way to play, once the pieces have landed
    double praiseAfterSnap = 0.6;      // once the snap's chime has rung out
    double finishedAfterFanfare = 2.6; // the finished line, after level_comp.mp3
    double letsPlayAfter = 1.0;        // the main screen's, once the title has landed
    double pickPictureAfter = 0.4;     // level select's, after the click that opened it

    // The way into the parents' corner, and Start afresh in it.
    double padlockHold = 2;    // the padlock held before the gate asks
    double gateRest = 30;      // the padlock rests after a wrong answer
    double gateLongRest = 120; // … and after two or more in a row
    double afreshHold = 3;     // Start afresh held before it clears

    // Gentle drops also float a dragged piece this far above and to the side of the finger.
    float dragOffsetSide = 40;
    float dragOffsetUp = 50;

    // Play without dragging (parents' corner): one switch's own steps of the highlight.
    double switchStepMedium = 1.5;
    double switchStepSlow = 2.5;
    double switchStepFast = 1.0;
    float carryLift = 12;  // a key-carried piece floats this far above-left of the silhouette

    // Calm screen (parents' corner): fewer, slower balloons and a glow in place of a burst.
    double calmBalloonInterval = 1.0;
    double calmBalloonRiseScale = 2;
    double glowIn = 0.25;
    double glowOut = 0.5;

    // Rest when nobody plays: this long without input, once the flow has run.
    double restAfter = 180;

    // Menus: a pressed button's bounce before the next screen.
    double playPressToLevels = 0.6;
    double backPressToMain = 0.5;

    // From a level's start until every piece rests at home.
    constexpr double entryDone() const { return entryDelay + entryFall; }
};

inline constexpr Tuning kTuning{};

}  // namespace game
