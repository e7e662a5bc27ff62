#pragma once

// The application's outlets of the level: the primary player's profile keeps the level's rewind
// point, and the match end reaches the players (their profile saves, statistics and hero
// experience) and the game session. What the game does not have yet stays recorded, as the
// level's own outlets record it.

#include "game/level/services/tLevelMatchOutlets.hpp"
#include "game/level/services/tLevelOutlets.hpp"

namespace Gav
{
class tGameApp;

class tGameAppLevelProfile : public tLevelProfile
{
public:
    explicit tGameAppLevelProfile(tGameApp& app) noexcept : mApp(app) {}
    // Recorded, then stored as the last played rewind point of the primary player's profile
    // (each value kept to its byte).
    void fRecordLevel(Ekr::s32 levelNumber, Ekr::s32 subIndex) override;

private:
    tGameApp& mApp;
};

// The level's calls on a player's HUD (-1: every local player's), recorded. The calls the
// in-game HUD has an operation for reach the player's in-game HUD (the goal box's refreshes,
// after which it reads the goal box's health again; the timer; on-screen messages; the rounds',
// waves' and turns' banners; the charge meter; ...) when their argument is of the operation's
// kind; the others stay only recorded.
class tGameAppLevelHud : public tLevelHud
{
public:
    explicit tGameAppLevelHud(tGameApp& app) noexcept : mApp(app) {}
    void fCall(Ekr::s32 player, const char* path, const std::string& argument = {}) override;

private:
    tGameApp& mApp;
};

class tGameAppMatchOutlets : public tLevelMatchOutlets
{
public:
    explicit tGameAppMatchOutlets(tGameApp& app) noexcept : mApp(app) {}
    // The network manager hears that the match ended.
    void fNetworkMatchEnded() override;
    void fSessionMatchEnded(bool quit) override;
    void fStoreSessionStats(const std::vector<Ekr::u32>& players, bool quit, Ekr::s32 outcome) override;
    void fSaveProfile(Ekr::u32 player) override;
    // The player's telemetry reports the match's result.
    void fReportMatchEnd(const tReport& report) override;
    // A local player's HUD hides its in-game timer and the player is done with the match.
    void fMatchLeft(Ekr::u32 player) override;
    void fCountStat(Ekr::u32 player, const char* stat, Ekr::f32 amount) override;
    void fAddHeroXP(Ekr::u32 player, Ekr::s32 amount) override;
    // Kept in the player's earned items (never deferred).
    void fAddEarnedItem(Ekr::u32 player, Ekr::s32 kind, Ekr::s32 value) override;
    // The player's camera flies to the entity's pose over the seconds.
    void fMoveCamera(Ekr::u32 player, Ekr::tEntity& target, Ekr::f32 seconds) override;
    // Counted under the "ChallengesBeatStat" of the player's current hero, when it names one.
    void fCountChallengeStat(Ekr::u32 player, Ekr::f32 amount) override;
    // The game's data store shows its end-game menu.
    void fOpenEndGameScreen() override;
    // The game's data store marks its in-game HUD inactive.
    void fSetInGameHudActive(bool active) override;

private:
    tGameApp& mApp;
};
} // namespace Gav
