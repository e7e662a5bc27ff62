#pragma once

// What a player's action node sees of the player: its wave lists, their progress and their
// reset, and the one-off actions of the owner's machine that a copy of the player carries out
// (the others keep the node's defaults until the player can carry them out). A wave of an
// action is named by its list: the player's wave list whose first wave has the name.

#include "game/level/tPlayerActionNode.hpp"
#include "game/player/tPlayer.hpp"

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

private:
    tPlayer& mPlayer;
};
} // namespace Gav
