#include "nimbral/sonvel/descriptors/ReplicationMode.hpp"

namespace nimbral::sonvel
{
namespace
{
const NameId* const* Modes() noexcept
{
    static const NameId every("ObjectReplicationMode.EverySessionPeerMode");
    static const NameId exclude("ObjectReplicationMode.ExcludeSessionPeerMode");
    static const NameId unique("ObjectReplicationMode.UniqueSessionPeerMode");
    static const NameId manual("ObjectReplicationMode.ManualMode");
    static const NameId camera("ObjectReplicationMode.SimulationCameraMode");
    static const NameId* const modes[] = {&every, &exclude, &unique, &manual, &camera};
    return modes;
}
constexpr U32 MODE_COUNT = 5;
} // namespace

const NameId& ReplicationMode::EverySessionPeerMode() noexcept
{
    return *Modes()[0];
}
const NameId& ReplicationMode::ExcludeSessionPeerMode() noexcept
{
    return *Modes()[1];
}
const NameId& ReplicationMode::UniqueSessionPeerMode() noexcept
{
    return *Modes()[2];
}
const NameId& ReplicationMode::ManualMode() noexcept
{
    return *Modes()[3];
}
const NameId& ReplicationMode::SimulationCameraMode() noexcept
{
    return *Modes()[4];
}

U32 ReplicationMode::ToCode(const NameId& mode) noexcept
{
    for (U32 code = 0; code < MODE_COUNT; ++code)
        if (*Modes()[code] == mode)
            return code;
    return 0;
}

NameId ReplicationMode::FromCode(U32 code) noexcept
{
    return code < MODE_COUNT ? *Modes()[code] : NameId();
}
} // namespace nimbral::sonvel
