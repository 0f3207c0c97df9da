#pragma once
// The host's side of open-URL: a static `void openURL(String)` of the host's activity class,
// reached through the virtual machine the library was loaded into.

#include <jni.h>

#include <string>

#include "engine/core/host_services.h"

namespace bridge {

// The Java class that receives open-URL requests, in JNI spelling.
inline constexpr const char* kHostClass = "org/shapepuzzle/host/PuzzleActivity";

class JavaHost final : public core::HostServices {
public:
    // Lives as long as the process: the global reference it keeps is never released, since
    // the VM may be gone by the time static objects are destroyed.
    explicit JavaHost(JavaVM& vm) : vm_(vm) {}
    JavaHost(const JavaHost&) = delete;
    JavaHost& operator=(const JavaHost&) = delete;

    // Finds the host class and its openURL through `env` and keeps the class as a global
    // reference. Called at load time, where the library's class loader is in reach, and again
    // on the first surface if the class was not found then. True once it is found.
    bool bind(JNIEnv& env);

    // Calls the host's openURL on the calling thread, attaching it to the VM for the call if
    // it is not attached. A Java exception thrown by the host is cleared and reported.
    void openURL(const std::string& request) override;

private:
    JavaVM& vm_;
    jclass hostClass_ = nullptr;  // global reference
    jmethodID openURL_ = nullptr;
    bool reportedUnbound_ = false;
};

}  // namespace bridge
