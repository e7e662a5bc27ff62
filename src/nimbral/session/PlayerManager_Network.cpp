#include "nimbral/session/PlayerManager_Network.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/log/LogChannels.hpp"

namespace nimbral::sonvel::player
{
EResult PlayerManager_Network::OnEvent(Event& event) noexcept
{
    WriteLogLine(mCore, LogChannel(LOG_NETINVOKE), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << "PlayerManager_Network::NetInvoke - Not Implemented (Event "
                          << U64(reinterpret_cast<uintptr_t>(&event)) << ")";
                 });
    return EResult::NotImplemented;
}
} // namespace nimbral::sonvel::player
