#pragma once

// What the network manager asks of the application and its game session object: loading the
// front end or the match's level, preparing the lobby modes, the team-win reaction of a lost
// peer, forcing a local player out, the hero table's theme names. The application installs its
// own; this base keeps what it is asked, so that a manager without an application (tests, the
// tools) still runs the whole flow.

#include "engine/base/core/Types.hpp"
#include "game/level/net/tNetSyncComponent.hpp"
#include "game/multiplayer/tDataDigest.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"

#include <string>
#include <vector>

namespace Ekr
{
class tUser;
}

namespace Gav
{
class tPlayer;
class tPlayerActionNode;

// The level a match loads, as the game lobby's level data name it: the application turns the
// (kind, value) pair into its level record and applies the rest.
struct tMatchLevelLoad
{
    static constexpr Ekr::u32 cFlagCoop = 1;
    static constexpr Ekr::u32 cFlagOnline = 4;
    static constexpr Ekr::u32 cFlagCustomised = 0x40;
    static constexpr Ekr::u32 cFlagCarried = 0x80;

    Ekr::s32 mKind = 0;
    Ekr::s32 mValue = 0;
    Ekr::u32 mLoadFlags = 0;
    Ekr::tStringPtr mTheme;
    // The co-operative level's two texts.
    Ekr::tStringPtr mCoopTexts[2];
    // A level file replacing the record's, with its load kind (-1: none).
    std::string mLevelFile;
    Ekr::s32 mLoadKind = -1;
};

class tNetworkAppSide
{
public:
    // The lobby modes the game session object prepares.
    static constexpr Ekr::u32 cLobbyOnlineRanked = 0;
    static constexpr Ekr::u32 cLobbyCoop = 1;
    static constexpr Ekr::u32 cLobbyCustomised = 2;

    virtual ~tNetworkAppSide() = default;

