#pragma once

// The library's data container of one game message: the message's whole byte block (its type
// word and fields, see tGameMessages.hpp). Peer channels carry it between machines.

#include "engine/base/core/Types.hpp"
#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"

#include <vector>

namespace Gav
{
class tNimbralMessage : public nimbral::DataContainerOf<tNimbralMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(tNimbralMessage, "Gav::tNimbralMessage", nimbral::DataContainer)
    // The protocol entries game messages travel under, on the peer channel and the net object.
    static constexpr const char* cBroadcastProtocol = "tNimbralMessage_Broadcast";
    static constexpr const char* cUnicastProtocol = "tNimbralMessage_Unicast";
    tNimbralMessage() noexcept = default;
    explicit tNimbralMessage(const std::vector<Ekr::u8>& block) noexcept { fSetBytes(block); }
    auto Members() noexcept { return std::tie(mBytes); }

    bool fSetBytes(const std::vector<Ekr::u8>& block) noexcept
    {
        return mBytes.Set(block.data(), static_cast<nimbral::U32>(block.size()));
    }
    const Ekr::u8* fData() const noexcept { return mBytes.GetData(); }
    Ekr::u32 fSize() const noexcept { return mBytes.GetLength(); }

    nimbral::ByteBufferMember mBytes{this};
};
} // namespace Gav
