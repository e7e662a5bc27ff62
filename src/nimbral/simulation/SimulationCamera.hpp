#pragma once

// A simulation camera: one player's replicated point of view, its state and shape, and the sender
// of its object-shape overrides. The simulation manager's entries own the cameras; a camera is a
// handler of the core it is attached to and runs on that core's thread.

#include "nimbral/events/Handler.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/motion/MotionMemento.hpp"
#include "nimbral/simulation/SimulationCameraMemento.hpp"
#include "nimbral/sonvel/events/SimulationEvents.hpp"
#include "vorn/containers/Map.hpp"

namespace nimbral
{
class CoreImpl;
class ObjectFactory;
} // namespace nimbral

namespace nimbral::sonvel
{
class EngineHalf;
namespace session
{
class SessionTimeManager_Network;
}

// A camera's replicated state. The camera looks along its local +Y axis.
struct CameraState
{
    F32 orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    Float3 position;
    Float3 velocity;
    NameId shape;
    bool active = false;
};

// How far and how wide a camera sees: a view cone (distances, and the cosines of its half-angles)
// inside a surrounding sphere.
struct SimulationCameraShape
{
    NameId name;
    F32 coneFarDistance = 0.0f;
    F32 coneOuterCos = 0.0f;
    F32 coneOptimalDistance = 0.0f;
    F32 coneInnerCos = 0.0f;
    F32 sphereMaxRadius = 0.0f;
    F32 sphereOptimalRadius = 0.0f;
    F32 extendedRangeMargin = 0.0f;
};

struct BoundingSphere
{
    Float3 centre;
    F32 radius = 0.0f;
};

// Sends a camera's object-shape overrides: to every replica, or to one peer.
class ObjectShapeSender
{
public:
    virtual ~ObjectShapeSender() = default;
    virtual EResult Broadcast(S32 senderObjectRefId, const ObjectShapeMessage& message) noexcept = 0;
    virtual EResult Unicast(S32 senderObjectRefId, S32 peer, const ObjectShapeMessage& message) noexcept = 0;
};

// One player's point of view, replicated: the master takes its state from the game and writes it
// into the memento; each replica reads it and answers how relevant an object is to that remote
// player, from 0 (do not send it to them) to 1 (full rate). Shape overrides pick another camera
// shape for given types of object; a replica resolved late receives every override made before.
//
// As a handler it takes the replication's events about its object (ready, memento read, shape
// messages, a replica resolved) and its memento-writing function; until the engine half it belongs
// to has started it takes nothing.
class SimulationCamera : public Handler
{
public:
    // The master.
    SimulationCamera(LogContext* log, const NameId& shape, S32 sessionRefId, S32 simulationId,
                     ObjectShapeSender* sender) noexcept;
    // A replica.
    SimulationCamera(LogContext* log, S32 sessionRefId) noexcept;
    // Leaves the dispatcher it was added to.
    ~SimulationCamera() override;

    // Adds the camera to the core's dispatcher; the master's notices and state calls go to the
    // state handler (-1: none).
    EResult AttachCore(CoreImpl* core, S32 stateHandlerId) noexcept;
    // The engine half whose start gates the events, and the clocks memento times are read on
    // (either may be null: events always taken, no clock).
    void SetOwner(const EngineHalf* engine, session::SessionTimeManager_Network* times) noexcept
    {
        mEngine = engine;
        mTimes = times;
    }
    S32 GetSimulationId() const noexcept { return mSimulationId; }

    // Events of other kinds are answered Ok without effect; a shape message of another class is
    // NotImplemented, a memento of another class Failed.
    EResult OnEvent(Event& event) noexcept override;
    // The memento-writing function (the data is the function event).
    EResult OnSyncEvent(const CallRecord& record, void* data) noexcept override;
    // Master: asks the game's state handler for the state (Failed without one).
    EResult WriteCameraState() noexcept;
    // The session time the camera predicts with (0 without clocks).
    U32 GetSessionTimeInMs() const noexcept;

    // The camera's classes in the factory, and out again.
    static EResult RegisterClasses(ObjectFactory& factory) noexcept;
    static void UnregisterClasses(ObjectFactory& factory) noexcept;

    // In [0, 1]: 1 inside the optimal sphere, 0 beyond both the sphere and the cone, else the larger
    // of the sphere factor and the cone's distance and angle factors. The extended range pushes both
    // limits out by the shape's margin.
    F32 GetSimulationCompressionRatio(const BoundingSphere& object, const SimulationCameraShape& shape,
                                      bool extended) const noexcept;
    // The override for the object type when it names a shape, else the camera's own shape.
    NameId GetShapeForObjectType(U32 objectTypeId) const noexcept;
    const CameraState& GetState() const noexcept { return mCurrent; }
    CameraState& GetWrittenState() noexcept { return mWritten; }
    const Float3& GetPredictedPosition() const noexcept { return mPredicted; }
    bool IsReplica() const noexcept { return mReplica; }
    bool IsReady() const noexcept { return mReady; }
    S32 GetSessionRefId() const noexcept { return mSessionRefId; }
    void SetObjectRefId(S32 objectRefId) noexcept { mObjectRefId = objectRefId; }

    // Stores the override and broadcasts it.
    EResult SetObjectShape(const NameId& objectType, const NameId& shape) noexcept;
    // An override from the master (a broadcast or a unicast).
    EResult OnObjectShape(const DataContainer& message) noexcept;
    // Every override, by unicast, to the peer of a replica resolved late.
    EResult OnReplicaResolved(S32 peer) noexcept;
    EResult OnReady() noexcept;
    // Master: the game's written state becomes the current one.
    EResult ApplyWrittenState() noexcept;
    // Master: the current state into the memento; Failed for another class of container.
    EResult OnWriteMemento(DataContainer& memento) const noexcept;
    // Replica: the memento into the current state, stamped with its session time; Failed for another
    // class of container.
    EResult OnReadMemento(const DataContainer& memento, U32 mementoTimeMs, U32 sessionTimeMs) noexcept;
    // Replica: the position advanced by the velocity to the session time (the position itself when
    // the velocity is within 0.02 of zero or the time is not later than the memento's).
    void UpdatePredictedPosition(U32 sessionTimeMs) noexcept;

    // The three angles (roll, pitch, yaw) the memento carries for an orientation, and back.
    static void QuaternionToAngles(const F32 (&q)[4], F32 (&angles)[3]) noexcept;
    static void AnglesToQuaternion(const F32 (&angles)[3], F32 (&q)[4]) noexcept;

private:
    EResult SendObjectShape(S32 peer, const NameId& objectType, const NameId& shape) noexcept;

    LogContext* mLog;
    CoreImpl* mCore = nullptr;
    const EngineHalf* mEngine = nullptr;
    session::SessionTimeManager_Network* mTimes = nullptr;
    S32 mStateHandler = -1;
    CameraState mCurrent;
    CameraState mWritten;
    S32 mSimulationId = -1;
    S32 mSessionRefId;
    bool mReplica;
    S32 mObjectRefId = -1;
    ObjectShapeSender* mSender = nullptr;
    bool mReady = false;
    U32 mMementoTime = 0;
    Float3 mPredicted;
    // Keyed by the object type's id.
    Vorn::Map<U32, NameId> mOverrides;
};
} // namespace nimbral::sonvel
