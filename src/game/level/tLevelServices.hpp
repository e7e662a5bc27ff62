#pragma once

// The three outlets the level speaks through while the sound, HUD and post-effect parts of the
// game are not wired to it: sound events and states by id (and the surface switch of a sound
// source), movie functions of the players' HUDs by path, and the exposure boost of the players'
// viewports. Each records what it is asked, in order, keeping the latest calls only (a level
// that runs for hours must not grow them without end); the parts that own the real outlets
// derive from these and install themselves on the level's host.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace Ekr
{
class tEntity;
}

namespace Gav
{
// Appends the call, first dropping the older half of a full record.
template <typename T>
void fRecordCall(std::vector<T>& calls, T call)
{
    constexpr std::size_t cKept = 1024;
    if (calls.size() >= cKept)
    {
        calls.erase(calls.begin(), calls.begin() + cKept / 2);
    }
    calls.push_back(std::move(call));
}

class tLevelSound
{
public:
    struct tCall
    {
        enum tKind : Ekr::u32
        {
            cEvent,
            cState,
            cSwitch
        };
        tKind mKind;
        Ekr::u32 mId;    // the event, or the state group
        Ekr::u32 mValue; // the state
        std::string mText;
        bool operator==(const tCall&) const = default;
    };

    virtual ~tLevelSound() = default;
    // A sound event on the application's audio source.
    virtual void fPostEvent(Ekr::u32 eventId) { fRecordCall(mCalls, tCall{tCall::cEvent, eventId, 0, {}}); }
    virtual void fSetState(Ekr::u32 group, Ekr::u32 state)
    {
        fRecordCall(mCalls, tCall{tCall::cState, group, state, {}});
    }
    // The switch group of the sound source carried by the entity.
    virtual void fSetSwitch(Ekr::tEntity&, const char* group, const Ekr::tStringPtr& value)
    {
        fRecordCall(mCalls, tCall{tCall::cSwitch, 0, 0, std::string(group) + "=" + value.fCStr()});
    }

    std::vector<tCall> mCalls;
};

class tLevelHud
{
public:
    struct tCall
    {
        Ekr::s32 mPlayer; // index in the application's player list; -1 for every local player
        std::string mPath;
        std::string mArgument;
        bool operator==(const tCall&) const = default;
    };

    virtual ~tLevelHud() = default;
    // Calls the movie function at the path on the player's in-game HUD.
    virtual void fCall(Ekr::s32 player, const char* path, const std::string& argument = {})
    {
        fRecordCall(mCalls, tCall{player, path, argument});
    }

    std::vector<tCall> mCalls;
};

class tLevelPostEffects
{
public:
    virtual ~tLevelPostEffects() = default;
    // The exposure factor of every local player's viewport.
    virtual void fSetExposure(Ekr::f32 exposure) { fRecordCall(mExposures, exposure); }

    std::vector<Ekr::f32> mExposures;
};
} // namespace Gav
