#pragma once

// One player's in-game command stream as the network manager sees it: made for a player with a
// kind (1 written on this machine, 0 filled from another's packets) and a stream number, named
// on the wire by its 16-bit stream id. The commands themselves belong to the replicated game
// state; this stream keeps how many are pending, what it read and what it was told.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tBinaryStream.hpp"
#include "game/level/net/tNetSyncEntry.hpp"
#include "game/multiplayer/tGameMessages.hpp"

#include <vector>

namespace Gav
{
class tNetCommandStream : public tCommandSource
{
public:
    static constexpr Ekr::u32 cKindRemote = 0;
    static constexpr Ekr::u32 cKindOwn = 1;

    tNetCommandStream(Ekr::u32 kind, Ekr::u32 number, Ekr::u16 id, Ekr::s32 playerId) noexcept
        : mKind(kind), mNumber(number), mId(id), mPlayerId(playerId)
    {
    }

    Ekr::u32 fKind() const noexcept { return mKind; }
    Ekr::u32 fNumber() const noexcept { return mNumber; }
    Ekr::u16 fStreamId() const noexcept override { return mId; }
    Ekr::s32 fPlayerId() const noexcept { return mPlayerId; }

    // A command for the next send (a record of the given bytes).
    void fQueue(std::vector<Ekr::u8> command) { mPending.push_back(std::move(command)); }
    Ekr::u32 fPendingCount() const noexcept { return static_cast<Ekr::u32>(mPending.size()); }
    // Writes the pending commands into the tree, one child each, and forgets them; how many.
    Ekr::u32 fWritePending(tNetSyncEntry& tree, Ekr::u32) override
    {
        const Ekr::u32 count = fPendingCount();
        for (std::vector<Ekr::u8>& command : mPending)
        {
            tNetSyncEntry child;
            child.mData = std::move(command);
            tree.mChildren.push_back(std::move(child));
        }
        mPending.clear();
        return count;
    }
    // A received packet's command bytes: the tree they hold, read with its own limits.
    void fReadPayload(const std::vector<Ekr::u8>& bytes)
    {
        Ekr::tBinaryStream stream(bytes.data(), static_cast<Ekr::u32>(bytes.size()));
        tNetSyncEntry tree;
        tree.fRead(stream);
        ++mPacketsRead;
        mCommandsRead += static_cast<Ekr::u32>(tree.mChildren.size());
    }
    void fTick(Ekr::f32 frameTime) noexcept
    {
        ++mTicks;
        mTime += frameTime;
    }
    void fOnPlayerDropped(Ekr::s32 playerId) { mDroppedPlayers.push_back(playerId); }
    void fOnOwnPlayerLeft() noexcept { mOwnPlayerLeft = true; }

    Ekr::u32 fPacketsRead() const noexcept { return mPacketsRead; }
    Ekr::u32 fCommandsRead() const noexcept { return mCommandsRead; }
    Ekr::u32 fTicks() const noexcept { return mTicks; }
    const std::vector<Ekr::s32>& fDroppedPlayers() const noexcept { return mDroppedPlayers; }
    bool fOwnPlayerLeft() const noexcept { return mOwnPlayerLeft; }

private:
    Ekr::u32 mKind;
    Ekr::u32 mNumber;
    Ekr::u16 mId;
    Ekr::s32 mPlayerId;
    std::vector<std::vector<Ekr::u8>> mPending;
    Ekr::u32 mPacketsRead = 0;
    Ekr::u32 mCommandsRead = 0;
    Ekr::u32 mTicks = 0;
    Ekr::f32 mTime = 0;
    std::vector<Ekr::s32> mDroppedPlayers;
    bool mOwnPlayerLeft = false;
};
} // namespace Gav
