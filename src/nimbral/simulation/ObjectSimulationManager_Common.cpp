/*
 * Keeps the part of the simulation manager that deals with sessions and camera shapes. Sessions
 * are records keyed by reference id, and shutdown deletes the cameras listed in them. Shapes sit
 * in a table of their own under a second lock and outlive a shutdown; only teardown clears them.
 * The outcome of a camera creation is logged here and passed through the services to whoever
 * asked.
 */
#include "nimbral/simulation/ObjectSimulationManager_Common.hpp"

#include "nimbral/log/LogChannels.hpp"
#include "nimbral/protocol/Identifiers.hpp"
#include "nimbral/sonvel/engine/ManagerParams.hpp"

#include <cmath>

namespace nimbral::sonvel
{
namespace
{
// Degrees times pi / 180. For example 60 degrees gives about 0.5 and 90 degrees about 0.
F32 CosineOfDegrees(F32 degrees) noexcept
{
    return std::cos(degrees * 3.1415927f * 0.0055555557f);
}
} // namespace

ObjectSimulationManager_Common::~ObjectSimulationManager_Common()
{
    // Takes care of sessions that are still there when OnShutdown did not run; after a shutdown
    // the map is normally empty.
    ShutdownAllSessions();
}

void ObjectSimulationManager_Common::ShutdownAllSessions() noexcept
{
    OptionalLockScope held(mLock);
    for (auto& session : mSessions)
    {
        // The cameras go before the map is cleared, since the records are where they are found.
        // Local and route cameras are kept in separate maps, so both are walked.
        for (auto& camera : session.second.localCameras)
            DeleteObject(camera.second.camera);
        for (auto& camera : session.second.routeCameras)
            DeleteObject(camera.second.camera);
    }
    mSessions.Clear();
}

EResult ObjectSimulationManager_Common::OnStartup(ActorParam* params, ActorResult*) noexcept
{
    // The type check comes first because the cast below relies on it. On a mismatch the observer
    // handler id keeps its old value.
    if (!IsRecordOf<ObjectSimulationManagerCommonStartupParams>(params))
        return EResult::Failed;
    mObserverHandlerId =
        static_cast<const ObjectSimulationManagerCommonStartupParams&>(*params).simulationNetworkHandler;
    return EResult::Ok;
}

EResult ObjectSimulationManager_Common::OnShutdown() noexcept
{
    // Shapes are left alone, so those added before a shutdown can still be found after the next
    // startup.
    ShutdownAllSessions();
    mObserverHandlerId = -1;
    return EResult::Ok;
}

EResult ObjectSimulationManager_Common::OnTeardown() noexcept
{
    OptionalLockScope held(mShapeLock);
    mShapes.Clear();
    return EResult::Ok;
}

U32 ObjectSimulationManager_Common::GetShapeCount() const noexcept
{
    OptionalLockScope held(mShapeLock);
    return mShapes.Count();
}

// Distances and radii are taken over as they are, and the two angles become cosines. Nothing is
// checked here; AddShape does that on the result.
SimulationCameraShape
ObjectSimulationManager_Common::ToShape(const SimulationCameraShapeRecord& record) noexcept
{
    SimulationCameraShape shape;
    shape.name = record.shapeId;
    shape.coneFarDistance = record.coneFarDistance;
    shape.coneOuterCos = CosineOfDegrees(record.coneOuterAngleDegrees);
    shape.coneOptimalDistance = record.coneOptimalDistance;
    shape.coneInnerCos = CosineOfDegrees(record.coneInnerAngleDegrees);
    shape.sphereMaxRadius = record.sphereMaxRadius;
    shape.sphereOptimalRadius = record.sphereOptimalRadius;
    shape.extendedRangeMargin = record.extendedRangeMargin;
    return shape;
}

EResult ObjectSimulationManager_Common::AddShape(const SimulationCameraShapeRecord& record) noexcept
{
    // Converted before the check, so the angles are compared as cosines. Outer 90 and inner 60
    // degrees give about 0 and 0.5 and pass; swapped, 0.5 > 0 is refused. Equal values pass too.
    const SimulationCameraShape shape = ToShape(record);
    // A wider angle has the smaller cosine.
    if (shape.coneOptimalDistance > shape.coneFarDistance || shape.coneOuterCos > shape.coneInnerCos ||
        shape.sphereOptimalRadius > shape.sphereMaxRadius)
        return EResult::Failed;
    OptionalLockScope held(mShapeLock);
    // The key is the shape id's hash, the same value FindShape takes. An id already in the table
    // fails and the first shape stays.
    return mShapes.Insert(record.shapeId.GetId(), shape).second ? EResult(EResult::Ok)
                                                                : EResult(EResult::Failed);
}

bool ObjectSimulationManager_Common::FindShape(U32 shapeHash, SimulationCameraShape& shape) const noexcept
{
    OptionalLockScope held(mShapeLock);
    const auto found = mShapes.Find(shapeHash);
    if (found == mShapes.End())
        return false;
    // Copied out while the lock is held, so the caller keeps no reference into the table. When
    // nothing is found, the caller's shape is left untouched.
    shape = found->second;
    return true;
}

EResult ObjectSimulationManager_Common::CreateSession(S32 sessionRefId, S32 localPeerId,
                                                      const SessionDescriptor* description) noexcept
{
    SimulationSessionRecord record;
    record.sessionRefId = sessionRefId;
    record.localPeerId = localPeerId;
    // Without a description the record keeps its default one until UpdateSessionDescriptor fills
    // it in.
    if (description)
        record.description = *description;
    // A second session with the same reference id is refused and the existing record stays as it
    // was.
    return mSessions.Insert(sessionRefId, record).second ? EResult(EResult::Ok) : EResult(EResult::Failed);
}

EResult ObjectSimulationManager_Common::UpdateSessionDescriptor(S32 sessionRefId,
                                                                const SessionDescriptor& description) noexcept
{
    // An unknown session is not an error: the result is Ok either way, so it does not tell whether
    // the session exists.
    if (SimulationSessionRecord* record = FindSession(sessionRefId))
        record->description = description;
    return EResult::Ok;
}

SimulationSessionRecord* ObjectSimulationManager_Common::FindSession(S32 sessionRefId) noexcept
{
    const auto found = mSessions.Find(sessionRefId);
    // The pointer leads into the map's own record, so it must not be kept past the removal of the
    // session. Null means there is no such session.
    return found == mSessions.End() ? nullptr : &found->second;
}

void ObjectSimulationManager_Common::RemoveSession(S32 sessionRefId) noexcept
{
    OptionalLockScope held(mLock);
    // Only the record goes. Unlike ShutdownAllSessions, this makes no DeleteObject call for the
    // cameras listed in it.
    mSessions.EraseKey(sessionRefId);
}
void ObjectSimulationManager_Common::NotifyCreateCameraResult(LogContext* log,
                                                              SimulationManagerServices& services,
                                                              EResult result, S32 simulationId,
                                                              S32 sessionRefId, const NameId& shape,
                                                              S32 replyHandlerId, U64 replyCookie) noexcept
{
    // With a simulation id the session number is read from the id's own bits; with -1 there are
    // none to read, so the caller's reference id is printed. This affects the log line only, as
    // the answer carries sessionRefId unchanged.
    const S32 printed =
        simulationId == -1 ? sessionRefId : S32(SimulationId(U32(simulationId)).GetSessionBits());
    WriteLogLine(log, LogChannel(LOG_OBJECTSIMULATIONMANAGER), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << "ObjectSimulationManager::NotifyCreateCameraResult (Result "
                          << (result.GetCode() == EResult::Ok ? "OK" : "Failed") << ")(SessionRefId "
                          << printed << ")(SimulationId " << simulationId << ")";
                 });
    // -1 means nobody waits for an answer. The log line above is written in either case.
    if (replyHandlerId == -1)
        return;
    simulation::resultEvent::CreateCamera answer;
    // The cookie goes back as it came, so the requester can match the answer to its request.
    answer.Init(log, result, replyCookie, simulationId, sessionRefId, shape);
    services.PostCreateCameraResult(replyHandlerId, answer);
}

} // namespace nimbral::sonvel
