/*
 * Keeps observers in one flat list, in order of registration, and matches them by name at each
 * post.
 */
#include "notification_center.h"

namespace core {

void NotificationCenter::addObserver(const std::string& name, const void* owner, std::function<void()> fn) {
    observers_.push_back({name, owner, std::move(fn)});
}

void NotificationCenter::removeObservers(const void* owner) {
    std::erase_if(observers_, [owner](const Observer& o) { return o.owner == owner; });
}

void NotificationCenter::post(const std::string& name) {
    posted_.push_back(name);
    // Looping over a copy keeps the iteration valid when a call-back changes observers_.
    const auto snapshot = observers_;
    for (const auto& o : snapshot)
        if (o.name == name) o.fn();
}

}  // namespace core
