#include "nimbral/actors/Actor.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"

namespace nimbral
{
EResult Actor::Init(void* context, ActorParam* params, ActorResult* extra) noexcept
{
    BusyScope busy(*this);
    mContext = context;
    if (mInitState != CREATED && mInitState != TORN_DOWN)
        return EResult::UnexpectedInitState;
    mInitState = INITIALISED;
    const EResult result = OnInit(params, extra);
    if (result.GetCode() < 0)
        Teardown();
    else
        mInitialised = true;
    return result;
}

EResult Actor::Startup(ActorParam* params, ActorResult* extra) noexcept
{
    BusyScope busy(*this);
    if (mInitState != INITIALISED && mInitState != SHUT_DOWN)
        return EResult::UnexpectedInitState;
    mInitState = STARTING;
    const EResult result = OnStartup(params, extra);
    if (result.GetCode() < 1)
        Shutdown();
    else if (result.GetCode() != EResult::OkAsync)
        mInitState = STARTED;
    return result;
}

EResult Actor::Shutdown() noexcept
{
    BusyScope busy(*this);
    switch (mInitState)
    {
        case STARTING:
        case STARTED:
            mInitState = SHUT_DOWN;
            return OnShutdown();
        case INITIALISED:
        case SHUT_DOWN:
            return EResult::Ok;
        default:
            return EResult::UnexpectedInitState;
    }
}

EResult Actor::Teardown() noexcept
{
    BusyScope busy(*this);
    if (mInitState == STARTING || mInitState == STARTED)
        Shutdown();
    switch (mInitState)
    {
        case CREATED:
        case TORN_DOWN:
            return EResult::Ok;
        case INITIALISED:
        case SHUT_DOWN:
            mInitState = TORN_DOWN;
            mInitialised = false;
            return OnTeardown();
        default:
            return EResult::UnexpectedInitState;
    }
}

ParentActor::ParentActor(const char* name) noexcept : mName(name), mEntries(GetAllocator()) {}

ParentActor::Entry* ParentActor::FindEntry(Actor* child) noexcept
{
    for (Entry& entry : mEntries)
        if (entry.child == child)
            return &entry;
    return nullptr;
}

void ParentActor::AddActor(Actor* child, ActorParam* initParam, ActorParam* startupParam) noexcept
{
    if (child && !FindEntry(child))
        mEntries.PushBack(Entry{child, initParam, startupParam, false});
}

void ParentActor::RemoveActor(Actor* child) noexcept
{
    for (auto it = mEntries.Begin(); it != mEntries.End(); ++it)
        if (it->child == child)
        {
            mEntries.Erase(it);
            return;
        }
}

void ParentActor::SkipStartup(Actor* child, bool skip) noexcept
{
    if (Entry* entry = FindEntry(child))
        entry->skipStartup = skip;
}

void ParentActor::SetStartupParam(Actor* child, ActorParam* param) noexcept
{
    if (Entry* entry = FindEntry(child))
        entry->startupParam = param;
}

EResult ParentActor::Fail(const char* loop, EResult result) noexcept
{
    const NameId& channel = LogChannel(LOG_ENGINE);
    if (mRoot && Logger::IsEnabled(mRoot, channel, LOG_ERROR))
    {
        LogLine line(mRoot);
        if (line)
        {
            *line << "ParentActor::" << loop << " failed: " << result.ToString();
            line.Write(channel, LOG_ERROR);
        }
    }
    return result;
}

EResult ParentActor::InitAllActors() noexcept
{
    for (Entry& entry : mEntries)
    {
        EResult result = entry.child->Init(this, entry.initParam, nullptr);
        if (result.GetCode() == EResult::Ok)
            continue;
        if (result.GetCode() == EResult::OkAsync)
            result = EResult(EResult::Failed);
        return Fail("InitAllActors", result);
    }
    return EResult::Ok;
}

EResult ParentActor::StartupAllActors() noexcept
{
    bool async = false;
    for (Entry& entry : mEntries)
    {
        if (entry.skipStartup)
            continue;
        const EResult result = entry.child->Startup(entry.startupParam, nullptr);
        if (result.GetCode() == EResult::OkAsync)
            async = true;
        else if (result.GetCode() != EResult::Ok)
            return Fail("StartupAllActors", result);
    }
    return async ? EResult::OkAsync : EResult::Ok;
}

EResult ParentActor::RunDown(EResult (Actor::*step)(), const char* loop) noexcept
{
    if (mEntries.IsEmpty())
        return EResult::Ok;
    auto it = mEntries.End();
    do
    {
        --it;
        EResult result = (it->child->*step)();
        if (result.GetCode() == EResult::Ok)
            continue;
        // Shutting down and tearing down cannot finish later.
        if (result.GetCode() == EResult::OkAsync)
            result = EResult(EResult::Failed);
        return Fail(loop, result);
    } while (it != mEntries.Begin());
    return EResult::Ok;
}

EResult ParentActor::ShutdownAllActors() noexcept
{
    return RunDown(&Actor::Shutdown, "ShutdownAllActors");
}

EResult ParentActor::TeardownAllActors() noexcept
{
    return RunDown(&Actor::Teardown, "TeardownAllActors");
}
} // namespace nimbral
