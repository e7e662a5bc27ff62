/*
 * Forwards discovery requests to a second handler and makes session ids on the spot.
 * SetNetworkHandler supplies the core and the target id that OnEvent needs, so requests fail until
 * it has run and the module has started. OnEvent posts a copy and answers before the work is done,
 * while OnFunction fills its result in the caller's object before returning.
 */
#include "nimbral/services/LanManager_Main.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/sonvel/engine/EngineQueries.hpp"
#include "nimbral/sonvel/events/SessionEvents.hpp"

#include "vorn/system/Time.hpp"

#include <cstdint>

namespace nimbral::sonvel
{
namespace
{
void DispatchLine(CoreImpl* core, const char* text, const void* object, bool function) noexcept
{
    WriteLogLine(core, LogChannel(LOG_NETINVOKE), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << "LanManager_Main::NetInvoke - " << text << (function ? "(Function " : "(Event ")
                          << U64(reinterpret_cast<uintptr_t>(object)) << ")";
                 });
}
} // namespace

void LanManager_Main::SetNetworkHandler(CoreImpl* core, S32 networkHandler) noexcept
{
    mCore = core;
    mNetworkHandler = networkHandler;
    AttachLog(core);
}

EResult LanManager_Main::OnEvent(Event& event) noexcept
{
    if (GetInitState() != Actor::STARTED || !mCore)
        return EResult::Failed;
    const bool discover = IsA<lan::inEvent::DiscoverSession>(event);
    if (discover || IsA<lan::inEvent::SetDiscoveryHandler>(event))
    {
        DispatchLine(mCore,
                     discover ? "netEvent.IsA<lan::inEvent::DiscoverSession> "
                              : "netEvent.IsA<lan::inEvent::SetDiscoveryHandler> ",
                     &event, false);
        // The caller keeps its own event, since only a copy is posted. A failure to post is
        // returned as it is; success becomes OkAsync, because the discovery itself has not run
        // yet.
        const EResult posted = mCore->InvokeCopy(event, mNetworkHandler);
        return posted.HasFailed() ? posted : EResult(EResult::OkAsync);
    }
    DispatchLine(mCore, "Not Implemented ", &event, false);
    return EResult::NotImplemented;
}

EResult LanManager_Main::OnFunction(Event& function) noexcept
{
    if (IsA<lan::inFunc::GenerateSessionId>(function))
    {
        DispatchLine(mCore, "netEvent.IsA<lan::inFunc::GenerateSessionId> ", &function, true);
        // The vector inside the function object is passed by reference, so the caller reads the id
        // there after the call.
        return OnGenerateLanSessionId(static_cast<lan::inFunc::GenerateSessionId&>(function).sessionId);
    }
    DispatchLine(mCore, "Not Implemented ", &function, true);
    return EResult::NotImplemented;
}

EResult LanManager_Main::OnGenerateLanSessionId(Vorn::Vector<U8>& sessionId) noexcept
{
    // Two calls within one tick of the counter still get different ids.
    U64 id = Vorn::GetTicks();
    // With mLastId at 1000, a counter of 1000 or 998 both give 1001, so ids keep rising even if
    // the counter stands still or steps back.
    if (id <= mLastId)
        id = mLastId + 1;
    mLastId = id;
    sessionId.Clear();
    // The shifts run 56, 48 down to 0, giving eight bytes: 0x0102 becomes six zero bytes, then 01
    // and 02. Comparing ids byte by byte thus orders them as the numbers do.
    for (int shift = 56; shift >= 0; shift -= 8)
        sessionId.PushBack(U8(id >> shift));
    WriteLogLine(mCore, LogChannel(LOG_LANMANAGER), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     static const char digits[] = "0123456789ABCDEF";
                     line << "LanManager_Main::OnGenerateLanSessionId (SessionId ";
                     for (U32 i = 0; i < sessionId.Count(); ++i)
                     {
                         const char pair[3] = {digits[sessionId[i] >> 4], digits[sessionId[i] & 15], 0};
                         line << pair;
                     }
                     line << ")";
                 });
    return EResult::Ok;
}
} // namespace nimbral::sonvel
