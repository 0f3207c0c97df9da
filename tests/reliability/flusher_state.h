#pragma once
// What the settings flusher has on disk after its flush number n (see settings_flusher.cpp).

#include <algorithm>
#include <string>

#include "engine/core/settings_store.h"

namespace reliability {

inline constexpr int kSlots = 64;

inline std::string slotKey(int m) { return "slot" + std::to_string(m); }

inline core::SettingsMap flusherState(int n) {
    core::SettingsMap state;
    if (n <= 0) return state;
    state["count"] = n;
    for (int i = std::max(1, n - kSlots + 1); i <= n; ++i) state[slotKey(i % kSlots)] = i;
    return state;
}

}  // namespace reliability
