#pragma once

// The run-time side of a motion map as AI goals see it: named blend inputs that listeners
// (goals driving a motion state) attach to and that tell them when a one-shot animation ends.
// This holds only the inputs; the blend tree that drives them is built by the animation code.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <memory>
#include <vector>

namespace Ekr::Anim
{
class tMotionStateListener
{
public:
    virtual ~tMotionStateListener() = default;
    virtual void fOnOneShotEnd() = 0;
};

class tBlendInput
{
public:
    tBlendInput(const tStringPtr& name, bool oneShot) : mName(name), mOneShot(oneShot) {}

    // Duplicates are not checked.
    void fAddListener(tMotionStateListener* listener) { mListeners.push_back(listener); }
    // Removes the first occurrence; the last listener takes its place.
    void fRemoveListener(tMotionStateListener* listener);
    // Starts the input's animation again.
    void fRestart() noexcept { ++mRestarts; }
    // Tells every listener, in order (on a copy: listeners may detach while told).
    void fNotifyListeners();
    void fNotifyIfOneShot()
    {
        if (mOneShot)
        {
            fNotifyListeners();
        }
    }

    const tStringPtr& fName() const noexcept { return mName; }
    u32 fListenerCount() const noexcept { return static_cast<u32>(mListeners.size()); }
    u32 fRestartCount() const noexcept { return mRestarts; }

private:
    tStringPtr mName;
    bool mOneShot;
    u32 mRestarts = 0;
    std::vector<tMotionStateListener*> mListeners;
};

class tMotionMapInstance : public tRefCounter
{
public:
    tBlendInput* fFindBlendInput(const tStringPtr& name) const noexcept;
    tBlendInput& fAddBlendInput(const tStringPtr& name, bool oneShot);

private:
    std::vector<std::unique_ptr<tBlendInput>> mInputs;
};
} // namespace Ekr::Anim
