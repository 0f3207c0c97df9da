// A GL ES 2 and EGL "driver" that does nothing: linked under a second copy of the renderer,
// it leaves only the renderer's own work (batching, vertex building, state tracking) to time.

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <atomic>

namespace {
std::atomic<GLuint> gNames{1};
int gContext;
long gCalls = 0;
}  // namespace

// GL calls made so far: the work handed to a driver, counted exactly.
long stubGlCalls() { return gCalls; }

extern "C" {
EGLContext eglGetCurrentContext() { return &gContext; }
EGLDisplay eglGetCurrentDisplay() { return EGL_NO_DISPLAY; }
EGLSurface eglGetCurrentSurface(EGLint) { return EGL_NO_SURFACE; }
EGLBoolean eglSurfaceAttrib(EGLDisplay, EGLSurface, EGLint, EGLint) { return EGL_FALSE; }
EGLBoolean eglQuerySurface(EGLDisplay, EGLSurface, EGLint, EGLint*) { return EGL_FALSE; }
EGLint eglGetError() { return EGL_SUCCESS; }
__eglMustCastToProperFunctionPointerType eglGetProcAddress(const char*) { return nullptr; }

void glActiveTexture(GLenum) { ++gCalls; }
void glAttachShader(GLuint, GLuint) { ++gCalls; }
void glBindAttribLocation(GLuint, GLuint, const GLchar*) { ++gCalls; }
void glBindBuffer(GLenum, GLuint) { ++gCalls; }
void glBindFramebuffer(GLenum, GLuint) { ++gCalls; }
void glBindTexture(GLenum, GLuint) { ++gCalls; }
void glBlendFuncSeparate(GLenum, GLenum, GLenum, GLenum) { ++gCalls; }
void glBufferData(GLenum, GLsizeiptr, const void*, GLenum) { ++gCalls; }
GLenum glCheckFramebufferStatus(GLenum) { ++gCalls; return GL_FRAMEBUFFER_COMPLETE; }
void glClear(GLbitfield) { ++gCalls; }
void glClearColor(GLfloat, GLfloat, GLfloat, GLfloat) { ++gCalls; }
void glCompileShader(GLuint) { ++gCalls; }
GLuint glCreateProgram() { ++gCalls; return gNames++; }
GLuint glCreateShader(GLenum) { ++gCalls; return gNames++; }
void glDeleteBuffers(GLsizei, const GLuint*) { ++gCalls; }
void glDeleteFramebuffers(GLsizei, const GLuint*) { ++gCalls; }
void glDeleteProgram(GLuint) { ++gCalls; }
void glDeleteShader(GLuint) { ++gCalls; }
void glDeleteTextures(GLsizei, const GLuint*) { ++gCalls; }
void glDisable(GLenum) { ++gCalls; }
void glDrawArrays(GLenum, GLint, GLsizei) { ++gCalls; }
void glDrawElements(GLenum, GLsizei, GLenum, const void*) { ++gCalls; }
void glEnable(GLenum) { ++gCalls; }
void glEnableVertexAttribArray(GLuint) { ++gCalls; }
void glFlush() { ++gCalls; }
void glFramebufferTexture2D(GLenum, GLenum, GLenum, GLuint, GLint) { ++gCalls; }
void glGenFramebuffers(GLsizei n, GLuint* out) { ++gCalls;
    for (GLsizei i = 0; i < n; ++i) out[i] = gNames++;
}
void glGenBuffers(GLsizei n, GLuint* out) { ++gCalls;
    for (GLsizei i = 0; i < n; ++i) out[i] = gNames++;
}
void glCopyTexSubImage2D(GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei) { ++gCalls; }
GLenum glGetError() { ++gCalls; return GL_NO_ERROR; }
// An ES 2 context, as far as anyone asks: no version string, no extensions.
const GLubyte* glGetString(GLenum) { ++gCalls; return nullptr; }
void glGenTextures(GLsizei n, GLuint* out) { ++gCalls;
    for (GLsizei i = 0; i < n; ++i) out[i] = gNames++;
}
void glGetIntegerv(GLenum what, GLint* out) { ++gCalls;
    // What llvmpipe reports.
    *out = what == GL_MAX_TEXTURE_IMAGE_UNITS ? 32 : what == GL_MAX_TEXTURE_SIZE ? 16384 : 0;
}
void glGetProgramInfoLog(GLuint, GLsizei, GLsizei*, GLchar* log) { ++gCalls; *log = 0; }
void glGetProgramiv(GLuint, GLenum, GLint* out) { ++gCalls; *out = GL_TRUE; }
void glGetShaderInfoLog(GLuint, GLsizei, GLsizei*, GLchar* log) { ++gCalls; *log = 0; }
void glGetShaderiv(GLuint, GLenum, GLint* out) { ++gCalls; *out = GL_TRUE; }
GLint glGetUniformLocation(GLuint, const GLchar*) { ++gCalls; return 0; }
void glLinkProgram(GLuint) { ++gCalls; }
void glPixelStorei(GLenum, GLint) { ++gCalls; }
void glScissor(GLint, GLint, GLsizei, GLsizei) { ++gCalls; }
void glShaderSource(GLuint, GLsizei, const GLchar* const*, const GLint*) { ++gCalls; }
void glTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) { ++gCalls; }
void glTexParameteri(GLenum, GLenum, GLint) { ++gCalls; }
void glUniform1iv(GLint, GLsizei, const GLint*) { ++gCalls; }
void glUniform4f(GLint, GLfloat, GLfloat, GLfloat, GLfloat) { ++gCalls; }
void glUseProgram(GLuint) { ++gCalls; }
void glVertexAttribPointer(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*) { ++gCalls; }
void glViewport(GLint, GLint, GLsizei, GLsizei) { ++gCalls; }
}
