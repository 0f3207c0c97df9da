/*
 * Flattens a node tree into quads in draw order, with corners already in world space. The walk
 * carries the parent's transform down, draws a node between its children of negative z and the
 * rest, and appends to the caller's list without clearing it. Subtrees in idle motion can be
 * copied from a HeldMotion filled by an earlier walk instead of being visited, or be recorded into
 * one for a later walk.
 */
#include <cmath>
#include <numbers>

#include "node.h"
#include "particle_system.h"
#include "renderer.h"
#include "sprite.h"
#include "texture.h"

namespace core {
namespace {

// Clamps first, as particle colours are floats that may leave 0 to 1, then rounds: 0.5 becomes
// 128.
uint8_t toByte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

void addSprite(const Sprite& s, const Affine& world, DrawList& out) {
    const Size size = s.contentSize();
    if (size.width <= 0 || size.height <= 0) return;
    Quad q;
    q.corners = {world.apply({0, 0}), world.apply({size.width, 0}), world.apply({0, size.height}),
                 world.apply({size.width, size.height})};
    const Texture* tex = s.texture();
    q.texture = tex;
    if (tex) {
        const Rect r = s.textureRect();
        const float w = float(tex->width()), h = float(tex->height());
        const float u0 = r.minX / w, u1 = r.maxX / w, v0 = r.minY / h, v1 = r.maxY / h;
        // The order matches the corners above. Local y grows against v, so the corner at (0, 0)
        // takes v1, the rect's maxY.
        q.uv = {Vec2{u0, v1}, Vec2{u1, v1}, Vec2{u0, v0}, Vec2{u1, v0}};
    }
    Color c = s.color();
    // Adding 127 before dividing rounds to nearest: alpha 200 at opacity 128 gives 25727 / 255,
    // which is 100.
    c.a = uint8_t((unsigned(c.a) * s.opacity() + 127) / 255);
    q.color = c;
    out.quads.push_back(q);
}

void addParticles(const ParticleSystem& ps, const Affine& world, DrawList& out) {
    const BlendMode blend{ps.def().blendSource, ps.def().blendDestination};
    const float opacity = ps.opacity() / 255.0f;
    for (const Particle& p : ps.particles()) {
        if (p.size <= 0) continue;
        const float half = p.size * 0.5f;
        float cs = 1, sn = 0;
        if (p.rotation != 0) {
            const float rad = p.rotation * float(std::numbers::pi / 180.0);
            cs = std::cos(rad), sn = std::sin(rad);
        }
        auto corner = [&](float x, float y) {
            // Positive angles turn clockwise with y pointing up: at 90 degrees the offset (1, 0)
            // becomes (0, -1).
            return world.apply({p.position.x + x * cs + y * sn, p.position.y - x * sn + y * cs});
        };
        Quad q;
        q.corners = {corner(-half, -half), corner(half, -half), corner(-half, half), corner(half, half)};
        q.uv = {Vec2{0, 1}, Vec2{1, 1}, Vec2{0, 0}, Vec2{1, 0}};
        q.texture = ps.texture();
        q.color = {toByte(p.color.r), toByte(p.color.g), toByte(p.color.b), toByte(p.color.a * opacity)};
        q.blend = blend;
        out.quads.push_back(q);
    }
}

// Exact comparison is intended here, since held corners are in world space and fit only the very
// transform they were built under.
bool same(const Affine& x, const Affine& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
}

struct Walk {
    DrawList& out;
    const HeldMotion* reuse = nullptr;
    HeldMotion* record = nullptr;
    size_t next = 0;  // where to look first in reuse: it lists nodes in draw order too

    // Starts at `next` and wraps round, so with 3 entries and next at 2 it tries 2, 0, 1. When
    // nodes come in the recorded order, the first try hits. The address alone does not identify a
    // node, because a freed one can be given to another, so arrival() must match too.
    const HeldMotion::Entry* held(const Node& node, const Affine& parentWorld) {
        const auto& entries = reuse->entries;
        for (size_t k = 0; k < entries.size(); ++k) {
            const size_t i = (next + k) % entries.size();
            const HeldMotion::Entry& e = entries[i];
            if (e.node != &node || e.arrival != node.arrival()) continue;
            next = i + 1;
            return same(e.parentWorld, parentWorld) ? &e : nullptr;
        }
        return nullptr;
    }

    void visit(const Node& node, const Affine& parentWorld) {
        if ((reuse || record) && node.inIdleMotion()) {
            // A hit copies the whole subtree's quads and skips its children; nothing is added to
            // `record` for it. The node's own movement since the recording is not compared, so it
            // appears as it was then.
            if (const HeldMotion::Entry* e = reuse ? held(node, parentWorld) : nullptr) {
                const auto from = reuse->quads.begin() + long(e->first);
                out.quads.insert(out.quads.end(), from, from + long(e->count));
                return;
            }
            const size_t first = out.quads.size();
            visitTree(node, parentWorld);
            if (record) {
                // The entry must be made before the quads are appended, as record->quads.size() is
                // where they will begin. An idle node nested in this subtree has already added an
                // entry and quads of its own.
                record->entries.push_back({&node, node.arrival(), parentWorld, record->quads.size(), out.quads.size() - first});
                record->quads.insert(record->quads.end(), out.quads.begin() + long(first), out.quads.end());
            }
            return;
        }
        visitTree(node, parentWorld);
    }

    void visitTree(const Node& node, const Affine& parentWorld) {
        const Affine world = node.localToParent().then(parentWorld);
        bool selfDrawn = false;
        auto drawSelf = [&] {
            selfDrawn = true;
            if (node.opacity() == 0) return;  // invisible, but its children may not be
            if (auto* s = dynamic_cast<const Sprite*>(&node)) addSprite(*s, world, out);
            else if (auto* p = dynamic_cast<const ParticleSystem*>(&node)) addParticles(*p, world, out);
        };
        // Relies on children() listing negative z first. With z of -2, -1, 0 and 3, the node is
        // drawn after the second child.
        for (const auto& child : node.children()) {
            if (!selfDrawn && child->z() >= 0) drawSelf();
            visit(*child, world);
        }
        // Reached undrawn when there are no children or all have negative z.
        if (!selfDrawn) drawSelf();
    }
};

}  // namespace

void buildDrawList(const Node& root, DrawList& out) { buildDrawList(root, out, nullptr, nullptr); }

void buildDrawList(const Node& root, DrawList& out, const HeldMotion* reuse, HeldMotion* record) {
    // With nothing held, idle nodes skip the lookup and are built afresh.
    if (reuse && reuse->entries.empty()) reuse = nullptr;
    Walk{out, reuse, record}.visit(root, Affine{});
}

}  // namespace core
