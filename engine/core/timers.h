#pragma once
// Per-screen timers. A call is named by a key (the method it stands for); scheduling a key that
// is already pending only changes its interval, it never adds a second call.

#include <functional>
#include <string>
#include <vector>

namespace core {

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
    };
    Entry* find(const std::string& key);
    const Entry* find(const std::string& key) const;
    void add(const std::string& key, double interval, bool repeat, std::function<void(double)> fn);

    std::vector<Entry> entries_;
    std::vector<Entry> incoming_;
    bool stepping_ = false;
};

}  // namespace core
