// The smallest program that makes the off-screen GL context the game renders into, then
// exits: its peak resident size is the driver's share of the game's. With --draw it also
// draws one textured, blended quad the way the game's renderer does, so the driver compiles a
// shader and rasterises once: the driver's share of any program that draws at all.

#include <GLES2/gl2.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "engine/render/egl_offscreen.h"

namespace {

void drawOneQuad() {
    const char* vs = "attribute vec2 p; attribute vec2 t; varying vec2 vt;"
                     "void main() { vt = t; gl_Position = vec4(p, 0.0, 1.0); }";
    const char* fs = "precision mediump float; uniform sampler2D s; varying vec2 vt;"
                     "void main() { gl_FragColor = texture2D(s, vt); }";
    const GLuint program = glCreateProgram();
    for (auto [kind, text] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
    }
    glBindAttribLocation(program, 0, "p");
    glBindAttribLocation(program, 1, "t");
    glLinkProgram(program);
    glUseProgram(program);
    const std::vector<unsigned char> pixels(64 * 64 * 4, 200);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const float corners[] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1};
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, corners);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, corners + 2);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glFinish();
}

}  // namespace

int main(int argc, char** argv) {
    std::string why;
    auto context = render::EglOffscreen::create(1024, 768, &why);
    if (!context) {
        std::fprintf(stderr, "egl_baseline: %s\n", why.c_str());
        return 1;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--draw") drawOneQuad();
    return 0;
}
