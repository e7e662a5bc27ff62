#pragma once

#include "nimbral/data/DataMembers.hpp"

namespace nimbral::sonvel
{
// What a session is: its key text, its player counts and whether it is open and joinable. Each
// field is marked changed (touched) when it is set to a new value.
class SessionDescriptor : public DataContainer
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionDescriptor, "nimbral::sonvel::SessionDescriptor", DataContainer)

    SessionDescriptor() noexcept = default;
    SessionDescriptor(const SessionDescriptor& other) noexcept : DataContainer() { *this = other; }
    SessionDescriptor& operator=(const SessionDescriptor&) noexcept = default;

    void Accept(DataVisitor& visitor) noexcept override
    {
        key.Accept(visitor);
        maxPlayers.Accept(visitor);
        secondCount.Accept(visitor);
        open.Accept(visitor);
        joinable.Accept(visitor);
        extra.Accept(visitor);
    }
    void AssignFrom(const DataContainer& other) noexcept override { AssignDataContainer(*this, other); }

    TextMember key{this};
    UInt32Member maxPlayers{this};
    UInt32Member secondCount{this};
    UInt32Member open{this};
    UInt32Member joinable{this};
    UInt32Member extra{this};
};
} // namespace nimbral::sonvel
