#pragma once

// The 64-bit key that admits a peer into a session, which never reaches a log. A data container
// used as its holder (a ticket, a descriptor) is.

#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"

namespace nimbral::sonvel
{
// The 64-bit key that admits a peer into a session. It travels inside tickets and descriptors in
// 64 raw bits and is compared by value; its value never reaches a log, where it always reads
// "(SecureKey ***)".
class SecureKey : public DataContainerOf<SecureKey>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SecureKey, "nimbral::sonvel::SecureKey", DataContainer)

    auto Members() noexcept { return std::tie(value); }
    bool operator==(const SecureKey& other) const noexcept { return value.Get() == other.value.Get(); }

    UInt64Member value{this};
};
} // namespace nimbral::sonvel

namespace nimbral
{
// Appends "(SecureKey ***)": log lines name a key, never show it. (Beside the other appenders of
// log lines, so that it never hides them.)
Vorn::String& operator<<(Vorn::String& line, const sonvel::SecureKey& key) noexcept;
} // namespace nimbral
