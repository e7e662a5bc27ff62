#pragma once

// The level's wave manager: it owns the level's wave lists and updates them each frame. In
// versus play one list per team. The level creates it, updates it from ActST, pauses every
// list once the match has ended and shuts it down when play ends.

#include "game/level/tWaveList.hpp"

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <vector>

namespace Gav
{
class tWaveManager : public Ekr::tRefCounter
{
public:
    explicit tWaveManager(const char* name, bool versus = false) : mName(name), mVersus(versus ? 1 : 0) {}

    const Ekr::tStringPtr& fName() const noexcept { return mName; }
    bool fIsVersus() const noexcept { return mVersus != 0; }

    void fUpdate(Ekr::f32 frameTime) noexcept
    {
        ++mUpdates;
        mTime += frameTime;
    }
    void fPauseAll() noexcept { ++mPauses; }
    // The versus manager lets go of its lists; the plain one keeps them.
    void fShutDown() noexcept { ++mShutDowns; }

    Ekr::u32 fUpdates() const noexcept { return mUpdates; }
    Ekr::u32 fPauses() const noexcept { return mPauses; }
    Ekr::u32 fShutDowns() const noexcept { return mShutDowns; }

    // A new wave list for the player of that id, registered with the manager.
    tWaveListPtr fCreateWaveListForPlayer(Ekr::s32 playerId)
    {
        return mLists.emplace_back(new tWaveList(playerId));
    }
    const std::vector<tWaveListPtr>& fLists() const noexcept { return mLists; }

private:
    Ekr::tStringPtr mName;
    Ekr::u32 mVersus = 0;
    Ekr::u32 mUpdates = 0;
    Ekr::u32 mPauses = 0;
    Ekr::u32 mShutDowns = 0;
    Ekr::f32 mTime = 0.0f;
    std::vector<tWaveListPtr> mLists;
};
using tWaveManagerPtr = Ekr::tRefCounterPtr<tWaveManager>;
} // namespace Gav
