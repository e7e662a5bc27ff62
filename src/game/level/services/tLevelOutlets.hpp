#pragma once

// The outlets the level speaks through while the sound, HUD, post-effect and profile parts of
// the game are not wired to it: sound events and states by id (and the surface switch of a sound
// source), movie functions of the players' HUDs by path, the exposure boost of the players'
// viewports and the levels recorded in the primary player's profile. Each records what it is asked, in order,
// keeping the latest calls only (a level that runs for hours must not grow them without end); the parts that
// own the real outlets derive from these and install themselves on the level's host.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tVector.hpp"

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
            cSwitch,
            cNamedEvent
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
    // A sound event by name on the application's global audio source.
    virtual void fPostNamedEvent(const char* name)
    {
        fRecordCall(mCalls, tCall{tCall::cNamedEvent, 0, 0, name});
    }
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

// The floating text a player spawns in the world.
struct tLevelText
{
    std::string mText;
    Ekr::Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec4f mColour{1.0f, 1.0f, 1.0f, 1.0f};
    Ekr::f32 mScale = 1.0f;
    // Seconds; 0 or less never expires.
    Ekr::f32 mLifetime = 0.0f;
    bool mFlyOff = false;
};

// The primary player's profile as the level writes it: the campaign levels played.
class tLevelProfile
{
public:
    struct tLevelRecord
    {
        Ekr::s32 mLevelNumber;
        Ekr::s32 mSubIndex;
        bool operator==(const tLevelRecord&) const = default;
    };

    virtual ~tLevelProfile() = default;
    virtual void fRecordLevel(Ekr::s32 levelNumber, Ekr::s32 subIndex)
    {
        fRecordCall(mLevels, tLevelRecord{levelNumber, subIndex});
    }

    std::vector<tLevelRecord> mLevels;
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
