// The library's JNI surface: JNI_OnLoad and the natives of the host's renderer class. Each
// native is a thin wrapper over the one HostBridge.
//
// The host declares, in package org.shapepuzzle.host:
//   final class PuzzleRenderer {            // on Android it implements GLSurfaceView.Renderer
//     static native boolean nativeConfigure(String assetFolder, String settingsFile);
//     static native void nativeInit(int width, int height);   // from onSurfaceCreated, and
//                                                             // again for a surface of a new size
//     static native boolean nativeRender();                   // from onDrawFrame
//     static native boolean nativeStep(double seconds);       // a frame of the host's own timing
//     static native boolean nativeFrameDrawn();               // the last frame drew a new picture
//     static native void nativePresentOnDemand(boolean onDemand);
//     static native void nativeTouchesBegin(int[] ids, float[] xs, float[] ys);  // also Move,
//     ...                                                     // End, Cancel; surface pixels
//     static native void nativeBackPressed();
//     static native void nativePause();
//     static native void nativeResume();
//   }
//   class PuzzleActivity { public static void openURL(String request); }
// nativeRender and nativeStep return false once the game has ended the application; the host
// then finishes and lets its process end. Their boolean says nothing about presenting: a frame
// that would look exactly like the one before draws nothing, and nativeFrameDrawn tells
// whether the last frame drew. A GLSurfaceView in continuous mode swaps after every
// onDrawFrame anyway, and by default the library keeps the whole picture on the surface for
// that swap (on a surface without EGL_BUFFER_PRESERVED it copies its own colour target, which
// costs one full-surface copy a frame and no drawing). A host that can present on demand (its
// own EGL loop, or a view in RENDERMODE_WHEN_DIRTY stepped by Choreographer) calls
// nativePresentOnDemand(true) once and then swaps only after frames for which
// nativeFrameDrawn() returns true; a static screen then costs one game step a frame.
// Every native belongs on the rendering thread: input arrives on the UI thread and is
// queued over (GLSurfaceView.queueEvent).

#include <jni.h>

#include <optional>
#include <string>
#include <vector>

#include "host_bridge.h"
#include "java_host.h"

namespace {

// Made at load and kept for the life of the process: destroying them at exit could race a
// frame still running on the rendering thread.
bridge::JavaHost* gHost = nullptr;
bridge::HostBridge* gBridge = nullptr;

void throwJava(JNIEnv* env, const char* className, const char* message) {
    jclass type = env->FindClass(className);
    if (!type) return;  // FindClass left its own exception pending
    env->ThrowNew(type, message);
    env->DeleteLocalRef(type);
}

std::optional<std::string> utf(JNIEnv* env, jstring text) {
    if (!text) return std::nullopt;
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (!chars) return std::nullopt;  // out of memory, already thrown
    std::string out(chars);
    env->ReleaseStringUTFChars(text, chars);
    return out;
}

// Hands one touch event to the bridge; malformed arrays throw back into Java and reach nothing.
void touches(JNIEnv* env, core::TouchPhase phase, jintArray ids, jfloatArray xs, jfloatArray ys) {
    if (!ids || !xs || !ys) {
        throwJava(env, "java/lang/NullPointerException", "touch arrays must not be null");
        return;
    }
    const jsize count = env->GetArrayLength(ids);
    if (env->GetArrayLength(xs) != count || env->GetArrayLength(ys) != count) {
        throwJava(env, "java/lang/IllegalArgumentException", "ids, xs and ys must have the same length");
        return;
    }
    if (!gBridge || count == 0) return;
    const auto n = static_cast<size_t>(count);
    std::vector<jint> id(n);
    std::vector<jfloat> x(n), y(n);
    env->GetIntArrayRegion(ids, 0, count, id.data());
    env->GetFloatArrayRegion(xs, 0, count, x.data());
    env->GetFloatArrayRegion(ys, 0, count, y.data());
    std::vector<core::TouchInput> fingers(n);
    for (size_t i = 0; i < n; ++i) fingers[i] = {int(id[i]), {float(x[i]), float(y[i])}};
    gBridge->touches(phase, fingers);
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_4) != JNI_OK) return JNI_ERR;
    if (!gHost) {
        gHost = new bridge::JavaHost(*vm);
        gBridge = new bridge::HostBridge(*gHost);
    }
    // The library's class loader is in reach only now and in calls from Java; without the
    // class here, the first nativeInit tries again.
    gHost->bind(*static_cast<JNIEnv*>(env));
    return JNI_VERSION_1_4;
}

