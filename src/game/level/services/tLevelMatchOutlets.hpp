#pragma once

// What the level's match end and goals ask of the parts beside it:
// the network manager (the match ended), the players (session statistics, profile saves, the
// match-left treatment, statistics, hero experience and earned items, camera moves to the
// end-game camera), their online services (the match-end report), the game session, the game UI
// data store (the in-game HUD's active flag, the end-game screen) and the level-goal HUD. Each call is
// recorded in order, keeping the latest calls only, as the level's other outlets do; the parts that own the
// real services derive from this class and install themselves on the level's host.

#include "engine/base/core/Types.hpp"
#include "game/level/services/tLevelOutlets.hpp"

#include <string>
#include <vector>

namespace Ekr
{
class tEntity;
}

namespace Gav
{
class tLevelMatchOutlets
{
public:
    // The match-end record a local player's online services report.
    struct tReport
    {
        Ekr::u32 mPlayer = 0;
        std::string mMatchId;
        // "" unless the player quit: "Disconnect" in versus play, else "Exited".
        std::string mQuitReason;
        // Survival play carries no victory flag.
        bool mHasVictory = false;
        Ekr::s32 mVictorious = 0;
        Ekr::f32 mSessionTime = 0.0f;
        Ekr::s32 mSlot = 0;
        bool operator==(const tReport&) const = default;
    };

    virtual ~tLevelMatchOutlets() = default;

    // The network manager hears that the match ended.
    virtual void fNetworkMatchEnded() { fRecord("NetworkMatchEnded"); }
    // The players' end-of-match session statistics, stored in one call for the players given,
    // with the match's outcome (0 team 0 won, 1 team 1 won, else none).
    virtual void fStoreSessionStats(const std::vector<Ekr::u32>& players, bool quit, Ekr::s32 /*outcome*/)
    {
        std::string call = "StoreSessionStats";
        for (const Ekr::u32 player : players)
        {
            call += " " + std::to_string(player);
        }
        fRecord(call + (quit ? " quit" : ""));
    }
    virtual void fReportMatchEnd(const tReport& report) { fRecordCall(mReports, report); }
    // The game session and the application record the match end.
    virtual void fSessionMatchEnded(bool quit)
    {
        fRecord(quit ? "SessionMatchEnded quit" : "SessionMatchEnded");
    }
    virtual void fSaveProfile(Ekr::u32 player) { fRecord("SaveProfile " + std::to_string(player)); }
    // The game UI data store's flag of an active in-game HUD.
    virtual void fSetInGameHudActive(bool active)
    {
        fRecord(active ? "InGameHudActive 1" : "InGameHudActive 0");
    }
    // The player left the match: its timer hidden, its radial menus closed, marked done.
    virtual void fMatchLeft(Ekr::u32 player) { fRecord("MatchLeft " + std::to_string(player)); }
    // Adds the amount to the player's session statistic.
    virtual void fCountStat(Ekr::u32 player, const char* stat, Ekr::f32 amount)
    {
        fRecord("CountStat " + std::to_string(player) + " " + stat + " " + std::to_string(amount));
    }
    // Moves the player's camera to the entity over the seconds.
    virtual void fMoveCamera(Ekr::u32 player, Ekr::tEntity& target, Ekr::f32 seconds);
    virtual void fOpenEndGameScreen() { fRecord("OpenEndGameScreen"); }
    virtual void fAddHeroXP(Ekr::u32 player, Ekr::s32 amount)
    {
        fRecord("AddHeroXP " + std::to_string(player) + " " + std::to_string(amount));
    }
    // An earned item of the kind (0 a level goal, 1 a new rank) with its value.
    virtual void fAddEarnedItem(Ekr::u32 player, Ekr::s32 kind, Ekr::s32 value)
    {
        fRecord("AddEarnedItem " + std::to_string(player) + " " + std::to_string(kind) + " " +
                std::to_string(value));
    }
    // The statistic named in the "ChallengesBeatStat" column of the player's current hero.
    virtual void fCountChallengeStat(Ekr::u32 player, Ekr::f32 amount)
    {
        fRecord("CountChallengeStat " + std::to_string(player) + " " + std::to_string(amount));
    }
    // The level-goal HUD's function for the player's user ("AwardRationTicket", ...), with its
    // arguments joined by spaces.
    virtual void fGoalHud(Ekr::u32 player, const char* function, const std::string& arguments)
    {
        fRecord(std::string("GoalHud ") + std::to_string(player) + " " + function +
                (arguments.empty() ? "" : " " + arguments));
    }

    std::vector<std::string> mCalls;
    std::vector<tReport> mReports;

protected:
    void fRecord(std::string call) { fRecordCall(mCalls, std::move(call)); }
};
} // namespace Gav
