#pragma once

// The library's data containers of the game's messages. `tNimbralMessageBase` is the abstract
// container the peer channels know; `tNimbralMessage` holds one message's whole byte block (its
// type word and fields, see tGameMessages.hpp) and names the two channels game messages travel
// on, the unicast and the broadcast one.

#include "engine/base/core/Types.hpp"
#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"
#include "nimbral/base/NameId.hpp"

#include <cstring>
#include <vector>

namespace Gav
{
class tNimbralMessageBase : public nimbral::DataContainer
{
public:
    NIMBRAL_DYNAMIC_TYPE(tNimbralMessageBase, "tNimbralMessageBase", nimbral::DataContainer)
    static constexpr const char* cClassName = "tNimbralMessageBase";

    // The base carries no members of its own.
    void Accept(nimbral::DataVisitor&) noexcept override {}
    void AssignFrom(const nimbral::DataContainer&) noexcept override {}

    // Takes received bytes over; equal bytes leave the container untouched.
    virtual bool fReplaceBytes(const Ekr::u8* data, Ekr::u32 size) noexcept = 0;
    virtual const nimbral::NameId& fUnicastChannelId() const noexcept = 0;
    virtual const nimbral::NameId& fBroadcastChannelId() const noexcept = 0;
};

class tNimbralMessage : public nimbral::DataContainerOf<tNimbralMessage, tNimbralMessageBase>
{
public:
    NIMBRAL_DYNAMIC_TYPE(tNimbralMessage, "tNimbralMessage", tNimbralMessageBase)
    static constexpr const char* cClassName = "tNimbralMessage";
    // The protocol entries game messages travel under, on the peer channel and the net object.
    static constexpr const char* cBroadcastProtocol = "tNimbralMessage_Broadcast";
    static constexpr const char* cUnicastProtocol = "tNimbralMessage_Unicast";
    tNimbralMessage() noexcept = default;
    explicit tNimbralMessage(const std::vector<Ekr::u8>& block) noexcept { fSetBytes(block); }
    auto Members() noexcept { return std::tie(mBytes); }

    // The name ids of the two protocol names, made once.
    static const nimbral::NameId& fUnicastChannel() noexcept
    {
        static const nimbral::NameId id(cUnicastProtocol);
        return id;
    }
    static const nimbral::NameId& fBroadcastChannel() noexcept
    {
        static const nimbral::NameId id(cBroadcastProtocol);
        return id;
    }
    const nimbral::NameId& fUnicastChannelId() const noexcept override { return fUnicastChannel(); }
    const nimbral::NameId& fBroadcastChannelId() const noexcept override { return fBroadcastChannel(); }

    bool fReplaceBytes(const Ekr::u8* data, Ekr::u32 size) noexcept override
    {
        if (size == mBytes.GetLength() && (size == 0 || std::memcmp(mBytes.GetData(), data, size) == 0))
        {
            return true;
        }
        return mBytes.Set(data, static_cast<nimbral::U32>(size));
    }
    bool fSetBytes(const std::vector<Ekr::u8>& block) noexcept
    {
        return fReplaceBytes(block.data(), static_cast<Ekr::u32>(block.size()));
    }
    const Ekr::u8* fData() const noexcept { return mBytes.GetData(); }
    Ekr::u32 fSize() const noexcept { return mBytes.GetLength(); }

    nimbral::ByteBufferMember mBytes{this};
};
} // namespace Gav
