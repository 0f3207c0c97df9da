/*
 * Builds one string from a run's options and result: a summary line of counts for every run, and
 * for a failed one also the failure, its starting state and the event list, one per line.
 */
#pragma once
// How the monkey's test and its soak program print a run.

#include <string>

#include "monkey.h"

namespace monkey {

inline std::string report(const RunOptions& options, const RunResult& r) {
    // The 21 is written out here and again in monkey_test.cpp's screensSeen check, so both change
    // together.
    std::string s = "monkey seed " + std::to_string(options.seed) + ": " + std::to_string(r.stats.events) +
                    " events, " + std::to_string(r.stats.frames) + " frames, " + std::to_string(r.stats.launches) +
                    " launches, " + std::to_string(r.stats.sceneChanges) + " screens entered, " +
                    std::to_string(r.stats.levelsCompleted) + " levels finished, " +
                    std::to_string(r.stats.screensSeen.size()) + " of 21 screens seen\n";
    if (r.clean) return s;
    // Segments count from zero: failingSegment 0 prints as launch 1.
    s += "FAILED in launch " + std::to_string(r.failingSegment + 1) + ": " + r.failure + "\n";
    s += "shortest failing list (" + std::to_string(r.shortest.size()) + " events, from a launch with seed " +
         std::to_string(r.start.seed) + ", balloon counter " + std::to_string(r.start.balloonCounter) +
         (r.start.settingsText.empty() ? ", no settings file" : ", this settings file:\n" + r.start.settingsText) + "):\n";
    for (const Event& e : r.shortest) s += "  " + describe(e) + "\n";
    return s;
}

}  // namespace monkey
