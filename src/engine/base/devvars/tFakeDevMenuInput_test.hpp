#pragma once

// A user's input as the dev-menu tests set it: which buttons and keys went down, are held
// and for how long, and where the sticks stand.

#include "engine/base/devvars/tDevMenuInput.hpp"

#include <map>

namespace Ekr
{
class tFakeDevMenuInput : public tDevMenuInput
{
public:
    bool fPadButtonWentDown(u32 mask) const override { return (mPadDown & mask) != 0; }
    bool fPadButtonHeldFor(u32 mask, u32 samples) const override
    {
        const auto found = mPadHeldSamples.find(mask);
        return found != mPadHeldSamples.end() && found->second > samples;
    }
    bool fPadButtonHeld(u32 mask) const override { return (mPadHeld & mask) != 0; }
    f32 fPadStick(u32 stick) const override { return mSticks[stick]; }
    bool fKeyWentDown(u32 key) const override { return mKeysDown.count(key) != 0; }
    bool fKeyHeld(u32 key) const override { return fKeyHeldFrames(key) != 0; }
    u32 fKeyHeldFrames(u32 key) const override
    {
        const auto found = mKeyFrames.find(key);
        return found != mKeyFrames.end() ? found->second : 0;
    }

    // One frame of a key: it went down on the first frame and counts frames while held.
    void fHoldKey(u32 key)
    {
        const u32 frames = ++mKeyFrames[key];
        mKeysDown.erase(key);
        if (frames == 1)
        {
            mKeysDown[key] = true;
        }
    }
    void fPressKey(u32 key)
    {
        fReleaseAll();
        fHoldKey(key);
    }
    void fReleaseAll()
    {
        mKeysDown.clear();
        mKeyFrames.clear();
        mPadDown = 0;
        mPadHeld = 0;
        mPadHeldSamples.clear();
    }

    u32 mPadDown = 0;
    u32 mPadHeld = 0;
    std::map<u32, u32> mPadHeldSamples;
    std::map<u32, bool> mKeysDown;
    std::map<u32, u32> mKeyFrames;
    f32 mSticks[4] = {};
};
} // namespace Ekr
