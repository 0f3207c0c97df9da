// Nodes: bounding boxes, hit edges, draw order, tags and removal.

#include "engine/core/node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/core/renderer.h"

namespace {

using namespace core_test;
using core::Rect;
using core::Vec2;

// Checks where nodes end up, in which order they are drawn and what is left after they are
// removed. The first tests work on loose sprites and need no frame, as boundingBox answers from
// size, position, scale and rotation. The drawing tests hang sprites on the running screen and run
// one frame first, which fills the engine's draw list. The removal tests compare live node counts,
// since a removed node stops at once but is freed a little later.
class NodeTest : public EngineTest {
protected:
    // The base class has already built the engine when this runs, so the screen can be started in
    // the initialiser.
    NodeTest() : screen(runScreen()) {}
    RecordingLayer& screen;
};

struct BoxCase {
    const char* name;
    float w, h;
    Vec2 position;
    float scaleX, scaleY, rotation;
    Rect expected;
};

TEST_F(NodeTest, BoundingBoxFollowsPositionScaleAndRotation) {
    const float c30 = std::cos(30 * float(M_PI) / 180), s30 = std::sin(30 * float(M_PI) / 180);
    // Half extents of the turned 100 by 20 box: 50 * cos 30 + 10 * sin 30 is about 48.3, and 50 *
    // sin 30 + 10 * cos 30 about 33.7.
    const float ex30 = 50 * c30 + 10 * s30, ey30 = 50 * s30 + 10 * c30;
    const float d45 = 30 * std::sqrt(2.0f);
    const std::vector<BoxCase> cases = {
        {"plain", 64, 32, {100, 50}, 1, 1, 0, {68, 34, 132, 66}},
        {"wide scale", 100, 40, {200, 100}, 2, 0.5f, 0, {100, 90, 300, 110}},
        {"tall scale", 100, 40, {0, 0}, 0.5f, 3, 0, {-25, -60, 25, 60}},
        {"negative scale mirrors, same box", 100, 40, {10, 10}, -1, 1, 0, {-40, -10, 60, 30}},
        {"quarter turn of a non-uniform scale", 100, 40, {0, 0}, 2, 0.5f, 90, {-10, -100, 10, 100}},
        {"quarter turn back", 100, 40, {0, 0}, 2, 0.5f, -90, {-10, -100, 10, 100}},
        {"30 degrees", 100, 20, {500, 300}, 1, 1, 30, {500 - ex30, 300 - ey30, 500 + ex30, 300 + ey30}},
        {"45 degrees square", 60, 60, {0, 0}, 1, 1, 45, {-d45, -d45, d45, d45}},
        {"half turn", 100, 40, {0, 0}, 1, 1, 180, {-50, -20, 50, 20}},
        {"scale 0 is its centre", 64, 64, {730, 195}, 0, 0, 0, {730, 195, 730, 195}},
        {"scale 0 turned is its centre", 64, 64, {730, 195}, 0, 0, 15, {730, 195, 730, 195}},
        {"flat in y", 64, 64, {10, 20}, 1, 0, 0, {-22, 20, 42, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = box(c.w, c.h);
        s->setPosition(c.position);
        // Scale works along the node's own axes and rotation turns the result: 100 by 40 becomes
        // 200 by 20, and after a quarter turn 20 by 200.
        s->setScale(c.scaleX, c.scaleY);
        s->setRotation(c.rotation);
        const Rect b = s->boundingBox();
        EXPECT_NEAR(b.minX, c.expected.minX, 1e-3);
        EXPECT_NEAR(b.minY, c.expected.minY, 1e-3);
        EXPECT_NEAR(b.maxX, c.expected.maxX, 1e-3);
        EXPECT_NEAR(b.maxY, c.expected.maxY, 1e-3);
    }
}

TEST_F(NodeTest, ScaleZeroBoxIsExactlyItsCentre) {
    // Exact, not near: only a touch exactly at the centre may hit it.
    auto s = box(64, 64);
    // Both numbers are exact in binary, so the exact comparisons below are fair.
    s->setPosition({730.5f, 195.25f});
    s->setScale(0, 0);
    for (float r : {0.0f, 15.0f, 90.0f, 200.0f}) {
        s->setRotation(r);
        EXPECT_EQ(s->boundingBox(), (Rect{730.5f, 195.25f, 730.5f, 195.25f})) << r;
        EXPECT_TRUE(s->boundingBox().contains({730.5f, 195.25f}));
        EXPECT_FALSE(s->boundingBox().contains({std::nextafter(730.5f, 800.0f), 195.25f}));
        EXPECT_FALSE(s->boundingBox().contains({730.5f, std::nextafter(195.25f, 0.0f)}));
    }
}

TEST_F(NodeTest, EveryEdgeOfTheBoxHits) {
    auto s = box(64, 48);
    s->setPosition({100, 200});
    s->setScale(1.5f, 0.75f);
    const Rect b = s->boundingBox();
    // Half sizes are 64 * 1.5 / 2 = 48 and 48 * 0.75 / 2 = 18. The points below are picked from
    // these edges, so a wrong box ends the test here.
    ASSERT_EQ(b, (Rect{52, 182, 148, 218}));
    const std::vector<Vec2> inside = {{52, 200}, {148, 200}, {100, 182}, {100, 218},
                                      {52, 182}, {148, 218}, {52, 218}, {148, 182}};
    for (Vec2 p : inside) EXPECT_TRUE(b.contains(p)) << p.x << "," << p.y;
    // nextafter gives the neighbouring float, so these points miss each edge by the smallest step
    // there is.
    const std::vector<Vec2> outside = {{std::nextafter(52.0f, 0.0f), 200},   {std::nextafter(148.0f, 999.0f), 200},
                                       {100, std::nextafter(182.0f, 0.0f)}, {100, std::nextafter(218.0f, 999.0f)}};
    for (Vec2 p : outside) EXPECT_FALSE(b.contains(p)) << p.x << "," << p.y;
}

TEST_F(NodeTest, ChildrenAreInZOrderThenOrderOfAdding) {
    auto add = [&](int z, int tag) -> core::Node& {
        core::Node& n = screen.addChild(box(1, 1), z);
        n.setTag(tag);
        return n;
    };
    add(1, 10);
    add(0, 20);
    // The reference stays good while setZ reorders the list, since the children are held by
    // pointer.
    core::Node& c = add(1, 30);
    add(-1, 40);
    add(0, 50);
    auto tags = [&] {
        std::vector<int> out;
        for (const auto& child : screen.children()) out.push_back(*child->tag());
        return out;
    };
    EXPECT_EQ(tags(), (std::vector<int>{40, 20, 50, 10, 30}));
    c.setZ(-1);  // among equal z-orders the order of adding still rules: 30 came before 40
    EXPECT_EQ(tags(), (std::vector<int>{30, 40, 20, 50, 10}));
    c.setZ(5);
    EXPECT_EQ(tags(), (std::vector<int>{40, 20, 50, 10, 30}));
}

TEST_F(NodeTest, DrawListFollowsDrawOrderAndSkipsInvisibleNodesButNotTheirChildren) {
    // The red value serves as a label, so the reds of the quads spell out the draw order.
    auto coloured = [&](core::Node& parent, int z, uint8_t red) -> core::Sprite& {
        auto s = box(10, 10);
        s->setColor({red, 0, 0, 255});
        return parent.addChild(std::move(s), z);
    };
    coloured(screen, 2, 1);
    core::Sprite& hidden = coloured(screen, 1, 2);
    hidden.setOpacity(0);
    coloured(hidden, 0, 3);
    coloured(hidden, -1, 4);  // below its parent
    core::Sprite& half = coloured(screen, 0, 5);
    half.setOpacity(128);
    frames(1);
    std::vector<int> reds;
    for (const auto& q : engine->drawList().quads) reds.push_back(q.color.r);
    // z 0 comes first with 5. Then comes the hidden node's place at z 1: its child 4 below it, no
    // quad for 2 itself, its child 3 above. Last is 1 at z 2.
    EXPECT_EQ(reds, (std::vector<int>{5, 4, 3, 1}));
    EXPECT_EQ(engine->drawList().quads[0].color.a, 128);
    EXPECT_EQ(renderer.lastQuads, 4u);
}

TEST_F(NodeTest, ChildIsPlacedFromItsParentsBottomLeftCorner) {
    core::Sprite& parent = screen.addChild(box(100, 40));
    parent.setPosition({200, 100});
    parent.setScale(2, 1);
    core::Sprite& child = parent.addChild(box(10, 10));
    child.setPosition({0, 0});
    frames(1);
    const auto& quads = engine->drawList().quads;
    ASSERT_EQ(quads.size(), 2u);
    // The parent spans x 100 … 300, y 80 … 120; the child's centre sits on its corner.
    const auto& corners = quads[1].corners;
    // The parent's x scale reaches the child: its half width is 5 * 2 = 10, its half height stays
    // 5. Corner 0 is bottom left, corner 3 top right.
    EXPECT_NEAR(corners[0].x, 100 - 10, 1e-3);
    EXPECT_NEAR(corners[0].y, 80 - 5, 1e-3);
    EXPECT_NEAR(corners[3].x, 100 + 10, 1e-3);
    EXPECT_NEAR(corners[3].y, 80 + 5, 1e-3);
}

TEST_F(NodeTest, ChildByTagFindsTheFirstInDrawOrder) {
    core::Node& a = screen.addChild(box(1, 1), 2);
    a.setTag(900);
    // Added later but at a lower z, so it is drawn first and wins the lookup.
    core::Node& b = screen.addChild(box(1, 1), 1);
    b.setTag(900);
    core::Node& untagged = screen.addChild(box(1, 1), 1);
    EXPECT_EQ(screen.childByTag(900), &b);
    EXPECT_EQ(screen.childByTag(901), nullptr);
    EXPECT_FALSE(untagged.tag().has_value());
}

TEST_F(NodeTest, RemovalStopsActionsAndTimersOfTheWholeSubtreeAndFreesIt) {
    const size_t baseline = core::liveNodeCount();
    core::Node& parent = screen.addChild(box(10, 10));
    core::Node& child = parent.addChild(box(5, 5));
    int calls = 0;
    child.run(core::repeatForever(core::sequence(core::delay(0.05), core::call([&] { ++calls; }))));
    parent.timers().every("tick", 0.05, [&](double) { ++calls; });
    EXPECT_EQ(core::liveNodeCount(), baseline + 2);
    // Three frames make 0.05 s: one call from the action and one from the timer.
    frames(3);
    EXPECT_EQ(calls, 2);
    parent.removeFromParent();
    EXPECT_EQ(parent.parent(), nullptr);
    EXPECT_EQ(child.actionCount(), 0u);  // stopped at once, still alive
    EXPECT_EQ(parent.timers().size(), 0u);
    EXPECT_TRUE(screen.children().empty());
    // Half a second, in which a survivor would have fired about ten more times.
    frames(30);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(core::liveNodeCount(), baseline);
}

TEST_F(NodeTest, RemovalInsideATouchHandlerIsDoneAfterTheHandler) {
    const size_t baseline = core::liveNodeCount();
    core::Node* victim = &screen.addChild(box(10, 10));
    screen.onTouch = [&](const char*, core::TouchSet) {
        victim->removeFromParent();
        victim->setPosition({1, 2});  // still valid inside the handler
        victim->removeFromParent();   // a second removal is a no-op
    };
    const core::TouchInput finger{0, {10, 10}};
    engine->touches(core::TouchPhase::Began, {&finger, 1});
    // No frame has run, so touches itself must have freed the node after the handler returned.
    EXPECT_EQ(core::liveNodeCount(), baseline);
    EXPECT_TRUE(screen.children().empty());
}

TEST_F(NodeTest, TreeSizeCountsEveryDescendant) {
    core::Node& a = screen.addChild(box(1, 1));
    a.addChild(box(1, 1)).addChild(box(1, 1));
    a.addChild(box(1, 1));
    // The count includes the node itself: a, two children and one grandchild.
    EXPECT_EQ(a.treeSize(), 4u);
    EXPECT_EQ(screen.treeSize(), 5u);
}

}  // namespace
