#pragma once

// One state of the application (a level load, the front end, play): one is current at a time,
// begins once when it becomes current and ticks every frame. Setting the next state takes
// effect at the start of the next frame.

#include "engine/base/core/tRefCounter.hpp"

namespace Ekr
{
class tApplication;

class tApplicationState : public tRefCounter
{
public:
    explicit tApplicationState(tApplication& application) noexcept : mApplication(application) {}
    ~tApplicationState() override = default;

    virtual void fBegin() {}
    virtual void fTick() {}

    // Makes the state the application's next.
    void fSetNextState(tApplicationState* state);

    tApplication& fApplication() const noexcept { return mApplication; }

private:
    tApplication& mApplication;
};
using tApplicationStatePtr = tRefCounterPtr<tApplicationState>;
} // namespace Ekr
