#include "nimbral/sonvel/descriptors/SessionInfo.hpp"

namespace nimbral::sonvel::session
{
SessionKey KeyOf(const ByteVectorMember& id) noexcept
{
    SessionKey key;
    for (U32 i = 0; i < id.GetCount(); ++i)
        key.PushBack(id.GetData()[i]);
    return key;
}
} // namespace nimbral::sonvel::session
