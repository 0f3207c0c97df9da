// A GL ES 2 and EGL "driver" that does nothing: linked under a second copy of the renderer,
// it leaves only the renderer's own work (batching, vertex building, state tracking) to time.

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <atomic>

namespace {
std::atomic<GLuint> gNames{1};
int gContext;
}  // namespace

extern "C" {
EGLContext eglGetCurrentContext() { return &gContext; }

void glActiveTexture(GLenum) {}
void glAttachShader(GLuint, GLuint) {}
void glBindAttribLocation(GLuint, GLuint, const GLchar*) {}
void glBindBuffer(GLenum, GLuint) {}
void glBindTexture(GLenum, GLuint) {}
void glBlendFuncSeparate(GLenum, GLenum, GLenum, GLenum) {}
void glBufferData(GLenum, GLsizeiptr, const void*, GLenum) {}
void glClear(GLbitfield) {}
void glClearColor(GLfloat, GLfloat, GLfloat, GLfloat) {}
void glCompileShader(GLuint) {}
GLuint glCreateProgram() { return gNames++; }
GLuint glCreateShader(GLenum) { return gNames++; }
void glDeleteBuffers(GLsizei, const GLuint*) {}
void glDeleteProgram(GLuint) {}
void glDeleteShader(GLuint) {}
void glDeleteTextures(GLsizei, const GLuint*) {}
void glDisable(GLenum) {}
void glDrawElements(GLenum, GLsizei, GLenum, const void*) {}
void glEnable(GLenum) {}
void glEnableVertexAttribArray(GLuint) {}
void glFlush() {}
void glGenBuffers(GLsizei n, GLuint* out) {
    for (GLsizei i = 0; i < n; ++i) out[i] = gNames++;
}
void glGenTextures(GLsizei n, GLuint* out) {
    for (GLsizei i = 0; i < n; ++i) out[i] = gNames++;
}
void glGetIntegerv(GLenum what, GLint* out) {
    // What llvmpipe reports.
    *out = what == GL_MAX_TEXTURE_IMAGE_UNITS ? 32 : what == GL_MAX_TEXTURE_SIZE ? 16384 : 0;
}
void glGetProgramInfoLog(GLuint, GLsizei, GLsizei*, GLchar* log) { *log = 0; }
void glGetProgramiv(GLuint, GLenum, GLint* out) { *out = GL_TRUE; }
void glGetShaderInfoLog(GLuint, GLsizei, GLsizei*, GLchar* log) { *log = 0; }
void glGetShaderiv(GLuint, GLenum, GLint* out) { *out = GL_TRUE; }
GLint glGetUniformLocation(GLuint, const GLchar*) { return 0; }
void glLinkProgram(GLuint) {}
void glPixelStorei(GLenum, GLint) {}
void glShaderSource(GLuint, GLsizei, const GLchar* const*, const GLint*) {}
void glTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) {}
void glTexParameteri(GLenum, GLenum, GLint) {}
void glUniform1iv(GLint, GLsizei, const GLint*) {}
void glUniform4f(GLint, GLfloat, GLfloat, GLfloat, GLfloat) {}
void glUseProgram(GLuint) {}
void glVertexAttribPointer(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*) {}
void glViewport(GLint, GLint, GLsizei, GLsizei) {}
}
