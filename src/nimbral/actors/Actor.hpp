#pragma once

// Actors, every long-lived part of the library, with their five-step life cycle (initialise, start
// up, update, shut down, tear down), the parameter and result blocks of those steps, and the parent
// actor that runs children in order. An actor runs on the thread of the core half that drives it; a
// parent holds pointers to its children, which their creators own.

#include "nimbral/base/EResult.hpp"
#include "nimbral/types/DynamicType.hpp"

#include "vorn/containers/List.hpp"

namespace nimbral
{
class LogContext;

// The parameter blocks handed to initialisation and start-up, and the results an actor fills in.
class ActorParam : public TypedObject
{
public:
    NIMBRAL_DYNAMIC_TYPE(ActorParam, "nimbral::ActorParam", void)
};

class ActorResult : public TypedObject
{
public:
    NIMBRAL_DYNAMIC_TYPE(ActorResult, "nimbral::ActorResult", void)
};

// Every long-lived part of the library: initialise, start up, update, shut down, tear down. The
// transitions check the state; a refused one answers UnexpectedInitState and changes nothing.
class Actor
{
public:
    enum InitState : S32
    {
        CREATED = 0,
        INITIALISED = 1,
        STARTING = 2,
        STARTED = 3,
        SHUT_DOWN = 4,
        TORN_DOWN = 5,
    };

    Actor() noexcept = default;
    virtual ~Actor() = default;
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    EResult Init(void* context, ActorParam* params, ActorResult* extra) noexcept;
    EResult Startup(ActorParam* params, ActorResult* extra) noexcept;
    EResult Shutdown() noexcept;
    EResult Teardown() noexcept;
    // No state check: owners update started actors only.
    EResult Update(U32 flags) noexcept { return OnUpdate(flags); }

    InitState GetInitState() const noexcept { return mInitState; }
    bool IsBusy() const noexcept { return mBusy; }
    bool IsInitialised() const noexcept { return mInitialised; }
    void* GetContext() const noexcept { return mContext; }

protected:
    virtual EResult OnInit(ActorParam* params, ActorResult* extra) noexcept = 0;
    virtual EResult OnStartup(ActorParam* params, ActorResult* extra) noexcept = 0;
    virtual EResult OnUpdate(U32 flags) noexcept = 0;
    virtual EResult OnShutdown() noexcept = 0;
    virtual EResult OnTeardown() noexcept = 0;

private:
    // Marks the actor busy while one transition runs.
    class BusyScope
    {
    public:
        explicit BusyScope(Actor& actor) noexcept : mActor(actor), mWasBusy(actor.mBusy)
        {
            actor.mBusy = true;
        }
        ~BusyScope() { mActor.mBusy = mWasBusy; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        Actor& mActor;
        bool mWasBusy;
    };

    InitState mInitState = CREATED;
    bool mBusy = false;
    bool mInitialised = false;
    void* mContext = nullptr;
};

// An actor whose five steps all succeed; actors that need only some steps derive from it.
class PlainActor : public Actor
{
protected:
    EResult OnInit(ActorParam*, ActorResult*) noexcept override { return EResult::Ok; }
    EResult OnStartup(ActorParam*, ActorResult*) noexcept override { return EResult::Ok; }
    EResult OnUpdate(U32) noexcept override { return EResult::Ok; }
    EResult OnShutdown() noexcept override { return EResult::Ok; }
    EResult OnTeardown() noexcept override { return EResult::Ok; }
};

// An actor with an ordered list of children: each step runs over them in order on the way up and
// in reverse on the way down, stopping at the first failure, which is logged on "engine".
class ParentActor : public Actor
{
public:
    explicit ParentActor(const char* name) noexcept;
    // Frees the entries; the owner destroys the children.
    ~ParentActor() override = default;

    // Nothing changes when the child is already in the list.
    void AddActor(Actor* child, ActorParam* initParam, ActorParam* startupParam) noexcept;
    void RemoveActor(Actor* child) noexcept;
    // The child is left out of (or, with skip clear, back in) the start-ups that follow.
    void SkipStartup(Actor* child, bool skip = true) noexcept;
    void SetStartupParam(Actor* child, ActorParam* param) noexcept;

    EResult InitAllActors() noexcept;
    // Ok_Async when any child answered Ok_Async, Ok when all answered Ok.
    EResult StartupAllActors() noexcept;
    EResult ShutdownAllActors() noexcept;
    EResult TeardownAllActors() noexcept;

    const char* GetName() const noexcept { return mName; }
    // The core half at the top of the tree, through which failures are logged.
    void SetRoot(LogContext* root) noexcept { mRoot = root; }
    LogContext* GetRoot() const noexcept { return mRoot; }
    U32 GetChildCount() const noexcept { return mEntries.Count(); }

protected:
    EResult OnInit(ActorParam*, ActorResult*) noexcept override { return EResult::NotImplemented; }
    EResult OnStartup(ActorParam*, ActorResult*) noexcept override { return EResult::NotImplemented; }
    EResult OnUpdate(U32) noexcept override { return EResult::Ok; }
    EResult OnShutdown() noexcept override { return EResult::NotImplemented; }
    EResult OnTeardown() noexcept override { return EResult::NotImplemented; }

private:
    struct Entry
    {
        Actor* child;
        ActorParam* initParam;
        ActorParam* startupParam;
        bool skipStartup;
        bool operator==(const Entry& other) const noexcept { return child == other.child; }
    };
    Entry* FindEntry(Actor* child) noexcept;
    EResult Fail(const char* loop, EResult result) noexcept;
    // One step over the children in reverse order.
    EResult RunDown(EResult (Actor::*step)(), const char* loop) noexcept;

    const char* mName;
    LogContext* mRoot = nullptr;
    Vorn::List<Entry> mEntries;
};
} // namespace nimbral
