#pragma once

// The owner of one block of every stream packet of a session (peer channels, replicated objects or
// voice), with what it is told when it packs and unpacks. An interface the element managers
// implement; the packer calls it on the network thread.

#include "nimbral/base/EResult.hpp"

namespace nimbral
{
class BitStream;
}

namespace nimbral::sonvel
{
class PeerDescriptor;
class TransmissionWindow;

// What an owner is told when it writes its block into a packet for one peer.
struct PackContext
{
    S32 sessionRefId = -1;
    // The most bits the owner may write.
    U32 budgetBits = 0;
    S32 sessionPeerId = -1;
    // The packet's transmission slot, for the histories of what the block carries.
    U32 transmissionId = 0;
    U32 service = 0;
    U32 passNumber = 0;
    U32 passStartMs = 0;
    // Given to the object owner only (0 for the others).
    U32 connectionId = 0;
};

// What an owner is told when it reads its block of a received packet.
struct UnpackContext
{
    U32 lengthBits = 0;
    U32 service = 0;
    S32 sessionPeerId = -1;
    S32 sessionRefId = -1;
    // Set by an owner that found the sender's content hostile: the packer drops the sender.
    bool* dropSender = nullptr;
};

// The owner of one block of every stream packet of a session: the peer channels, the replicated
// objects or the voice. The packer offers each owner its budget in turn and hands each received
// block to its owner, and tells the owners of the session's peers as they come and go.
class StreamContent
{
public:
    virtual ~StreamContent() = default;

    // Whether the packet cipher covers all of the block, else only its first bits.
    virtual bool EncryptsWholeContent() const noexcept { return true; }
    virtual U32 GetEncryptedPrefixInBits() const noexcept { return 0; }
    // The bits the owner would hold back from the blocks written before it (the voice's reservation).
    virtual void ReserveBits(S32, U32, U32& usedBits) noexcept { usedBits = 0; }
    // Writes the block's content for the peer within the budget; true when more remains for it.
    virtual bool SerializeContent(const PackContext& context, BitStream& writer) noexcept = 0;
    // Reads the block's content: exactly lengthBits bits are the owner's.
    virtual void DeserializeContent(const UnpackContext& context, BitStream& reader) noexcept = 0;
    virtual void OnSessionPeerDiscovered(S32 sessionRefId, S32 sessionPeerId, const PeerDescriptor& peer,
                                         U32 sessionStep, U32 service,
                                         TransmissionWindow& window) noexcept = 0;
    virtual void OnSessionPeerGone(S32 sessionRefId, S32 sessionPeerId, const PeerDescriptor& peer,
                                   U32 service) noexcept = 0;
    virtual EResult OnSessionHostMigrationStart(S32) noexcept { return EResult::Ok; }
    virtual EResult OnSessionHostElected(S32, S32) noexcept { return EResult::Ok; }
    virtual EResult OnSessionHostMigrationEnd(S32, S32) noexcept { return EResult::Ok; }
    virtual EResult OnSessionLeave(S32) noexcept { return EResult::Ok; }
};
} // namespace nimbral::sonvel
