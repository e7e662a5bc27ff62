#pragma once

// What a player's action node sees of the player: its wave lists, their progress and their
// reset. The one-off actions of the owner's machine keep the node's defaults until the player
// can carry them out.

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

private:
    tPlayer& mPlayer;
};
} // namespace Gav
