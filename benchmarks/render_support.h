/*
 * Plays a game to one chosen moment, keeps the draw list it produced, and offers two yardsticks
 * for a renderer that draws it. A FrozenFrame is passed around whole, because its list points at
 * textures that belong to its game. One yardstick only walks the list and counts changes of state.
 * The other draws it through GL, uploading each texture on first use, so one frame drawn before
 * timing keeps uploads out of the figures. Its constructor already calls GL, so a real GL needs a
 * current context by then.
 */
#pragma once
// The draw list of the heaviest frame, kept with the game that owns its textures.

#include <GLES2/gl2.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "bench_game.h"
#include "engine/core/renderer.h"
#include "engine/core/texture.h"

namespace bench {

struct FrozenFrame {
    // Declared before the list so that it is destroyed after it. The quads refer to textures by
    // pointer, and a first upload reads the pixels through that pointer.
    std::unique_ptr<BenchGame> game;
    core::DrawList list;
};

inline FrozenFrame heaviestFrame() {
    FrozenFrame f{std::make_unique<BenchGame>(nullptr, longestRiseRandom(7)), {}};
    f.game->playToCelebrationPeak();
    f.game->frames(1);
    f.list = f.game->engine().drawList();
    return f;
}

// Runs of equal texture and blend state in draw order: the fewest draw calls a renderer that
// binds one texture per call could make.
inline size_t stateRuns(const core::DrawList& list) {
    size_t runs = 0;
    // Textures A, A, B, A with one blend count 3: the return to A starts a new run. The test for i
    // == 0 comes first, so quads[i - 1] is not read for the first quad, and an empty list gives 0.
    for (size_t i = 0; i < list.quads.size(); ++i)
        if (i == 0 || list.quads[i].texture != list.quads[i - 1].texture || !(list.quads[i].blend == list.quads[i - 1].blend))
            ++runs;
    return runs;
}

// One quad per call, as a first renderer would draw: its texture and blend (set only when
// they change), then four vertices of a buffer filled once per frame.
class PlainRenderer {
public:
    PlainRenderer() {
        const char* vs = "attribute vec2 p; attribute vec2 t; attribute vec4 c; uniform vec4 m;"
                         "varying vec2 vt; varying vec4 vc;"
                         "void main() { vt = t; vc = c; gl_Position = vec4(p * m.xy + m.zw, 0.0, 1.0); }";
        const char* fs = "precision mediump float; uniform sampler2D s; varying vec2 vt; varying vec4 vc;"
                         "void main() { gl_FragColor = texture2D(s, vt) * vc; }";
        program_ = glCreateProgram();
        for (auto [kind, text] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
            GLuint shader = glCreateShader(kind);
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            glAttachShader(program_, shader);
        }
        // Locations take effect at linking, so they are bound before it. They must match the 0, 1
        // and 2 that drawFrame passes to glVertexAttribPointer.
        glBindAttribLocation(program_, 0, "p");
        glBindAttribLocation(program_, 1, "t");
        glBindAttribLocation(program_, 2, "c");
        glLinkProgram(program_);
        projection_ = glGetUniformLocation(program_, "m");
        glGenBuffers(1, &buffer_);
        // Sampling this pixel multiplies the vertex colour by 1, so a quad without a texture goes
        // through the same shader and shows its plain colour.
        const uint8_t white[4] = {255, 255, 255, 255};
        white_ = upload(1, 1, white);
    }

    void drawFrame(const core::DrawList& list) {
        glViewport(0, 0, 1024, 768);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glUseProgram(program_);
        // Maps design units to clip space: with a width of 1024, x = 0 gives -1, 512 gives 0 and
        // 1024 gives 1.
        glUniform4f(projection_, 2.0f / list.designSize.width, 2.0f / list.designSize.height, -1, -1);
        vertices_.clear();
        // Four vertices go in for each quad, in list order, so quad i starts at vertex 4 * i; the
        // draw loop below counts on that.
        for (const core::Quad& q : list.quads)
            for (size_t i = 0; i < 4; ++i)
                vertices_.push_back({q.corners[i].x, q.corners[i].y, q.uv[i].x, q.uv[i].y, q.color.r, q.color.g, q.color.b, q.color.a});
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(), GL_STREAM_DRAW);
        // With a buffer bound to GL_ARRAY_BUFFER the last argument is a byte offset into it, so
        // the bind above has to come first.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
        for (GLuint a : {0u, 1u, 2u}) glEnableVertexAttribArray(a);
        // Texture names from glGenTextures are not 0, and the blend of -1 is meant to equal no
        // quad's, so the first quad sets both.
        GLuint bound = 0;
        core::BlendMode blend{-1, -1};
        for (size_t i = 0; i < list.quads.size(); ++i) {
            const core::Quad& q = list.quads[i];
            // A first use uploads inside textureFor and leaves the new texture bound. The new name
            // differs from bound, so the variable is brought back in step here.
            if (const GLuint name = textureFor(q.texture); name != bound) glBindTexture(GL_TEXTURE_2D, bound = name);
            if (!(q.blend == blend)) {
                blend = q.blend;
                glBlendFuncSeparate(GLenum(blend.source), GLenum(blend.destination), GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            }
            glDrawArrays(GL_TRIANGLE_STRIP, GLint(i * 4), 4);
        }
        glFlush();  // handed to the driver, as the game's renderer does at the end of a frame
    }

private:
    struct Vertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };

    static GLuint upload(int w, int h, const void* pixels) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // Only level 0 is uploaded, and the default minifying filter wants mipmaps. GLES2 also
        // needs edge clamping for sizes that are not powers of two.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        return name;
    }

    GLuint textureFor(const core::Texture* texture) {
        if (!texture) return white_;
        // The 0 is a placeholder that is replaced at once when the key is new, so one lookup
        // serves both cases.
        auto [it, added] = names_.try_emplace(texture, 0);
        if (added) it->second = upload(texture->width(), texture->height(), texture->image().rgba.data());
        return it->second;
    }

    GLuint program_ = 0, buffer_ = 0, white_ = 0;
    GLint projection_ = -1;
    std::vector<Vertex> vertices_;
    std::unordered_map<const core::Texture*, GLuint> names_;
};

}  // namespace bench
