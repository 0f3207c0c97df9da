// The library's JNI surface: JNI_OnLoad and the static natives of the host's class
// org.shapepuzzle.host.PuzzleRenderer (a GLSurfaceView.Renderer on Android), each a thin
// wrapper over the one HostBridge. Every native belongs on the rendering thread; the host
// queues input over from its UI thread (GLSurfaceView.queueEvent). Open-URL requests go to
// the static PuzzleActivity.openURL(String).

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

// Keeps the VM for calls back into the host; JNI 1.4.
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

// nativeConfigure(String assetFolder, String settingsFile): before the first surface only; false after.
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

// nativeInit(int width, int height): from onSurfaceCreated; the first starts the game, later ones
// restore graphics for a surface made again (of any size).
JNIEXPORT void JNICALL Java_org_shapepuzzle_host_PuzzleRenderer_nativeInit(JNIEnv* env, jclass, jint width,
                                                                           jint height) {
    if (!gBridge) return;
    gHost->bind(*env);
    gBridge->surfaceCreated(int(width), int(height));
}

// nativeRender(): one frame on the library's clock, from onDrawFrame; false once the game has
// ended, and the host then finishes.
JNIEXPORT jboolean JNICALL Java_org_shapepuzzle_host_PuzzleRenderer_nativeRender(JNIEnv*, jclass) {
    return !gBridge || gBridge->frame() ? JNI_TRUE : JNI_FALSE;
}

// nativeStep(double seconds): one frame of the host's own timing (clamped); false once ended.
JNIEXPORT jboolean JNICALL Java_org_shapepuzzle_host_PuzzleRenderer_nativeStep(JNIEnv*, jclass, jdouble seconds) {
    return !gBridge || gBridge->step(double(seconds)) ? JNI_TRUE : JNI_FALSE;
}

// nativeFrameDrawn(): whether the last frame drew a new picture (an unchanged one draws nothing).
JNIEXPORT jboolean JNICALL Java_org_shapepuzzle_host_PuzzleRenderer_nativeFrameDrawn(JNIEnv*, jclass) {
    return gBridge && gBridge->frameDrawn() ? JNI_TRUE : JNI_FALSE;
}

// nativePresentOnDemand(boolean): true for a host that swaps only when nativeFrameDrawn says so;
// by default (a view swapping after every onDrawFrame) each frame leaves the whole picture.
JNIEXPORT void JNICALL Java_org_shapepuzzle_host_PuzzleRenderer_nativePresentOnDemand(JNIEnv*, jclass,
                                                                                    jboolean onDemand) {
    if (gBridge) gBridge->setPresentOnDemand(onDemand == JNI_TRUE);
}

// nativeTouches{Begin,Move,End,Cancel}(int[] ids, float[] xs, float[] ys): surface pixels from the
// top left; null or unequal arrays throw back into Java.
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

// nativeBackPressed(): the Back key.
JNIEXPORT void JNICALL Java_org_shapepuzzle_host_PuzzleRenderer_nativeBackPressed(JNIEnv*, jclass) {
    if (gBridge) gBridge->backPressed();
}

// nativeKeyDown(int), nativeKeyUp(int): a key or gamepad button by its KeyEvent.KEYCODE_* code
// (d-pad and arrows, Enter, Space, Tab, Escape, the gamepad's buttons; see androidKey()).
JNIEXPORT void JNICALL Java_org_shapepuzzle_host_PuzzleRenderer_nativeKeyDown(JNIEnv*, jclass, jint keyCode) {
    if (gBridge) gBridge->key(keyCode, true);
}

JNIEXPORT void JNICALL Java_org_shapepuzzle_host_PuzzleRenderer_nativeKeyUp(JNIEnv*, jclass, jint keyCode) {
    if (gBridge) gBridge->key(keyCode, false);
}

// nativeResting(): nobody played for 3 minutes; nothing draws until the next input.
JNIEXPORT jboolean JNICALL Java_org_shapepuzzle_host_PuzzleRenderer_nativeResting(JNIEnv*, jclass) {
    return gBridge && gBridge->resting();
}

// nativePause(), nativeResume(): background and foreground.
JNIEXPORT void JNICALL Java_org_shapepuzzle_host_PuzzleRenderer_nativePause(JNIEnv*, jclass) {
    if (gBridge) gBridge->paused();
}

JNIEXPORT void JNICALL Java_org_shapepuzzle_host_PuzzleRenderer_nativeResume(JNIEnv*, jclass) {
    if (gBridge) gBridge->resumed();
}

// nativeSetLanguage(String tags): the device's languages, best first ("de-DE,en-US", as
// LocaleList.toLanguageTags() gives them; null is none); at any time, the next screen follows.
JNIEXPORT void JNICALL Java_org_shapepuzzle_host_PuzzleRenderer_nativeSetLanguage(JNIEnv* env, jclass, jstring tags) {
    const auto text = utf(env, tags);
    if (env->ExceptionCheck()) return;
    bridge::HostBridge::setLanguage(text ? *text : std::string());
}

}  // extern "C"
