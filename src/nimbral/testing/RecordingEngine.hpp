#pragma once

// The engine as the controllers' tests see it: a handler registered on a started core (without the
// network thread) that serves the engine's requests. It records each request by the end of its
// type name with its tag and user data, keeps a copy of it, and answers the synchronous
// functions with the values set here. A test may answer a request itself through `answer`.
#include "nimbral/core/Core.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/sonvel/engine/EngineQueries.hpp"
#include "nimbral/sonvel/engine/SystemTime.hpp"

#include <functional>
#include <string>
#include <vector>

namespace nimbral::Testing
{
class RecordingEngine : public Handler, public MillisecondClock
{
public:
    RecordingEngine() : core(CreateCore())
    {
        CoreSettings settings;
        settings.useNetworkThread = 0;
        core->Startup(settings);
        core->AddHandler(this, __FILE__, __LINE__);
        sonvel::SetEngineRequestHandler(GetRefId());
        Building() = this;
        sonvel::SetEngineHalfFactory(&MakeHalf);
        SonvelCreateEngine(core);
        sonvel::SetEngineHalfFactory(nullptr);
        Building() = nullptr;
        sonvel::time::SetSystemClock(this);
    }
    ~RecordingEngine() override
    {
        Forget();
        sonvel::time::SetSystemClock(nullptr);
        SonvelDestroyEngine();
        sonvel::SetEngineRequestHandler(-1);
        core->RemoveHandler(this);
        core->Destroy();
    }

    static std::string ShortName(const Event& event)
    {
        const std::string name = event.GetType().GetEntry(event.GetType().GetDepth() - 1).GetText();
        return name.substr(name.rfind(':') + 1);
    }

    EResult OnEvent(Event& event) noexcept override
    {
        requests.push_back(ShortName(event) + " " + std::to_string(S32(event.GetOperationTag())) + "/" +
                           std::to_string(S32(event.GetUserData())));
        copies.push_back(event.Clone());
        // A copy may drop the routing: the request's own reply-to is kept beside it.
        replyTos.push_back(event.GetReplyTo());
        // A request the test answers gets no plain result from the dispatcher.
        return answer && answer(event) ? EResult(EResult::OkAsync) : EResult(EResult::Ok);
    }

    EResult OnSyncEvent(const CallRecord&, void* data) noexcept override
    {
        Event& function = *static_cast<Event*>(data);
        if (IsA<sonvel::engine::inFunc::GetCurrentSessionRefId>(function))
            static_cast<sonvel::engine::inFunc::GetCurrentSessionRefId&>(function).sessionRefId =
                sessionRefId;
        else if (IsA<sonvel::engine::inFunc::IsRunning>(function))
            static_cast<sonvel::engine::inFunc::IsRunning&>(function).running = running;
        else if (IsA<sonvel::time::inFunc::GetSessionTimeInMsFunction>(function))
            static_cast<sonvel::time::inFunc::GetSessionTimeInMsFunction&>(function).value = sessionTimeMs;
        else if (IsA<sonvel::lan::inFunc::GenerateSessionId>(function))
        {
            auto& generated = static_cast<sonvel::lan::inFunc::GenerateSessionId&>(function).sessionId;
            for (char c : generatedId)
                generated.PushBack(U8(c));
        }
        else
            return EResult::NotImplemented;
        return EResult::Ok;
    }

    // The kept copy of the last request of type T, or null.
    template <class T>
    T* Last() const
    {
        for (auto it = copies.rbegin(); it != copies.rend(); ++it)
        {
            if (IsA<T>(**it))
                return static_cast<T*>(*it);
        }
        return nullptr;
    }
    // Sends a result event (or any event) to a handler and delivers what is queued.
    void Deliver(Event& event, S32 target)
    {
        core->GetHolder().Invoke(&event, target);
        Pump();
    }
    void Pump()
    {
        for (int i = 0; i < 3; ++i)
            core->Update();
    }

    U32 GetElapsedMilliseconds() const noexcept override { return now; }
    // The engine's main half reports these; a fresh recording engine has started.
    bool initialised = true;
    bool started = true;

    Core& GetCore() { return *core; }

    // The requests kept so far as "Name replyTo/tag/userData", replyTo written as "self" when it is
    // the given handler's id.
    std::vector<std::string> Lines(S32 self = -2) const
    {
        std::vector<std::string> lines;
        for (const Event* request : copies)
        {
            const std::string replyTo =
                request->GetReplyTo() == self ? "self" : std::to_string(request->GetReplyTo());
            lines.push_back(ShortName(*request) + " " + replyTo + "/" +
                            std::to_string(S32(request->GetOperationTag())) + "/" +
                            std::to_string(S32(request->GetUserData())));
        }
        return lines;
    }
    // The kept copy of the index-th request, when it is a T.
    template <class T>
    const T* Request(size_t index) const
    {
        return index < copies.size() && IsA<T>(*copies[index]) ? static_cast<const T*>(copies[index])
                                                               : nullptr;
    }
    size_t Count() const { return copies.size(); }
    void Forget()
    {
        for (Event* copy : copies)
            Event::Destroy(copy);
        copies.clear();
        requests.clear();
        replyTos.clear();
    }

private:
    // The engine's main half: the life-cycle state the test sets.
    class Half : public sonvel::EngineHalf
    {
    public:
        explicit Half(const RecordingEngine& owner) noexcept : mOwner(owner) {}
        bool IsInitialised() const noexcept override { return mOwner.initialised; }
        bool IsStarted() const noexcept override { return mOwner.started; }

    private:
        const RecordingEngine& mOwner;
    };
    static RecordingEngine*& Building()
    {
        static RecordingEngine* building = nullptr;
        return building;
    }
    static sonvel::EngineHalf* MakeHalf(sonvel::Engine&) noexcept
    {
        return Building() ? NewObject<Half>(*Building()) : nullptr;
    }

public:
    Core* core;
    std::vector<std::string> requests;
    std::vector<Event*> copies;
    std::vector<S32> replyTos;
    // Returns true when it has answered the request (by posting a result to its reply-to).
    std::function<bool(Event&)> answer;
    S32 sessionRefId = -1;
    bool running = false;
    std::string generatedId = "generated";
    // The engine's system time, and the time it answers for every session.
    U32 now = 0;
    U32 sessionTimeMs = 0;
};
} // namespace nimbral::Testing
