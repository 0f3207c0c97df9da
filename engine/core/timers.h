#pragma once
// Per-screen timers. A call is named by a key (the method it stands for); scheduling a key that
// is already pending only changes its interval, it never adds a second call.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace core {

// The frame loop's walk over the tree. Timers and actions started during a walk wait for the
// next frame wherever their node sits in the walk, so the order of the tree never shifts
// anything by a frame.
struct UpdatePass {
    static void begin();
    static void end();
    static bool active();
    static uint64_t current();
};

class Timers {
public:
    // Calls `fn` once, `delay` seconds from now.
    void once(const std::string& key, double delay, std::function<void()> fn);
    // Calls `fn(elapsed)` every `interval` seconds until cancelled.
    void every(const std::string& key, double interval, std::function<void(double)> fn);
    void cancel(const std::string& key);
    void cancelAll();
    bool pending(const std::string& key) const;
    size_t size() const;

    // Called by the engine once per frame. Safe against call-backs that schedule or cancel.
    void step(double dt);

private:
    struct Entry {
        std::string key;
        double interval;
        double elapsed;
        bool repeat;
        bool cancelled;
        std::function<void(double)> fn;
        uint64_t pass = 0;  // the walk it was added in
    };
    Entry* find(const std::string& key);
    const Entry* find(const std::string& key) const;
    void add(const std::string& key, double interval, bool repeat, std::function<void(double)> fn);

    std::vector<Entry> entries_;
    std::vector<Entry> incoming_;  // added during a walk or a step: join at the next step
    bool stepping_ = false;
};

}  // namespace core
