#pragma once

// What a player's action node sees of the player: its wave lists, their progress and their
// reset, and the one-off actions of the owner's machine that a copy of the player carries out
// (the others keep the node's defaults until the player can carry them out). A wave of an
// action is named by its list: the player's wave list whose first wave has the name.

#include "game/level/tPlayerActionNode.hpp"
#include "game/player/tPlayer.hpp"

#include "engine/scene/world/tEntityWeakPtr.hpp"

#include <deque>

namespace Gav
{
class tPlayer::tNodeLink final : public tPlayerActionNode::tPlayerLink
{
public:
    explicit tNodeLink(tPlayer& player) noexcept : mPlayer(player) {}

    std::vector<tPlayerActionNode::tWaveListProgress> fWaveListProgress() const override;
    void fApplyWaveListProgress(const std::vector<tPlayerActionNode::tWaveListProgress>& progress) override;
    void fResetWaveLists() override { mPlayer.fResetWaveLists(); }
    // The hero spawned on the owner's machine spawns here at the player's hero spawn point.
    void fSpawnHeroUnit() override { mPlayer.fSpawnHeroUnit(); }
    // The wave is handed to the wave manager of the current level's generator at the key, for
    // the player; nothing without such a wave, generator or level.
    void fStartGeneratorWave(const tGeneratorKey& generator, const Ekr::tStringPtr& wave) override;
    // The wave bought on the owner's machine: scaled for the round and given to the versus wave
    // manager in the player's slot; the player's team mates on this machine see its icon.
    // Nothing is paid, counted or queued again.
    void fLaunchOffensiveWave(const Ekr::tStringPtr& wave) override;
    // The target aimed on the owner's machine: this player's current barrage takes it (another
    // player's barrage never does); nothing without a current barrage.
    void fTargetBarrage(const Ekr::Math::tMat3f& at) override;
    // The uses of the player's bar that his machine tells of. Nothing here brings what they
    // bring (the delivered unit comes through its own state tree; a barrage runs on his machine
    // only), but the match's host checks each (fCheck): it waits while it is due, the oldest
    // first.
    void fDeliverHero(const Ekr::Math::tMat3f& at) override;
    void fDeliverVehicle(const Ekr::Math::tMat3f& at, Ekr::u32 index) override;
    void fGiveInstantBarrage(const Ekr::tStringPtr& barrage) override;

    // Every use told from now on is checked; the answer goes with each refusal.
    void fCheck(tPlayer::tActionUseAnswer answer) { mAnswer = std::move(answer); }
    // Every frame, the uses waiting for their check: the oldest one that the meter here pays
    // is made (the meter emptied, as on his machine) and the next one checked; one unpaid after
    // cWaitSeconds of the level's time here is refused, at most one a frame. Beyond
    // cMostWaiting waiting, a use is refused as it arrives.
    void fSettleActions() override;
    static constexpr Ekr::f32 cWaitSeconds = 3.0f;
    Ekr::u32 fWaitingUses() const noexcept { return static_cast<Ekr::u32>(mWaiting.size()); }
    // The uses checked so far that were made or refused.
    Ekr::u32 fSettledUses() const noexcept { return mSettled; }
    // Whether a use of the bar of the record's kind is checked (a hero only where his machine
    // delivered him in a box: one without a box spawns him at his spawn point and is no use).
    static bool fChecksUse(Ekr::u32 kind, bool delivered) noexcept;

    // This machine's own use (tPlayer::fNoteActionUse, fTakeBackActionUse); the newest 8 kept.
    // A delivery keeps its box and the scene of the unit the box carries: the unit the player
    // then takes from that scene (fNoteDeliveredUnit, from the box's script) is the one it
    // brought, and a refusal takes both away.
    void fNoteOwnUse(Ekr::u32 kind, Ekr::u32 points, Ekr::tEntity* box, const Ekr::tFilePathPtr& unitPath);
    void fNoteDeliveredUnit(const Ekr::tFilePathPtr& unitPath, Ekr::tEntity& unit);
    bool fTakeBackOwnUse(Ekr::u32 kind);

private:
    struct tUse
    {
        Ekr::u32 mKind = 0;
        Ekr::tStringPtr mBarrage;
        Ekr::u32 mVehicle = 0;
        // The level's time here when it arrived.
        Ekr::f32 mArrived = 0.0f;
    };
    struct tOwnUse
    {
        Ekr::u32 mKind = 0;
        Ekr::u32 mPoints = 0;
        Ekr::tEntityWeakPtr mBox;
        Ekr::tFilePathPtr mUnitPath;
        Ekr::tEntityWeakPtr mUnit;
        bool mDropped = false;
        bool mUnitCame = false;
    };
    static constexpr std::size_t cOwnUsesKept = 8;
    static constexpr std::size_t cMostWaiting = 16;
    void fWait(tUse use);
    // The line and the answer.
    void fRefuse(const tUse& use, const char* why, Ekr::f32 waited);

    tPlayer& mPlayer;
    tPlayer::tActionUseAnswer mAnswer;
    std::deque<tUse> mWaiting;
    std::deque<tOwnUse> mOwnUses;
    Ekr::u32 mSettled = 0;
};
} // namespace Gav