    virtual void fLoadFrontEnd() { ++mFrontEndLoads; }
    virtual void fLoadLevel(const tMatchLevelLoad& load)
    {
        mLastLevel = load;
        ++mLevelLoads;
    }
    // Every local player saves its profile before a match level loads.
    virtual void fSaveLocalProfiles() { ++mProfileSaves; }
    virtual void fPrepareLobby(Ekr::u32 mode) { mPreparedLobbies.push_back(mode); }
    // Whether a game lobby lost while offline may be made again.
    virtual bool fAllowsRehost() const { return mAllowRehost; }
    // A lost peer left team `team` alone: the other side's first team object is destroyed.
    virtual void fTeamWins(Ekr::s32 team) { mTeamWins.push_back(team); }
    virtual void fLeaveLobby() { ++mLobbyLeaves; }
    virtual void fViewProfile(Ekr::u32 user) { mProfileViews.push_back(user); }
    // The application's force-leave mask gets the local player's bit.
    virtual void fForcePlayerLeave(Ekr::u32 playerIndex) { mForcedLeaves |= 1u << (playerIndex & 31); }
    // A remote player of a lost machine leaves the running match.
    virtual void fDropPlayer(Ekr::u64 platformId) { mDroppedPlayers.push_back(platformId); }
    // The theme a hero's row gives in the hero table; null text without a table.
    virtual Ekr::tStringPtr fHeroTheme(const tHeroConfigInfo& hero) const { return hero.fHeroKey(); }
    // The session controller's invitation overlay, else the end-game menu's invitation screen.
    virtual void fShowInvitations(bool overlay) { mInvitationScreens.push_back(overlay); }
    // The application's player of a local user, and the player whose user has the platform
    // id; null without one (this base has no players).
    virtual tPlayer* fPlayerOfUser(const Ekr::tUser*) const { return nullptr; }
    virtual tPlayer* fPlayerOfPlatformId(Ekr::u64) const { return nullptr; }
    // A seat of another machine is seated: the application's player of the seat's team for
    // the remote user made from the seat's identity, which the seat's record then holds; null
    // for none (this base records the user's id and gives none).
    virtual tPlayer* fSeatRemotePlayer(Ekr::tUser& user, Ekr::s32 team);
    // At the match's set-up, a seat whose record has no player (`local`: of this machine): the
    // application's local player without a user that holds no root yet, else for another
    // machine's seat a player it keeps for the seat's team; null for none (this base records
    // the seat's player id and gives none).
    virtual tPlayer* fSeatPlayerWithoutUser(Ekr::s32 playerId, Ekr::s32 /*team*/, bool local)
    {
        (local ? mLocalSeatsAsked : mRemoteSeatsAsked).push_back(playerId);
        return nullptr;
    }
    // The player now holds the seat's root: what the application ties to it (its turret
    // replays); nothing here.
    virtual void fOnSeatRootGiven(tPlayer& /*player*/, tPlayerActionNode& /*root*/) {}
    // This machine's level of the match is ready, before its play starts (the roots of the
    // seats made at the match's start are there): what the application ties to the level; it
    // is counted here.
    virtual void fOnLevelReady() { ++mLevelReadies; }
    // A message of machine `sender` in the session came to this machine, as it came, before
    // anything reads it: through the replicated object (`object`, the replicated-state packets)
    // or over the peer channel. What the application records of it; nothing here.
    virtual void fOnMessageReceived(bool /*object*/, Ekr::s32 /*session*/, Ekr::s32 /*sender*/,
                                    const Ekr::u8* /*bytes*/, Ekr::u32 /*size*/)
    {
    }
    // The match's host refused a build action of the player of the network id (the record's
    // type and key): what this machine takes back of it; counted here.
    virtual void fOnBuildActionRefused(Ekr::s32 /*playerNetId*/, Ekr::u32 /*type*/, Ekr::s32 /*x*/, Ekr::s32 /*z*/)
    {
        ++mBuildRefusals;
    }
    // The match's host has carried out that many records of the player's build actions, sent
    // him that many refusals and settled that many uses of his action bar; counted here.
    virtual void fOnBuildActionsAnswered(Ekr::s32 /*playerNetId*/, Ekr::u32 /*carriedOut*/,
                                         Ekr::u32 /*refused*/, Ekr::u32 /*usesSettled*/)
    {
        ++mBuildAnswers;
    }
    // What the streams received this tick was carried out (fTickAllStreams): what the
    // application answers of it; nothing here.
    virtual void fOnReceivedCarriedOut() {}
    // What decides a match in this machine's data tree, which a joiner and its host compare;
    // none here (nothing is compared).
    virtual tDataDigest fDataDigest() { return {}; }
    // The level's replicated root of a machine's list, made as the match is set up (by this
    // machine for its own list, or as the machine that set it up says); a plain root here.
    virtual tNetSyncComponentPtr fCreateLevelRoot(bool authority, Ekr::u16 syncId)
    {
        return tNetSyncComponentPtr(new tNetSyncComponent(authority, syncId));
    }

    std::vector<Ekr::u64> mSeatedRemoteUsers;
    std::vector<Ekr::s32> mLocalSeatsAsked;
    std::vector<Ekr::s32> mRemoteSeatsAsked;
    Ekr::u32 mFrontEndLoads = 0;
    Ekr::u32 mBuildRefusals = 0;
    Ekr::u32 mBuildAnswers = 0;
    Ekr::u32 mLevelLoads = 0;
    Ekr::u32 mLevelReadies = 0;
    Ekr::u32 mProfileSaves = 0;
    tMatchLevelLoad mLastLevel;
    std::vector<Ekr::u32> mPreparedLobbies;
    bool mAllowRehost = true;
    std::vector<Ekr::s32> mTeamWins;
    Ekr::u32 mLobbyLeaves = 0;
    std::vector<Ekr::u32> mProfileViews;
    Ekr::u32 mForcedLeaves = 0;
    std::vector<Ekr::u64> mDroppedPlayers;
    std::vector<bool> mInvitationScreens;
};
} // namespace Gav
