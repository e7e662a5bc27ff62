#pragma once

// Which player holds a unit (or a build site) in a networked game: the authority decides, a
// copy asks. A player is named by its network slot (-1 for none). On a copy a local player's
// request or release waits until it is sent; the authority answers with the holder and the
// slots it refused since its last send, and the copy then knows whether it got the lock.
// The lock moves from free through requested (a copy's request sent) and held (the holder on
// every machine) and releasing (a copy's release sent) back to free; a refused request leaves
// the copy free with nothing pending, and the unit hears of it (tUnitLogic::fOnUseLockLost) so
// that the player it let in while it asked lets go. A holder is named by his seat of the
// session: this machine's player or the copy of another machine's. Main thread only.
//
// Wire forms: the authority sends the holder record (int32 holder, then the refused slots as a
// one-byte count and that many int32, at most 255 a send, the rest going in the next); a copy
// sends (int32 request, int32 release).

#include "game/level/net/tNetSyncComponent.hpp"
#include "game/unit/net/tUnitLinkedSync.hpp"

#include <vector>

namespace Gav
{
class tPlayer;
class tUnitLogic;

class tNetUseLockSync : public tUnitLinkedSync<tNetSyncComponent>
{
public:
    static constexpr Ekr::s32 cNone = -1;
    static constexpr Ekr::u32 cMaxRefusals = 255;

    using tUnitLinkedSync::tUnitLinkedSync;

    // The player of the session's seat with a network slot, this machine's or a copy of another
    // machine's (null for -1 or when no seat has it).
    static tPlayer* fPlayerBySlot(Ekr::s32 slot);

    // Becomes the unit's use lock (the unit keeps it) and links the unit.
    void fAttach(tUnitLogic& unit);

    // A free lock is taken by the authority at once and asked for by a copy; nothing happens
    // while a holder, a request or a release is already there, or for a player without a slot.
    void fRequest(const tPlayer& player);
    // The holder (or a copy's requester) gives the lock back: the authority frees it, a copy
    // sends the release. Nothing for a player without a slot, for one that neither holds nor
    // asked, or while a release is already pending.
    void fRelease(const tPlayer& player);
    // The reference count's release stays reachable beside it.
    using tNetSyncComponent::fRelease;

    Ekr::s32 fHolder() const noexcept { return mHolder; }
    Ekr::s32 fRequestSlot() const noexcept { return mRequest; }
    Ekr::s32 fReleaseSlot() const noexcept { return mRelease; }
    const std::vector<Ekr::s32>& fRefusals() const noexcept { return mRefusals; }
    tPlayer* fHolderPlayer() const { return fPlayerBySlot(mHolder); }
    tPlayer* fRequestPlayer() const { return fPlayerBySlot(mRequest); }
    tPlayer* fReleasePlayer() const { return fPlayerBySlot(mRelease); }

    bool fSerialize(Ekr::tBinaryStream& stream) override;
    void fDeserialize(Ekr::tBinaryStream& stream) override;
    // A player who left no longer holds the lock, and the unit lets him go.
    void fOnPlayerLeft(Ekr::s32 slot) override;

private:
    Ekr::s32 mSentRequest = cNone;
    Ekr::s32 mSentRelease = cNone;
    Ekr::s32 mSentHolder = cNone;
    std::vector<Ekr::s32> mRefusals;
    Ekr::s32 mHolder = cNone;
    Ekr::s32 mRequest = cNone;
    Ekr::s32 mRelease = cNone;
};
using tNetUseLockSyncPtr = Ekr::tRefCounterPtr<tNetUseLockSync>;
} // namespace Gav
