#pragma once

// The notification line a local player sees on his screen: texts spawned while it is visible,
// for the HUD to show. Hiding it clears what it showed; texts spawned while hidden are dropped.
// The player makes it as the level spawns; the shell camera hides it while it runs. Main
// thread only.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tVector.hpp"

#include <string>
#include <vector>

namespace Gav::Gui
{
class tScreenSpaceNotification : public Ekr::tRefCounter
{
public:
    struct tText
    {
        std::string mText;
        Ekr::Math::tVec4f mColour{1.0f, 1.0f, 1.0f, 1.0f};
    };

    void fSetVisible(bool visible)
    {
        mVisible = visible;
        if (!visible)
        {
            mTexts.clear();
        }
    }
    bool fVisible() const noexcept { return mVisible; }
    void fSpawnText(const std::string& text, const Ekr::Math::tVec4f& colour)
    {
        // The latest few are what the line shows.
        constexpr size_t cKept = 16;
        if (!mVisible)
        {
            return;
        }
        if (mTexts.size() >= cKept)
        {
            mTexts.erase(mTexts.begin());
        }
        mTexts.push_back(tText{text, colour});
    }
    const std::vector<tText>& fTexts() const noexcept { return mTexts; }

private:
    bool mVisible = true;
    std::vector<tText> mTexts;
};
using tScreenSpaceNotificationPtr = Ekr::tRefCounterPtr<tScreenSpaceNotification>;
} // namespace Gav::Gui
