// open-URL into a VM started in this process, from the VM's own thread and from threads it
// has never seen, against the test host's PuzzleActivity.

#include "hosts/android/java_host.h"

#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <thread>

#include "engine/core/log.h"

#if defined(__SANITIZE_ADDRESS__)
// The VM keeps its own allocations until exit, which is no leak of ours.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

namespace {

// Starts the process's VM on the first call and hands out the same one afterwards; the thread that
// makes that call becomes the VM's own. A failed start is remembered as null, so each later call
// throws again instead of retrying.
JavaVM& vm() {
    static JavaVM* vm = [] {
        std::string classPath = "-Djava.class.path=" SHAPE_TEST_HOST_CLASSES;
        JavaVMOption options[1];
        // Only a pointer into classPath is stored, so the string has to outlive JNI_CreateJavaVM.
        options[0].optionString = classPath.data();
        JavaVMInitArgs args{JNI_VERSION_1_6, 1, options, JNI_FALSE};
        JavaVM* made = nullptr;
        void* env = nullptr;
        if (JNI_CreateJavaVM(&made, &env, &args) != JNI_OK) made = nullptr;
        return made;
    }();
    if (!vm) throw std::runtime_error("could not start a Java VM");
    return *vm;
}

// GetEnv looks up the calling thread's environment and attaches nothing, so call this only on a
// thread that is already attached.
JNIEnv& env() {
    void* env = nullptr;
    vm().GetEnv(&env, JNI_VERSION_1_4);
    return *static_cast<JNIEnv*>(env);
}

// FindClass gives a local reference, good only on its own thread; the global one made from it can
// be kept in the static for the whole run.
jclass activity() {
    static jclass type = [] {
        jclass local = env().FindClass(bridge::kHostClass);
        auto global = static_cast<jclass>(env().NewGlobalRef(local));
        env().DeleteLocalRef(local);
        return global;
    }();
    return type;
}

// PuzzleActivity.requests as text ("[a, b]"), cleared afterwards.
std::string takeRequests() {
    JNIEnv& e = env();
    jobject list = e.GetStaticObjectField(activity(), e.GetStaticFieldID(activity(), "requests", "Ljava/util/List;"));
    jclass listType = e.GetObjectClass(list);
    auto text =
        static_cast<jstring>(e.CallObjectMethod(list, e.GetMethodID(listType, "toString", "()Ljava/lang/String;")));
    e.CallVoidMethod(list, e.GetMethodID(listType, "clear", "()V"));
    const char* chars = e.GetStringUTFChars(text, nullptr);
    std::string out(chars);
    e.ReleaseStringUTFChars(text, chars);
    // The test's thread does not return to Java between calls, which is what would free local
    // references, so they are released by hand.
    e.DeleteLocalRef(text);
    e.DeleteLocalRef(listType);
    e.DeleteLocalRef(list);
    return out;
}

void failNextRequest() {
    env().SetStaticBooleanField(activity(), env().GetStaticFieldID(activity(), "failNext", "Z"), JNI_TRUE);
}

// Asking does not attach the thread, so the check leaves the state it reports unchanged.
bool threadAttached() {
    void* env = nullptr;
    return vm().GetEnv(&env, JNI_VERSION_1_4) == JNI_OK;
}

class JavaHostTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.bind(env()));
        // The list is a static of the Java class, shared by all tests in the process; emptying it
        // drops what an earlier test left.
        takeRequests();
    }
    bridge::JavaHost host{vm()};
};

TEST_F(JavaHostTest, RequestsReachTheHostUnchangedFromAnyThread) {
    host.openURL("ca-app-pub-1/2");
    // Both start as true, so the false expected below can only come from the thread having run.
    bool attachedBefore = true, attachedAfter = true;
    std::thread native([&] {
        attachedBefore = threadAttached();
        host.openURL("Admob_Intertitial");
        attachedAfter = threadAttached();
    });
    // Joining first makes the order of the two requests certain and lets the flags be read.
    native.join();
    EXPECT_EQ(takeRequests(), "[ca-app-pub-1/2, Admob_Intertitial]");
    EXPECT_FALSE(attachedBefore);
    EXPECT_FALSE(attachedAfter) << "a thread attached for the call is detached again";
    EXPECT_TRUE(threadAttached()) << "the VM's own thread stays attached";
}

TEST_F(JavaHostTest, AHostThatThrowsLeavesNoExceptionPending) {
    for (bool onNewThread : {false, true}) {
        failNextRequest();
        bool pending = true;
        // On a new thread GetEnv finds no environment once the call has detached it, so e stays
        // null and pending becomes false; on the VM's thread ExceptionCheck decides. The second
        // request shows that the host still works after the throw.
        auto call = [&] {
            host.openURL("first");
            void* e = nullptr;
            vm().GetEnv(&e, JNI_VERSION_1_4);
            pending = e && static_cast<JNIEnv*>(e)->ExceptionCheck();
            host.openURL("second");
        };
        if (onNewThread)
            std::thread(call).join();
        else
            call();
        EXPECT_FALSE(pending) << (onNewThread ? "new thread" : "VM thread");
        EXPECT_FALSE(env().ExceptionCheck());
        EXPECT_EQ(takeRequests(), "[first, second]") << (onNewThread ? "new thread" : "VM thread");
    }
}

// No fixture here, so bind is never called. The warning count belongs to the process, hence the
// difference: two dropped requests must add one.
TEST(JavaHostUnbound, DropsRequestsWithOneWarning) {
    bridge::JavaHost host(vm());
    const int before = core::warningCount();
    host.openURL("Admob_Intertitial");
    host.openURL("Admob_Intertitial");
    EXPECT_EQ(core::warningCount() - before, 1);
    EXPECT_EQ(takeRequests(), "[]");
}

}  // namespace
