#pragma once
// Named notifications. Observers are keyed by an owner pointer so a screen can remove all of
// its observers in its destructor.

#include <functional>
#include <string>
#include <vector>

namespace core {

class NotificationCenter {
public:
    void addObserver(const std::string& name, const void* owner, std::function<void()> fn);
    void removeObservers(const void* owner);
    // Calls every observer of `name`, in the order they were added. Observers added or removed
    // by a call take effect from the next post.
    void post(const std::string& name);
    // Names posted so far, in order; tests read it.
    const std::vector<std::string>& posted() const { return posted_; }

private:
    struct Observer {
        std::string name;
        const void* owner;
        std::function<void()> fn;
    };
    std::vector<Observer> observers_;
    std::vector<std::string> posted_;
};

}  // namespace core
