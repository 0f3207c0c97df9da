#pragma once
// What the game asks of the application that hosts it.

#include <string>
#include <vector>

namespace core {

class HostServices {
public:
    virtual ~HostServices() = default;
    // Hands `request` to the host unchanged; the host decides what it means.
    virtual void openURL(const std::string& request) = 0;
};

// Keeps every request; the script driver and the tests read them back.
class RecordingHost final : public HostServices {
public:
    void openURL(const std::string& request) override { requests.push_back(request); }
    std::vector<std::string> requests;
};

}  // namespace core