JNIEXPORT jboolean JNICALL Java_org_shapepuzzle_host_PuzzleRenderer_nativeConfigure(JNIEnv* env, jclass,
                                                                                    jstring assetFolder,
                                                                                    jstring settingsFile) {
    if (!gBridge) return JNI_FALSE;
    bridge::BridgeConfig config;
    if (auto folder = utf(env, assetFolder)) config.assetRoot = *folder;
    if (env->ExceptionCheck()) return JNI_FALSE;
    if (auto file = utf(env, settingsFile)) config.settingsFile = *file;
    if (env->ExceptionCheck()) return JNI_FALSE;
    return gBridge->configure(std::move(config)) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_org_shapepuzzle_host_PuzzleRenderer_nativeInit(JNIEnv* env, jclass, jint width,
                                                                           jint height) {
    if (!gBridge) return;
    gHost->bind(*env);
    gBridge->surfaceCreated(int(width), int(height));
}

JNIEXPORT jboolean JNICALL Java_org_shapepuzzle_host_PuzzleRenderer_nativeRender(JNIEnv*, jclass) {
    return !gBridge || gBridge->frame() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_org_shapepuzzle_host_PuzzleRenderer_nativeStep(JNIEnv*, jclass, jdouble seconds) {
    return !gBridge || gBridge->step(double(seconds)) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_org_shapepuzzle_host_PuzzleRenderer_nativeFrameDrawn(JNIEnv*, jclass) {
    return gBridge && gBridge->frameDrawn() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_org_shapepuzzle_host_PuzzleRenderer_nativePresentOnDemand(JNIEnv*, jclass,
                                                                                    jboolean onDemand) {
    if (gBridge) gBridge->setPresentOnDemand(onDemand == JNI_TRUE);
}

JNIEXPORT void JNICALL Java_org_shapepuzzle_host_PuzzleRenderer_nativeTouchesBegin(JNIEnv* env, jclass, jintArray ids,
                                                                                   jfloatArray xs, jfloatArray ys) {
    touches(env, core::TouchPhase::Began, ids, xs, ys);
}

JNIEXPORT void JNICALL Java_org_shapepuzzle_host_PuzzleRenderer_nativeTouchesMove(JNIEnv* env, jclass, jintArray ids,
                                                                                  jfloatArray xs, jfloatArray ys) {
    touches(env, core::TouchPhase::Moved, ids, xs, ys);
}

JNIEXPORT void JNICALL Java_org_shapepuzzle_host_PuzzleRenderer_nativeTouchesEnd(JNIEnv* env, jclass, jintArray ids,
                                                                                 jfloatArray xs, jfloatArray ys) {
    touches(env, core::TouchPhase::Ended, ids, xs, ys);
}

JNIEXPORT void JNICALL Java_org_shapepuzzle_host_PuzzleRenderer_nativeTouchesCancel(JNIEnv* env, jclass, jintArray ids,
                                                                                    jfloatArray xs, jfloatArray ys) {
    touches(env, core::TouchPhase::Cancelled, ids, xs, ys);
}

JNIEXPORT void JNICALL Java_org_shapepuzzle_host_PuzzleRenderer_nativeBackPressed(JNIEnv*, jclass) {
    if (gBridge) gBridge->backPressed();
}

JNIEXPORT void JNICALL Java_org_shapepuzzle_host_PuzzleRenderer_nativePause(JNIEnv*, jclass) {
    if (gBridge) gBridge->paused();
}

JNIEXPORT void JNICALL Java_org_shapepuzzle_host_PuzzleRenderer_nativeResume(JNIEnv*, jclass) {
    if (gBridge) gBridge->resumed();
}

}  // extern "C"
