/*
 * Counts each pending call's time up by the dt given to step() and runs its function once the
 * interval is reached. New calls go straight into entries_, or wait in incoming_ while a step or a
 * walk is running. Cancelling only sets a flag that lookups pass over; the entry itself goes at a
 * later clean-up in step().
 */
#include "timers.h"

#include <algorithm>

namespace core {
namespace {
// Absorbs rounding in the running sum: ten steps of 0.1 add up to 0.9999999999999999, and an
// interval of 1.0 still fires on the tenth.
constexpr double kEpsilon = 1e-9;
uint64_t gPass = 0;
bool gInPass = false;
}  // namespace

void UpdatePass::begin() { ++gPass, gInPass = true; }
void UpdatePass::end() { gInPass = false; }
bool UpdatePass::active() { return gInPass; }
uint64_t UpdatePass::current() { return gPass; }

Timers::Entry* Timers::find(const std::string& key) {
    for (auto* list : {&entries_, &incoming_})
        for (auto& e : *list)
            if (!e.cancelled && e.key == key) return &e;
    return nullptr;
}

const Timers::Entry* Timers::find(const std::string& key) const {
    return const_cast<Timers*>(this)->find(key);
}

void Timers::add(const std::string& key, double interval, bool repeat, std::function<void(double)> fn) {
    // A pending key keeps its elapsed time, its repeat flag and its old function; the new `fn` is
    // dropped.
    if (Entry* e = find(key)) {
        e->interval = interval;
        return;
    }
    Entry entry{key, interval, 0.0, repeat, false, std::move(fn), UpdatePass::current()};
    (stepping_ || UpdatePass::active() ? incoming_ : entries_).push_back(std::move(entry));
}

void Timers::once(const std::string& key, double delay, std::function<void()> fn) {
    add(key, delay, false, [fn = std::move(fn)](double) { fn(); });
}

void Timers::every(const std::string& key, double interval, std::function<void(double)> fn) {
    add(key, interval, true, std::move(fn));
}

void Timers::cancel(const std::string& key) {
    while (Entry* e = find(key)) e->cancelled = true;
}

void Timers::cancelAll() {
    for (auto& e : entries_) e.cancelled = true;
    for (auto& e : incoming_) e.cancelled = true;
}

bool Timers::pending(const std::string& key) const { return find(key) != nullptr; }

size_t Timers::size() const {
    auto live = [](const Entry& e) { return !e.cancelled; };
    return size_t(std::count_if(entries_.begin(), entries_.end(), live) +
                  std::count_if(incoming_.begin(), incoming_.end(), live));
}

void Timers::step(double dt) {
    // Calls added since the last step join now, except those added during this very walk.
    if (!incoming_.empty()) {
        const bool inPass = UpdatePass::active();
        std::vector<Entry> waiting;
        for (auto& e : incoming_) {
            // An entry added in walk 7 keeps waiting if this step also runs in walk 7, and joins
            // in walk 8.
            if (e.cancelled) continue;
            (inPass && e.pass == UpdatePass::current() ? waiting : entries_).push_back(std::move(e));
        }
        incoming_ = std::move(waiting);
    }
    stepping_ = true;
    // Index loop: a call-back may cancel entries, and new ones wait in incoming_.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].cancelled) continue;
        entries_[i].elapsed += dt;
        while (!entries_[i].cancelled && entries_[i].elapsed + kEpsilon >= entries_[i].interval) {
            Entry& e = entries_[i];
            double elapsed = e.repeat ? e.interval : e.elapsed;
            // Keeping the remainder lets a long frame catch up: interval 0.5 and elapsed 1.2 give
            // two calls of 0.5 and leave 0.2.
            if (e.repeat && e.interval > 0) e.elapsed -= e.interval; else e.elapsed = 0;
            // Flagged before the call, so the function can schedule its own key again as a new
            // entry.
            if (!e.repeat) e.cancelled = true;
            auto fn = e.fn;  // the call may cancel (and so release) this entry
            fn(elapsed);
            // A zero interval is due again at once, so without this the loop would spin until
            // something cancelled the entry.
            if (entries_[i].repeat && entries_[i].interval <= 0) break;  // once a frame at most
        }
    }
    stepping_ = false;
    std::erase_if(entries_, [](const Entry& e) { return e.cancelled; });
}

}  // namespace core
