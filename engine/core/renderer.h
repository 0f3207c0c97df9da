#pragma once
// The seam between the scene graph and whatever draws it. The engine turns the running scene
// into a flat list of quads in draw order; a renderer only has to put them on the screen.

#include <array>
#include <cstdint>
#include <cstddef>
#include <vector>

#include "geometry.h"

namespace core {

class Node;
class Texture;

// GL blend factors, as particle files name them.
struct BlendMode {
    int source = 0x0302;       // SRC_ALPHA
    int destination = 0x0303;  // ONE_MINUS_SRC_ALPHA
    friend bool operator==(const BlendMode&, const BlendMode&) = default;
};

struct Quad {
    // Corners in design units: bottom-left, bottom-right, top-left, top-right.
    std::array<Vec2, 4> corners;
    // Matching texture coordinates; v = 0 is the image's top row.
    std::array<Vec2, 4> uv;
    Color color;
    const Texture* texture = nullptr;  // nullptr: a plain coloured rectangle
    BlendMode blend;
};

struct DrawList {
    std::vector<Quad> quads;
    Size designSize{1024, 768};
    Color clearColor{0, 0, 0, 255};
};

// Appends the quads of `root` and its subtree in draw order. Nodes at opacity 0 add nothing.
void buildDrawList(const Node& root, DrawList& out);

// The quads that nodes in idle motion (Node::inIdleMotion) gave one frame's list, so that the
// next frame can show them again unchanged.
struct HeldMotion {
    struct Entry {
        const Node* node;
        uint64_t arrival;  // the same address may be a new node by now
        Affine parentWorld;
        size_t first, count;  // in quads
    };
    std::vector<Entry> entries;  // in draw order
    std::vector<Quad> quads;
};
// As above, and a node in idle motion that `reuse` holds under the same parent transform adds
// the quads held for it instead of its own; with `record`, each one drawn afresh is noted there.
void buildDrawList(const Node& root, DrawList& out, const HeldMotion* reuse, HeldMotion* record);

class Renderer {
public:
    virtual ~Renderer() = default;
    // Draws one frame. Must not keep pointers into `list` past the call. Returns whether the
    // surface now shows a new picture for the host to present; false when the frame would
    // look exactly like the one before, or could not be drawn.
    virtual bool drawFrame(const DrawList& list) = 0;
    // The pixels on the surface can no longer be trusted (the host came back to the
    // foreground, the window was uncovered): the next frame is drawn whole.
    virtual void forgetFrame() {}

    // The host's GL context was made anew (a repeated surface initialisation, usually after
    // a lost context): the old context's names are forgotten, never deleted, what drawing
    // needs is made again in the context current now, and the next frame is drawn whole. The
    // texture cache's reloadAll gives up the textures' uploads.
    virtual void contextRecreated() {}
};

// Draws nothing; counts frames so tests can see the loop ran.
class NullRenderer final : public Renderer {
public:
    bool drawFrame(const DrawList& list) override {
        ++frames, lastQuads = list.quads.size();
        return true;
    }
    void contextRecreated() override { calls.push_back("context-recreated"); }
    size_t frames = 0;
    size_t lastQuads = 0;
    std::vector<const char*> calls;
};

}  // namespace core
