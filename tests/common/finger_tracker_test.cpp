// The finger tracker every host shares: small ids, the mouse as finger 0, and the background
// cancelling what is down. Fed host finger ids straight, with no window and no engine.

#include "hosts/common/finger_tracker.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using core::TouchPhase;
using host::FingerTracker;

// Two fingers are held, the second under a negative host id, which gets 2 like any other. When
// 7001 lifts, 99 takes 1, since -42 still holds 2.
TEST(FingerTracker, GivesSmallIdsAndReusesThemOnceAFingerLifts) {
    FingerTracker t;
    EXPECT_EQ(t.down(7001, {1, 1}).id, 1);
    EXPECT_EQ(t.down(-42, {2, 2}).id, 2);
    EXPECT_EQ(t.down(7001, {3, 3}).id, 1) << "seen again, same id";
    ASSERT_TRUE(t.lifted(7001, {4, 4}));
    EXPECT_EQ(t.down(99, {5, 5}).id, 1) << "the lowest free id";
    EXPECT_FALSE(t.moved(123, {0, 0})) << "went down before we listened";
    EXPECT_FALSE(t.lifted(123, {0, 0}));
    // After forget, a move of -42 is refused just like one of 123, which never went down.
    t.forget(-42);
    EXPECT_FALSE(t.moved(-42, {0, 0}));
    EXPECT_EQ(t.moved(99, {6, 6})->pixel.x, 6);
}

// Moves and releases count only between a press and its release, so hovering yields no touch and a
// press is ended once.
TEST(FingerTracker, TheMouseIsFingerZeroWhileTheButtonIsHeld) {
    FingerTracker t;
    EXPECT_FALSE(t.mouse(TouchPhase::Moved, {1, 1}));
    EXPECT_FALSE(t.mouse(TouchPhase::Ended, {1, 1}));
    auto began = t.mouse(TouchPhase::Began, {2, 2});
    ASSERT_TRUE(began);
    EXPECT_EQ(began->id, 0);
    EXPECT_FALSE(t.mouse(TouchPhase::Began, {3, 3})) << "a second press";
    EXPECT_TRUE(t.mouse(TouchPhase::Moved, {4, 4}));
    EXPECT_TRUE(t.mouse(TouchPhase::Ended, {5, 5}));
    EXPECT_FALSE(t.mouse(TouchPhase::Ended, {5, 5}));
}

// Finger 5 goes down before the mouse and 9 after it, so id 0 can lead the list only if the mouse
// is put first whatever the order of arrival.
TEST(FingerTracker, TheBackgroundCancelsEveryFingerOnceMouseFirst) {
    FingerTracker t;
    t.down(5, {10, 10});
    t.mouse(TouchPhase::Began, {1, 1});
    t.mouse(TouchPhase::Moved, {2, 3});
    t.down(9, {20, 20});
    std::vector<core::TouchInput> cancelled;
    ASSERT_TRUE(t.enterBackground(cancelled));
    ASSERT_EQ(cancelled.size(), 3u);
    EXPECT_EQ(cancelled[0].id, 0);
    EXPECT_EQ(cancelled[0].pixel.y, 3) << "where the mouse last was";
    EXPECT_EQ(cancelled[1].id, 1);
    EXPECT_EQ(cancelled[2].id, 2);
    EXPECT_TRUE(t.inBackground());
    EXPECT_FALSE(t.enterBackground(cancelled)) << "already there";
    EXPECT_FALSE(t.moved(5, {0, 0})) << "forgotten";
    EXPECT_FALSE(t.mouse(TouchPhase::Ended, {0, 0}));
    EXPECT_TRUE(t.enterForeground());
    EXPECT_FALSE(t.enterForeground());
    // Cancelling freed the ids 1 and 2, so numbering starts again at 1.
    EXPECT_EQ(t.down(77, {0, 0}).id, 1);
}

}  // namespace
