/*
 * Keeps one player's camera state in step between a master and its replicas, and turns it into a 0
 * to 1 relevance for objects. On the master, WriteCameraState has the state handler fill mWritten,
 * ApplyWrittenState copies that into mCurrent, and OnWriteMemento packs mCurrent into a memento.
 * On a replica, OnReadMemento unpacks the memento into mCurrent and extrapolates mPredicted, the
 * position from which GetSimulationCompressionRatio measures. Shape overrides travel apart from
 * mementos, as broadcasts when they are set and as unicasts to a replica resolved later. Events
 * reach all this through OnEvent, and synchronous calls through OnSyncEvent.
 */
#include "nimbral/simulation/SimulationCamera.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/session/SessionTimeManager_Network.hpp"
#include "nimbral/sonvel/engine/Engine.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"

#include <cstdint>

#include <cmath>

namespace nimbral::sonvel
{
namespace
{
template <class Build>
void CameraLog(LogContext* log, Build build) noexcept
{
    WriteLogLine(log, LogChannel(LOG_SIMULATIONCAMERA), LOG_INFO, build);
}

// Needs low <= high. A NaN fails both comparisons and comes back unchanged.
F32 Clamp(F32 value, F32 low, F32 high) noexcept
{
    return value < low ? low : (value > high ? high : value);
}

F32 Dot(const Float3& a, const Float3& b) noexcept
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

void AppendVector(Vorn::String& line, const Float3& v) noexcept
{
    line << v.x << "," << v.y << "," << v.z;
}

void CameraInvokeLog(LogContext* log, const char* text, const void* object, bool function) noexcept
{
    CameraLog(log,
              [&](Vorn::String& line)
              {
                  line << "SimulationCamera::NetInvoke - " << text << (function ? "(Function " : "(Event ")
                       << U64(reinterpret_cast<uintptr_t>(object)) << ")";
              });
}
} // namespace

SimulationCamera::SimulationCamera(LogContext* log, const NameId& shape, S32 sessionRefId, S32 simulationId,
                                   ObjectShapeSender* sender) noexcept
    : mLog(log), mSimulationId(simulationId), mSessionRefId(sessionRefId), mReplica(false), mSender(sender)
{
    // Only mCurrent gets the starting shape; mWritten keeps its default until the state handler
    // fills it.
    mCurrent.shape = shape;
}

// A replica has no sender and keeps simulation id -1; its shape arrives with the first memento.
SimulationCamera::SimulationCamera(LogContext* log, S32 sessionRefId) noexcept
    : mLog(log), mSessionRefId(sessionRefId), mReplica(true)
{
}

SimulationCamera::~SimulationCamera()
{
    // mCore is set only once AddHandler has succeeded, so a camera that never joined a core has
    // nothing to remove.
    if (mCore && GetRefId() != -1)
        mCore->RemoveHandler(this);
}

// Attaches at most once: a second call fails while a core is held. With a null core it still
// stores the state handler and answers Ok, and a later call may supply the core.
EResult SimulationCamera::AttachCore(CoreImpl* core, S32 stateHandlerId) noexcept
{
    if (mCore)
        return EResult::Failed;
    mStateHandler = stateHandlerId;
    if (!core)
        return EResult::Ok;
    const EResult added = core->AddHandler(this, __FILE__, __LINE__);
    // Codes below Ok are failures. Leaving mCore null then keeps the destructor from removing a
    // handler that was not added, and allows another attempt.
    if (added.GetCode() >= EResult::Ok)
        mCore = core;
    return added;
}

U32 SimulationCamera::GetSessionTimeInMs() const noexcept
{
    // The sign is tested before the cast, since a session reference of -1 would turn into
    // 4294967295.
    return mTimes && mSessionRefId >= 0 ? mTimes->GetSessionTimeInMs(U32(mSessionRefId)) : 0;
}

EResult SimulationCamera::OnEvent(Event& event) noexcept
{
    // Events arriving before the engine has started are dropped, not queued, and still answered
    // Ok. Without an engine there is no gate.
    if (mEngine && !mEngine->IsStarted())
        return EResult::Ok;
    if (object::IsObjectEvent(event))
        CameraInvokeLog(mLog, "netEvent.IsA<object::outEvent::Event> ", &event, false);
    if (IsA<object::outEvent::ReadMemento>(event))
    {
        const auto& read = static_cast<const object::outEvent::ReadMemento&>(event);
        if (!read.container)
            return EResult::Failed;
        // The memento carries the time it was taken; the current session time goes along as the
        // moment to predict for.
        return OnReadMemento(*read.container, read.stamp, GetSessionTimeInMs());
    }
    if (IsA<object::outEvent::MasterBroadcast>(event) || IsA<object::outEvent::MasterUnicast>(event))
    {
        // Broadcast and unicast are separate event classes with the same payload, so each needs
        // its own cast before the shared path.
        const DataContainer* message =
            IsA<object::outEvent::MasterBroadcast>(event)
                ? static_cast<const object::outEvent::MasterBroadcast&>(event).container
                : static_cast<const object::outEvent::MasterUnicast&>(event).container;
        return message ? OnObjectShape(*message) : EResult(EResult::NotImplemented);
    }
    if (IsA<object::outEvent::Ready>(event))
        return OnReady();
    // The memento agent posts its sampling request, answered when the camera takes it.
    if (IsA<object::outFunc::WriteMemento>(event))
    {
        DataContainer* memento = static_cast<object::outFunc::WriteMemento&>(event).container;
        return memento ? OnWriteMemento(*memento) : EResult(EResult::Failed);
    }
    if (IsA<object::outEvent::ReplicaResolved>(event))
        return OnReplicaResolved(static_cast<const object::outEvent::ReplicaResolved&>(event).peer);
    CameraInvokeLog(mLog, "Not Implemented ", &event, false);
    return EResult::Ok;
}

EResult SimulationCamera::OnSyncEvent(const CallRecord&, void* data) noexcept
{
    auto* function = static_cast<Event*>(data);
    if (!function)
        return EResult::Failed;
    if (object::IsObjectEvent(*function))
        CameraInvokeLog(mLog, "netEvent.IsA<object::outEvent::Function> ", function, true);
    if (IsA<object::outFunc::WriteMemento>(*function))
    {
        DataContainer* memento = static_cast<object::outFunc::WriteMemento*>(function)->container;
        return memento ? OnWriteMemento(*memento) : EResult(EResult::Failed);
    }
    CameraInvokeLog(mLog, "Not Implemented ", function, true);
    return EResult::Ok;
}

// Fills mWritten through the state handler and leaves mCurrent alone, so readers see the new state
// only after ApplyWrittenState. Needs an attached core and a state handler other than -1.
EResult SimulationCamera::WriteCameraState() noexcept
{
    if (mStateHandler == -1 || !mCore)
        return EResult::Failed;
    simulation::outFunc::WriteCameraState function;
    function.simulationId = mSimulationId;
    function.sessionRefId = mSessionRefId;
    simulation::outFunc::WriteCameraStateReturn output;
    // The handler writes straight into mWritten through this pointer. Function and output live on
    // this stack frame, so their addresses are valid only during the call.
    output.state = &mWritten;
    function.output = &output;
    const CallRecord record;
    mCore->CallHandler(nullptr, record, &function, mStateHandler);
    return EResult::Ok;
}

EResult SimulationCamera::RegisterClasses(ObjectFactory& factory) noexcept
{
    // Stops at the first failure, so Ok means that both classes are registered.
    const EResult memento = RegisterDefaultFactoryEntry<SimulationCameraMemento>(factory);
    if (memento.GetCode() < EResult::Ok)
        return memento;
    return RegisterDefaultFactoryEntry<ObjectShapeMessage>(factory);
}

void SimulationCamera::UnregisterClasses(ObjectFactory& factory) noexcept
{
    factory.Unregister(GetFactoryTypeId<SimulationCameraMemento>());
    factory.Unregister(GetFactoryTypeId<ObjectShapeMessage>());
}

F32 SimulationCamera::GetSimulationCompressionRatio(const BoundingSphere& object,
                                                    const SimulationCameraShape& shape,
                                                    bool extended) const noexcept
{
    const Float3& camera = mPredicted;
    const F32 x = mCurrent.orientation[0], y = mCurrent.orientation[1], z = mCurrent.orientation[2],
              w = mCurrent.orientation[3];
    // The quaternion applied to (0, 1, 0): 2 ((w² - 0.5) v + (u·v) u + w (u × v)).
    const Float3 direction{2.0f * (y * x - w * z), 2.0f * ((w * w - 0.5f) + y * y), 2.0f * (y * z + w * x)};
    // Measured from the predicted position, not the last received one, so a moving player's view
    // does not lag behind between mementos.
    const Float3 relative = object.centre - camera;
    const F32 distance2 = Dot(relative, relative);
    CameraLog(mLog,
              [&](Vorn::String& line)
              {
                  line << "SimulationCamera::GetSimulationCompressionRatio camPos(";
                  AppendVector(line, camera);
                  line << "),  objDir(";
                  AppendVector(line, direction);
                  line << "),  objPos(";
                  AppendVector(line, object.centre);
                  line << "),  relPosToCam(";
                  AppendVector(line, relative);
                  line << ")";
              });
    // The margin widens only the outer limits; the optimal radii below stay as they are.
    const F32 margin = extended ? shape.extendedRangeMargin : 0.0f;
    const F32 r = object.radius;
    // Limits are compared as squares, which puts off the square root until the cone needs it.
    // Adding the object's radius measures to its near surface: with an optimal radius of 10 and an
    // object of radius 2, a centre 12 away still counts as inside.
    const F32 optimal = (shape.sphereOptimalRadius + r) * (shape.sphereOptimalRadius + r);
    const F32 sphereMax = (shape.sphereMaxRadius + r + margin) * (shape.sphereMaxRadius + r + margin);
    const F32 coneFar = (shape.coneFarDistance + r + margin) * (shape.coneFarDistance + r + margin);
    if (distance2 <= optimal)
    {
        CameraLog(mLog,
                  [](Vorn::String& line)
                  {
                      line << "SimulationCamera::GetSimulationCompressionRatio: Inside optimal surrounding "
                              "sphere 1.0";
                  });
        return 1.0f;
    }
    // The farther limit decides. With the sphere ending at 20 and the cone at 100, an object at 50
    // gets 0 from the sphere but must still be tried against the cone.
    if (distance2 >= (sphereMax > coneFar ? sphereMax : coneFar))
    {
        CameraLog(mLog,
                  [](Vorn::String& line)
                  {
                      line << "SimulationCamera::GetSimulationCompressionRatio: Outside max surrounding "
                              "sphere/cone 0.0";
                  });
        return 0.0f;
    }
    F32 sphere = 1.0f;
    // The factor falls linearly in squared distance, not in distance. For limits 10 and 20 and a
    // distance of 15 it is 1 - (225 - 100) / (400 - 100), about 0.58. The test avoids dividing by
    // a band of no width.
    if (sphereMax - optimal > 0.000001f)
        sphere = 1.0f - Clamp((distance2 - optimal) / (sphereMax - optimal), 0.0f, 1.0f);
    F32 coneDistance = 1.0f;
    const F32 coneOptimal = (shape.coneOptimalDistance + r) * (shape.coneOptimalDistance + r);
    if (coneFar - coneOptimal > 0.000001f)
    {
        const F32 s = 1.0f - Clamp((distance2 - coneOptimal) / (coneFar - coneOptimal), 0.0f, 1.0f);
        // Eases the falloff so that it is flat near the optimal distance and steepest at the far
        // end: s = 0.5 gives 0.75.
        coneDistance = 2.0f * s - s * s;
    }
    const F32 distance = std::sqrt(distance2);
    const Float3 toObject = distance > 1.0842022e-19f ? relative * (1.0f / distance) : relative;
    const F32 angle = std::acos(Clamp(Dot(toObject, direction), -1.0f, 1.0f));
    // Half the angle the object fills as seen from the camera. Taking it off the angle to the
    // centre measures to the object's nearest edge: radius 5 at distance 10 fills 30 degrees, so a
    // centre 40 degrees off axis counts as 10. The division is sound because a distance of zero
    // has already returned 1.
    const F32 angularRadius = std::asin(Clamp(r / distance, -1.0f, 1.0f));
    const F32 effective = angle - angularRadius > 0.0f ? angle - angularRadius : 0.0f;
    F32 coneAngle = 1.0f;
    if (shape.coneInnerCos - shape.coneOuterCos > 0.000001f)
    {
        // Runs from 0 at the outer edge to 1 at the inner one, in cosines, where the larger value
        // is the narrower angle. Inner 0.9, outer 0.7 and an effective cosine of 0.8 give p = 0.5,
        // eased to 0.75.
        F32 p = (std::cos(effective) - shape.coneOuterCos) / (shape.coneInnerCos - shape.coneOuterCos);
        if (p <= 0.0f)
        {
            CameraLog(
                mLog, [&](Vorn::String& line)
                { line << "SimulationCamera::GetSimulationCompressionRatio:  Outside of cone " << sphere; });
            return sphere;
        }
        p = p < 1.0f ? p : 1.0f;
        coneAngle = 2.0f * p - p * p;
    }
    const F32 cone = coneAngle * coneDistance;
    // The larger factor wins, so an object behind the player keeps its sphere value and one far
    // ahead keeps its cone value.
    const F32 result = sphere > cone ? sphere : cone;
    CameraLog(mLog, [&](Vorn::String& line)
              { line << "SimulationCamera::GetSimulationCompressionRatio:  returning " << result; });
    return result;
}

NameId SimulationCamera::GetShapeForObjectType(U32 objectTypeId) const noexcept
{
    auto found = mOverrides.Find(objectTypeId);
    // An override stored as NONE counts as no override, so setting NONE returns the type to the
    // camera's own shape.
    if (found != mOverrides.end() && found->second.GetId() != NameId::NONE)
        return found->second;
    return mCurrent.shape;
}

// Setting the same type again replaces its entry. The entry stays in the map, NONE included,
// because OnReplicaResolved replays the map to replicas that missed the broadcast. The object
// reference id has to be set beforehand, as it names the sender.
EResult SimulationCamera::SetObjectShape(const NameId& objectType, const NameId& shape) noexcept
{
    *mOverrides.FindOrInsert(objectType.GetId()) = shape;
    if (mSender)
    {
        ObjectShapeMessage message;
        // A NONE name leaves its field unset in the message.
        if (objectType.GetId() != NameId::NONE)
            message.objectType.Set(objectType);
        if (shape.GetId() != NameId::NONE)
            message.shape.Set(shape);
        mSender->Broadcast(mObjectRefId, message);
    }
    return EResult::Ok;
}

EResult SimulationCamera::SendObjectShape(S32 peer, const NameId& objectType, const NameId& shape) noexcept
{
    if (!mSender)
        return EResult::Failed;
    ObjectShapeMessage message;
    if (objectType.GetId() != NameId::NONE)
        message.objectType.Set(objectType);
    if (shape.GetId() != NameId::NONE)
        message.shape.Set(shape);
    return mSender->Unicast(mObjectRefId, peer, message);
}

EResult SimulationCamera::OnObjectShape(const DataContainer& message) noexcept
{
    if (!IsA<ObjectShapeMessage>(message))
        return EResult::NotImplemented;
    const auto& shape = static_cast<const ObjectShapeMessage&>(message);
    *mOverrides.FindOrInsert(shape.objectType.Get().GetId()) = shape.shape.Get();
    return EResult::Ok;
}

EResult SimulationCamera::OnReplicaResolved(S32 peer) noexcept
{
    // The map holds only type ids, so each name is rebuilt from its id. A send that fails does not
    // stop the ones after it.
    for (const auto& entry : mOverrides)
        SendObjectShape(peer, NameId::FromId(entry.first), entry.second);
    return EResult::Ok;
}

EResult SimulationCamera::OnReady() noexcept
{
    // Only a master with a core and a state handler announces itself; the ready flag below is set
    // in every case, and a replica needs it before it predicts.
    if (!mReplica && mCore && mStateHandler != -1)
    {
        auto* ready = NewObject<simulation::outEvent::CameraReady>();
        if (ready)
        {
            ready->sessionRefId = mSessionRefId;
            ready->simulationId = mSimulationId;
            // Gives up ownership before the event is handed to the core; this method does not
            // release it afterwards.
            ready->SetCallerOwned(false);
            ready->SetSender(mCore);
            mCore->Invoke(ready, mStateHandler);
        }
    }
    mReady = true;
    return EResult::Ok;
}

EResult SimulationCamera::ApplyWrittenState() noexcept
{
    // Copies the whole state, shape and active flag included, so mWritten must be complete: a
    // field the handler leaves out overwrites the current value too.
    mCurrent = mWritten;
    return EResult::Ok;
}

void SimulationCamera::QuaternionToAngles(const F32 (&q)[4], F32 (&angles)[3]) noexcept
{
    const F32 x = q[0], y = q[1], z = q[2], w = q[3];
    const F32 m00 = 1.0f - 2.0f * y * y - 2.0f * z * z;
    const F32 m01 = 2.0f * x * y + 2.0f * w * z;
    const F32 m10 = 2.0f * x * y - 2.0f * w * z;
    const F32 m11 = 1.0f - 2.0f * x * x - 2.0f * z * z;
    const F32 m20 = 2.0f * x * z + 2.0f * w * y;
    const F32 m21 = 2.0f * y * z - 2.0f * w * x;
    const F32 m22 = 1.0f - 2.0f * x * x - 2.0f * y * y;
    // Rounding can push the term slightly past 1, where asin would return NaN, hence the clamp.
    const F32 pitch = std::asin(Clamp(-m20, -1.0f, 1.0f));
    F32 roll, yaw;
    // Within 0.01 radians of straight up or down, the four terms used in the other branch shrink
    // towards zero and no longer separate roll from yaw. Roll is then fixed at 0 and yaw takes the
    // whole turn, read from terms that keep their size.
    if (std::fabs(std::fabs(pitch) - 1.5707964f) < 0.01f)
    {
        roll = 0.0f;
        yaw = F32(std::atan2(F64(-m01), F64(m11)));
    }
    else
    {
        roll = F32(std::atan2(F64(m21), F64(m22)));
        yaw = F32(std::atan2(F64(m10), F64(m00)));
    }
    angles[0] = roll;
    angles[1] = pitch;
    angles[2] = yaw;
}

void SimulationCamera::AnglesToQuaternion(const F32 (&angles)[3], F32 (&q)[4]) noexcept
{
    // Each angle contributes the sine and cosine of its half; three zero angles give the identity
    // (0, 0, 0, 1).
    const F32 cx = std::cos(angles[0] * 0.5f), sx = std::sin(angles[0] * 0.5f);
    const F32 cy = std::cos(angles[1] * 0.5f), sy = std::sin(angles[1] * 0.5f);
    const F32 cz = std::cos(angles[2] * 0.5f), sz = std::sin(angles[2] * 0.5f);
    q[0] = cz * cy * sx - sz * sy * cx;
    q[1] = cz * sy * cx + sz * cy * sx;
    q[2] = sz * cy * cx - cz * sy * sx;
    q[3] = cz * cy * cx + sz * sy * sx;
}

EResult SimulationCamera::OnWriteMemento(DataContainer& container) const noexcept
{
    if (!IsA<SimulationCameraMemento>(container))
        return EResult::Failed;
    auto& memento = static_cast<SimulationCameraMemento&>(container);
    const F32 position[3] = {mCurrent.position.x, mCurrent.position.y, mCurrent.position.z};
    const F32 velocity[3] = {mCurrent.velocity.x, mCurrent.velocity.y, mCurrent.velocity.z};
    F32 angles[3];
    // Orientation travels as three angles instead of four quaternion components. The predicted
    // position is not sent, since each replica works out its own.
    QuaternionToAngles(mCurrent.orientation, angles);
    for (U32 i = 0; i < 3; ++i)
    {
        memento.position[i].Set(position[i]);
        memento.angles[i].Set(angles[i]);
        memento.velocity[i].Set(velocity[i]);
    }
    memento.active.Set(mCurrent.active);
    memento.shape.Set(mCurrent.shape);
    return EResult::Ok;
}

EResult SimulationCamera::OnReadMemento(const DataContainer& container, U32 mementoTimeMs,
                                        U32 sessionTimeMs) noexcept
{
    if (!IsA<SimulationCameraMemento>(container))
        return EResult::Failed;
    const auto& memento = static_cast<const SimulationCameraMemento&>(container);
    // Stored before UpdatePredictedPosition runs, which measures elapsed time from it.
    mMementoTime = mementoTimeMs;
    mCurrent.position = {memento.position[0].Get(), memento.position[1].Get(), memento.position[2].Get()};
    const F32 angles[3] = {memento.angles[0].Get(), memento.angles[1].Get(), memento.angles[2].Get()};
    AnglesToQuaternion(angles, mCurrent.orientation);
    mCurrent.velocity = {memento.velocity[0].Get(), memento.velocity[1].Get(), memento.velocity[2].Get()};
    mCurrent.active = memento.active.Get();
    mCurrent.shape = memento.shape.Get();
    UpdatePredictedPosition(sessionTimeMs);
    CameraLog(mLog,
              [&](Vorn::String& line)
              {
                  line << "SimulationCamera::OnReadMemento Id:" << mSimulationId << " Position(";
                  AppendVector(line, mCurrent.position);
                  line << ") Predicted Position(";
                  AppendVector(line, mPredicted);
                  line << ")";
              });
    return EResult::Ok;
}

// Does nothing on a master or before OnReady, so mPredicted then keeps its earlier value even
// though a memento may already have changed mCurrent.
void SimulationCamera::UpdatePredictedPosition(U32 sessionTimeMs) noexcept
{
    if (!mReady || !mReplica)
        return;
    const Float3& v = mCurrent.velocity;
    // The limit applies to each axis by itself; one axis above 0.02 is enough to extrapolate all
    // three.
    if (std::fabs(v.x) <= 0.02f && std::fabs(v.y) <= 0.02f && std::fabs(v.z) <= 0.02f)
    {
        mPredicted = mCurrent.position;
        return;
    }
    // Later on the session clock, read as a signed distance.
    const S32 elapsed = S32(sessionTimeMs - mMementoTime);
    // Milliseconds become seconds: a memento at 1000, a session time of 1250 and a velocity of 4
    // along x move the position by 1. The signed difference survives a wrap of the clock, so
    // 0xFFFFFFF0 to 0x10 counts as 32 ms, while a memento stamped ahead of the clock is not run
    // backwards.
    mPredicted = elapsed > 0 ? mCurrent.position + v * (F32(elapsed) * 0.001f) : mCurrent.position;
}
} // namespace nimbral::sonvel
