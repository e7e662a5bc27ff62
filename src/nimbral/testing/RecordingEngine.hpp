#pragma once

// The engine for controller tests: a started core without the network thread, with a handler that
// plays the engine. It keeps a copy of every request it receives and answers each with a set code;
// tests send the engine's own events to a controller through Send.
#include "nimbral/core/Core.hpp"
#include "nimbral/sonvel/Engine.hpp"
#include "nimbral/sonvel/SystemTime.hpp"

#include <string>
#include <vector>

namespace nimbral::Testing
{
class RecordingEngine : public Handler, public MillisecondClock
{
public:
    RecordingEngine() : mCore(CreateCore())
    {
        CoreSettings settings;
        settings.useNetworkThread = 0;
        mCore->Startup(settings);
        mCore->AddHandler(this, __FILE__, __LINE__);
        sonvel::SetEngineRequestHandler(GetRefId());
        SonvelCreateEngine(mCore);
        sonvel::time::SetSystemClock(this);
    }
    ~RecordingEngine() override
    {
        Forget();
        sonvel::time::SetSystemClock(nullptr);
        SonvelDestroyEngine();
        sonvel::SetEngineRequestHandler(-1);
        mCore->RemoveHandler(this);
        mCore->Destroy();
    }

    EResult OnEvent(Event& event) noexcept override
    {
        mRequests.push_back(event.Clone());
        return answer;
    }
    U32 GetElapsedMilliseconds() const noexcept override { return now; }

    Core& GetCore() { return *mCore; }
    // Delivers what is queued on the main thread.
    void Deliver() { mCore->Update(); }
    // Posts an engine event to a handler and delivers it.
    void Send(Event& event, S32 target)
    {
        mCore->GetHolder().Invoke(&event, target);
        Deliver();
    }

    // The requests received so far as "Name replyTo/tag/userData" lines, replyTo written as "self"
    // when it is the given handler's id.
    std::vector<std::string> Lines(S32 self = -2) const
    {
        std::vector<std::string> lines;
        for (const Event* request : mRequests)
        {
            const DynamicType& type = request->GetType();
            std::string name = type.GetEntry(type.GetDepth() - 1).GetText();
            name = name.substr(name.rfind(':') + 1);
            const std::string replyTo =
                request->GetReplyTo() == self ? "self" : std::to_string(request->GetReplyTo());
            lines.push_back(name + " " + replyTo + "/" + std::to_string(S32(request->GetOperationTag())) +
                            "/" + std::to_string(S32(request->GetUserData())));
        }
        return lines;
    }
    // The index-th request received, when it is a T.
    template <class T>
    const T* Request(size_t index) const
    {
        return index < mRequests.size() && IsA<T>(*mRequests[index]) ? static_cast<const T*>(mRequests[index])
                                                                     : nullptr;
    }
    size_t Count() const { return mRequests.size(); }
    void Forget()
    {
        for (Event* request : mRequests)
            Event::Destroy(request);
        mRequests.clear();
    }

    S32 answer = EResult::Ok;
    U32 now = 0;

private:
    Core* mCore;
    std::vector<Event*> mRequests;
};
} // namespace nimbral::Testing
