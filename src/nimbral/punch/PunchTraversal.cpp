#include "nimbral/punch/PunchTraversal.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"

namespace nimbral::punch
{
EResult PunchTraversal::StartProbePeer(const sonvel::PeerDescriptor& peer) noexcept
{
    const sonvel::PeerIdentity key(peer);
    if (mProbes.Contains(key))
        return EResult::Failed;
    return mProbes.FindOrInsert(key) ? EResult::Ok : EResult::Failed;
}

EResult PunchTraversal::CompleteProbe(const sonvel::PeerDescriptor& peer, const IpAddress& preferred) noexcept
{
    const auto found = mProbes.Find(sonvel::PeerIdentity(peer));
    if (found == mProbes.End())
        return EResult::Failed;
    found->second.completed = true;
    found->second.preferred = preferred;
    return EResult::Ok;
}

EResult PunchTraversal::StopProbePeer(const sonvel::PeerDescriptor& peer) noexcept
{
    mProbes.EraseKey(sonvel::PeerIdentity(peer));
    return EResult::Ok;
}

EResult PunchTraversal::GetPreferredAddress(IpAddress& address, const sonvel::PeerDescriptor& peer,
                                            bool& completed) const noexcept
{
    completed = false;
    address = IpAddress();
    const sonvel::PeerIdentity key(peer);
    const auto found = mProbes.Find(key);
    if (found == mProbes.End())
    {
        WriteLogLine(mLog, LogChannel(LOG_PEERMANAGER), LOG_INFO,
                     [&](Vorn::String& line) {
                         line << "PunchTraversal::GetPreferredAddress() cannot find probe for "
                              << key.ToString();
                     });
        completed = true;
        return EResult::Failed;
    }
    if (found->second.completed)
    {
        completed = true;
        address = found->second.preferred;
    }
    WriteLogLine(mLog, LogChannel(LOG_PEERMANAGER), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << "PunchTraversal::GetPreferredAddress() for " << key.ToString()
                          << " ProbeMapSize(" << mProbes.Count()
                          << "). outOperationCompleted=" << U32(completed ? 1 : 0);
                 });
    return EResult::Ok;
}
} // namespace nimbral::punch
