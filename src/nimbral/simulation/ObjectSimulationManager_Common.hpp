#pragma once

// What both halves of the simulation manager share: the camera entries (each owning its camera),
// the sessions with their cameras, the camera shapes, and what the manager asks of the object
// manager. The engine's main half owns the shared part; the shapes have a lock of their own and a
// second lock guards the sessions' local cameras and the camera pass, so both threads may reach it.

#include "nimbral/actors/Actor.hpp"
#include "nimbral/core/OptionalLock.hpp"
#include "nimbral/protocol/SessionDescriptor.hpp"
#include "nimbral/simulation/SimulationCamera.hpp"
#include "nimbral/sonvel/events/RegistryEvents.hpp"
#include "nimbral/sonvel/events/SimulationEvents.hpp"

#include "vorn/containers/Map.hpp"
#include "vorn/text/String.hpp"

namespace nimbral::sonvel
{
class ObjectDescriptor;

// A camera as the simulation manager keeps it: the camera itself (owned), whose player it is, the
// object it is replicated as (-1 until that exists) and what its creation was asked with.
struct SimulationCameraEntry
{
    SimulationCamera* camera = nullptr;
    S32 simulationId = -1;
    S32 objectRefId = -1;
    S32 peerId = -1;
    NameId shape;
    Vorn::String name;
    // Where the creation's result goes (-1: nowhere).
    S32 replyHandlerId = -1;
    U64 replyCookie = 0;
};

// One session's cameras, keyed by their objects' reference ids, and the session's description as
// the session layer last gave it.
struct SimulationSessionRecord
{
    S32 sessionRefId = -1;
    S32 localPeerId = -1;
    SessionDescriptor description;
    Vorn::Map<S32, SimulationCameraEntry> routeCameras;
    Vorn::Map<S32, SimulationCameraEntry> localCameras;
};

// What the simulation manager asks of the object manager and the dispatchers.
class SimulationManagerServices
{
public:
    virtual ~SimulationManagerServices() = default;
    // Asks for the camera's object with the descriptor: the answer comes back through
    // OnObjectCreateResult with the tag. The mark is 0 for this peer's camera (the master), 1 for
    // another peer's (a replica of the discovered object).
    virtual EResult CreateCameraObject(S32 sessionRefId, const SimulationCameraEntry& camera,
                                       const ObjectDescriptor& descriptor, U64 requestTag,
                                       U8 creationMark) noexcept = 0;
    virtual EResult ActivateObject(S32 objectRefId) noexcept = 0;
    virtual EResult DeleteObject(S32 objectRefId) noexcept = 0;
    // Posts the creation's answer to its requester.
    virtual void PostCreateCameraResult(S32 replyHandlerId,
                                        const simulation::resultEvent::CreateCamera& result) noexcept = 0;
    // Calls the camera-state handler synchronously; its answer does not matter.
    virtual void InvokeCameraState(S32 handlerId, simulation::outEvent::CameraState& report) noexcept = 0;
    // Drops a local camera's state-handler registration.
    virtual void RemoveStateHandler(S32 simulationId) noexcept = 0;
    // The session's observer of camera objects, through which other peers' cameras are discovered.
    virtual EResult AddCameraObserver(S32 sessionRefId) noexcept = 0;
    virtual EResult RemoveCameraObserver(S32 sessionRefId) noexcept = 0;
    // What this peer's cameras send their shape overrides through (null: they send none).
    virtual ObjectShapeSender* GetShapeSender() noexcept { return nullptr; }
};

// What both halves of the simulation manager share: the camera shapes and the sessions with their
// cameras. Shapes are added on the main thread while the network thread reads them, so the shape
// map has its own lock; the other lock guards every session's local cameras and the camera pass.
//
// As an actor its start-up takes the handler id the camera observers are added under
// (ObjectSimulationManagerCommonStartupParams); its shutdown ends every session (their cameras are
// destroyed, nothing is asked of the object managers) and forgets that id; its teardown frees the
// shapes.
class ObjectSimulationManager_Common : public Actor
{
public:
    ObjectSimulationManager_Common() noexcept = default;
    ~ObjectSimulationManager_Common() override;
    ObjectSimulationManager_Common(const ObjectSimulationManager_Common&) = delete;
    ObjectSimulationManager_Common& operator=(const ObjectSimulationManager_Common&) = delete;

    // Failed for a shape whose fall-off starts beyond its end (cone or sphere), whose outer cone is
    // narrower than its inner one, or whose id is taken. Accepted at any time.
    EResult AddShape(const SimulationCameraShapeRecord& shape) noexcept;
    // A copy, taken under the shape lock; false when no shape has the hash.
    bool FindShape(U32 shapeHash, SimulationCameraShape& shape) const noexcept;
    // The record kept for a registration: angles become their cosines.
    static SimulationCameraShape ToShape(const SimulationCameraShapeRecord& record) noexcept;

    // Failed when the session already has a record; the description is copied (none: a default one).
    EResult CreateSession(S32 sessionRefId, S32 localPeerId,
                          const SessionDescriptor* description = nullptr) noexcept;
    // The session record's copy takes the new description; Ok also when there is no record.
    EResult UpdateSessionDescriptor(S32 sessionRefId, const SessionDescriptor& description) noexcept;
    // Destroys every session's cameras and drops the records.
    void ShutdownAllSessions() noexcept;
    S32 GetObserverHandlerId() const noexcept { return mObserverHandlerId; }
    U32 GetShapeCount() const noexcept;
    SimulationSessionRecord* FindSession(S32 sessionRefId) noexcept;
    // The record leaves the map; its cameras are the caller's to have destroyed before.
    void RemoveSession(S32 sessionRefId) noexcept;
    Vorn::Map<S32, SimulationSessionRecord>& GetSessions() noexcept { return mSessions; }
    // Logs a camera creation's result and answers the requester when there is one.
    static void NotifyCreateCameraResult(LogContext* log, SimulationManagerServices& services, EResult result,
                                         S32 simulationId, S32 sessionRefId, const NameId& shape,
                                         S32 replyHandlerId, U64 replyCookie) noexcept;
    OptionalLock& GetLock() noexcept { return mLock; }

protected:
    EResult OnInit(ActorParam*, ActorResult*) noexcept override { return EResult::Ok; }
    // Failed for a record of another class.
    EResult OnStartup(ActorParam* params, ActorResult*) noexcept override;
    EResult OnUpdate(U32) noexcept override { return EResult::Ok; }
    EResult OnShutdown() noexcept override;
    EResult OnTeardown() noexcept override;

private:
    S32 mObserverHandlerId = -1;
    mutable OptionalLock mShapeLock;
    Vorn::Map<U32, SimulationCameraShape> mShapes;
    Vorn::Map<S32, SimulationSessionRecord> mSessions;
    OptionalLock mLock;
};
} // namespace nimbral::sonvel
