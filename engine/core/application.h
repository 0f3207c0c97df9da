#pragma once
// The game's application object: it hears about launch and the trips to the background.

namespace core {

class Application {
public:
    virtual ~Application() = default;
    virtual bool launched() = 0;
    virtual void enteredBackground() = 0;
    virtual void willEnterForeground() = 0;
};

}  // namespace core
