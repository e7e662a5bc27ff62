/*
 * Answers each event alike, tracing one info line with the manager's name and the event's address;
 * the event's type and content are never read, so no cast is needed.
 */
#include "nimbral/services/ModuleManager.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"

#include <cstdint>

namespace nimbral::sonvel
{
EResult ModuleManager::OnEvent(Event& event) noexcept
{
    WriteLogLine(mLog, LogChannel(LOG_NETINVOKE), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << mName << "::NetInvoke - Not Implemented (Event "
                          << U64(reinterpret_cast<uintptr_t>(&event)) << ")";
                 });
    return EResult::NotImplemented;
}
} // namespace nimbral::sonvel
