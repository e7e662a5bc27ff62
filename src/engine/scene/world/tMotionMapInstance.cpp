#include "engine/scene/world/tMotionMapInstance.hpp"

namespace Ekr::Anim
{
void tBlendInput::fRemoveListener(tMotionStateListener* listener)
{
    for (std::size_t i = 0; i < mListeners.size(); ++i)
    {
        if (mListeners[i] == listener)
        {
            mListeners[i] = mListeners.back();
            mListeners.pop_back();
            return;
        }
    }
}

void tBlendInput::fNotifyListeners()
{
    const std::vector<tMotionStateListener*> listeners = mListeners;
    for (tMotionStateListener* listener : listeners)
    {
        listener->fOnOneShotEnd();
    }
}

tBlendInput* tMotionMapInstance::fFindBlendInput(const tStringPtr& name) const noexcept
{
    for (const std::unique_ptr<tBlendInput>& input : mInputs)
    {
        if (input->fName() == name)
        {
            return input.get();
        }
    }
    return nullptr;
}

tBlendInput& tMotionMapInstance::fAddBlendInput(const tStringPtr& name, bool oneShot)
{
    mInputs.push_back(std::make_unique<tBlendInput>(name, oneShot));
    return *mInputs.back();
}
} // namespace Ekr::Anim
