#pragma once

// Creates, owns and deletes this peer's replicated objects (one handler each) and makes the
// handlers of other peers' replicas through the game's replica factory, which stays the game's.
// Main thread only.

#include "nimbral/controllers/ActorHandler.hpp"
#include "nimbral/controllers/DefaultObjectHandler.hpp"
#include "nimbral/controllers/SessionController.hpp"
#include "nimbral/sonvel/handlers/ObjectAdapters.hpp"

namespace nimbral
{
// Creates, owns and deletes this peer's replicated objects, one handler each, and makes the
// handlers of other peers' replicas through the game's replica factory.
class DefaultObjectController : public Controller
{
public:
    // Makes the handler of a replica another peer created; null refuses it.
    using ReplicaFactory = DefaultObjectHandler* (*)(DefaultObjectController& controller, S32 sessionRefId,
                                                     const sonvel::ObjectDescriptor& descriptor,
                                                     void* userData);
    using ObjectMap = Vorn::Map<S32, DefaultObjectHandler*>;

    DefaultObjectController() noexcept;
    ~DefaultObjectController() override;

    // Makes the handler and posts the creation under the next request id; the result reaches
    // the controller through the relayer.
    EResult CreateObject(ResultRelayer& relayer, S32 sessionRefId, U32 role,
                         const sonvel::ObjectDescriptor& descriptor) noexcept;
    // Failed for an unknown session; Ok without posting when no object of the session has the key.
    EResult DeleteObject(ResultRelayer& relayer, S32 sessionRefId, const ByteVector& descriptorKey,
                         bool withDescriptor) noexcept;
    // Starts replication toward the session peer, whose routes wait for it.
    EResult EnableReplication(ResultRelayer& relayer, S32 sessionRefId, S32 peer) noexcept;

    void SetReplicaFactory(ReplicaFactory factory, void* userData) noexcept;
    SessionListener& GetSessionListener() noexcept { return mSessionListener; }
    sonvel::ObjectObserver& GetObjectObserver() noexcept { return mObserver; }
    Handler& GetObserverAdapter() noexcept { return mObserverAdapter; }

    DefaultObjectHandler* FindObject(S32 sessionRefId, S32 objectRefId) const noexcept;
    DefaultObjectHandler* FindPending(U32 requestId) const noexcept;
    U32 GetPendingCount() const noexcept { return mPending.Count(); }
    U32 GetObjectCount(S32 sessionRefId) const noexcept;
    U32 GetNextRequestId() const noexcept { return mNextRequestId; }

    EResult OnEvent(Event& event) noexcept override;

protected:
    virtual EResult OnResult(const ResultEvent&) noexcept { return EResult::Ok; }
    virtual EResult CreateObjectHandler(DefaultObjectHandler*& handler, S32 sessionRefId, U32 role,
                                        const sonvel::ObjectDescriptor& descriptor) noexcept;
    virtual EResult OnCreateResult(const sonvel::object::resultEvent::Create& result) noexcept;

    EResult OnInitialize(void*) noexcept override { return EResult::Ok; }
    EResult OnRegister(IProductParamStartup* parameters) noexcept override;
    EResult OnShutdown() noexcept override;
    EResult OnTeardown() noexcept override { return EResult::Ok; }
    EResult OnUpdate() noexcept override { return EResult::Ok; }

private:
    // A removed session takes its objects with it.
    class ObjectSessionListener : public SessionListener
    {
    public:
        explicit ObjectSessionListener(DefaultObjectController& owner) noexcept : mOwner(owner) {}
        void OnSessionRemoved(S32 sessionRefId) noexcept override;

    private:
        DefaultObjectController& mOwner;
    };

    class ReplicaObserver : public sonvel::ObjectObserver
    {
    public:
        explicit ReplicaObserver(DefaultObjectController& owner) noexcept : mOwner(owner) {}
        EResult OnDiscovered(const sonvel::objectObserver::outEvent::Discovered& event) noexcept override;
        EResult OnGone(const sonvel::objectObserver::outEvent::Gone& event) noexcept override;

    private:
        DefaultObjectController& mOwner;
    };

    // Stores the handler under the next request id and posts its creation.
    EResult PostCreate(DefaultObjectHandler* handler, S32 replyTo) noexcept;
    void DestroyHandler(DefaultObjectHandler* handler) noexcept;
    void DestroySession(S32 sessionRefId) noexcept;
    void DestroyAll() noexcept;

    ObjectSessionListener mSessionListener;
    ReplicaObserver mObserver;
    sonvel::ObjectObserverBinding mObserverAdapter;
    Vorn::Map<U32, DefaultObjectHandler*> mPending;
    Vorn::Map<S32, ObjectMap> mObjects;
    U32 mNextRequestId = 1;
    ReplicaFactory mReplicaFactory = nullptr;
    void* mReplicaFactoryData = nullptr;
};
} // namespace nimbral
