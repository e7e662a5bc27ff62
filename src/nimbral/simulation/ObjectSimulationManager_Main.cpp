#include "nimbral/simulation/ObjectSimulationManager_Main.hpp"

#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/simulation/ObjectSimulationManager_Network.hpp"

namespace nimbral::sonvel
{
namespace
{
void InvokeLog(LogContext* log, const char* manager, const char* what, const Event& event) noexcept
{
    WriteLogLine(log, LogChannel(LOG_NETINVOKE), LOG_INFO,
                 [&](Vorn::String& line)
                 { line << manager << "::NetInvoke - " << what << " (Event " << event.GetType().GetName() << ")"; });
}
} // namespace

EResult ObjectSimulationManager_Main::NetInvoke(Event& event) noexcept
{
    namespace in = simulation::inEvent;
    if (IsA<registry::inEvent::AddSimulationCameraShape>(event))
    {
        InvokeLog(mLog, "ObjectChannelManager_Main", "netEvent.IsA<registry::inEvent::AddSimulationCameraShape>",
                  event);
        return mCommon.AddShape(static_cast<const registry::inEvent::AddSimulationCameraShape&>(event).shape);
    }
    if (IsA<in::CreateCamera>(event))
    {
        InvokeLog(mLog, "ObjectChannelManager_Main", "netEvent.IsA<simulation::inEvent::CreateCamera>", event);
        return MainCreateSimulationCamera(static_cast<const in::CreateCamera&>(event));
    }
    if (IsA<in::DeleteCamera>(event))
    {
        InvokeLog(mLog, "ObjectSimulationManager_Main", "netEvent.IsA<simulation::inEvent::DeleteCamera>", event);
        const S32 simulationId = static_cast<const in::DeleteCamera&>(event).cameraRefId;
        if (mCore && simulationId != -1)
            mCore->RemoveHandler(simulationId);
    }
    else
        InvokeLog(mLog, "ObjectSimulationManager_Main", "Invoke in Network Thread", event);
    return mNetwork ? mNetwork->NetInvoke(event) : EResult(EResult::NotImplemented);
}

EResult ObjectSimulationManager_Main::MainCreateSimulationCamera(
    const simulation::inEvent::CreateCamera& request) noexcept
{
    const auto fail = [&](EResult result)
    {
        ObjectSimulationManager_Common::NotifyCreateCameraResult(mLog, mServices, result, -1, request.sessionRefId,
                                                                 request.shapeId, request.GetReplyTo(),
                                                                 request.GetCookie());
        return result;
    };
    if (request.handlerRefId == -1 || request.sessionRefId == -1)
        return fail(EResult::Failed);
    WriteLogLine(mLog, LogChannel(LOG_OBJECTSIMULATIONMANAGER), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << "ObjectSimulationManager_Main::MainCreateSimulationCamera (SessionRefId "
                          << request.sessionRefId << ")";
                 });
    S32 simulationId = -1;
    if (!mCore || mCore->AddHandlerReference(&simulationId, request.handlerRefId, U32(request.sessionRefId) & 0x7Fu,
                                             "ObjectSimulationManager_Main", 352)
                      .HasFailed())
        return fail(EResult::Failed);
    ObjectSimulationManager_Network::CameraRequest camera;
    camera.sessionRefId = request.sessionRefId;
    camera.shape = request.shapeId;
    camera.simulationId = simulationId;
    camera.name = request.name;
    camera.replyHandlerId = request.GetReplyTo();
    camera.replyCookie = request.GetCookie();
    const EResult result = mNetwork ? mNetwork->OnCreateSimulationCamera(camera) : EResult(EResult::Failed);
    if (result.HasFailed())
    {
        mCore->RemoveHandler(simulationId);
        return fail(result);
    }
    return result;
}
} // namespace nimbral::sonvel
