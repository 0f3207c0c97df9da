#pragma once
// What the game asks of the application that hosts it.

#include <string>
#include <vector>

#include "geometry.h"

namespace core {

class HostServices {
public:
    virtual ~HostServices() = default;
    // Hands `request` to the host unchanged; the host decides what it means.
    virtual void openURL(const std::string& request) = 0;
    // Whether every asset file is in place. A host that streams them in after the first screen
    // (the browser) answers false until the last has arrived; the others always have them.
    virtual bool assetsArrived() const { return true; }
    // The player pressed the button at `where` (design units) for a screen whose files are
    // still coming; the game goes on once assetsArrived(). The host may show that it waits.
    virtual void waitingForAssets(Vec2 where) { (void)where; }
};

// Keeps every request; the script driver and the tests read them back.
class RecordingHost final : public HostServices {
public:
    void openURL(const std::string& request) override { requests.push_back(request); }
    std::vector<std::string> requests;
};

}  // namespace core
