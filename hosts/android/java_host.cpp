#include "java_host.h"

#include "engine/core/log.h"

namespace bridge {
namespace {

// The thread's environment, attaching the thread for the duration of one call when it is
// not attached yet; detaches again on destruction.
class ThreadEnv {
public:
    explicit ThreadEnv(JavaVM& vm) : vm_(vm) {
        void* env = nullptr;
        const jint status = vm_.GetEnv(&env, JNI_VERSION_1_4);
        if (status == JNI_OK) {
            env_ = static_cast<JNIEnv*>(env);
        } else if (status == JNI_EDETACHED) {
            // The NDK's jni.h takes JNIEnv**, the JDK's void**.
#ifdef __ANDROID__
            if (vm_.AttachCurrentThread(&env_, nullptr) == JNI_OK) attached_ = true;
#else
            if (vm_.AttachCurrentThread(&env, nullptr) == JNI_OK) env_ = static_cast<JNIEnv*>(env), attached_ = true;
#endif
            if (!attached_) env_ = nullptr;
        }
    }
    ~ThreadEnv() {
        if (attached_) vm_.DetachCurrentThread();
    }
    ThreadEnv(const ThreadEnv&) = delete;
    ThreadEnv& operator=(const ThreadEnv&) = delete;

    JNIEnv* get() const { return env_; }

private:
    JavaVM& vm_;
    JNIEnv* env_ = nullptr;
    bool attached_ = false;
};

// Clears a pending exception; true if there was one.
bool clearException(JNIEnv& env) {
    if (!env.ExceptionCheck()) return false;
    env.ExceptionClear();
    return true;
}

}  // namespace

bool JavaHost::bind(JNIEnv& env) {
    if (hostClass_) return true;
    jclass local = env.FindClass(kHostClass);
    if (clearException(env) || !local) return false;
    const jmethodID method = env.GetStaticMethodID(local, "openURL", "(Ljava/lang/String;)V");
    if (clearException(env) || !method) {
        env.DeleteLocalRef(local);
        return false;
    }
    hostClass_ = static_cast<jclass>(env.NewGlobalRef(local));
    env.DeleteLocalRef(local);
    if (!hostClass_) return false;
    openURL_ = method;
    return true;
}

void JavaHost::openURL(const std::string& request) {
    if (!hostClass_) {
        if (!reportedUnbound_)
            core::warn(std::string("no static openURL(String) in ") + kHostClass + "; requests are dropped");
        reportedUnbound_ = true;
        return;
    }
    ThreadEnv thread(vm_);
    JNIEnv* env = thread.get();
    if (!env) {
        core::warn("open-URL: this thread cannot reach the Java VM");
        return;
    }
    // The requests are plain ASCII, which modified UTF-8 spells the same.
    jstring text = env->NewStringUTF(request.c_str());
    if (clearException(*env) || !text) {
        core::warn("open-URL: could not make a Java string");
        return;
    }
    env->CallStaticVoidMethod(hostClass_, openURL_, text);
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();  // the host's stack trace, for its developer
        env->ExceptionClear();
        core::warn("open-URL: the host's openURL threw");
    }
    env->DeleteLocalRef(text);
}

}  // namespace bridge
