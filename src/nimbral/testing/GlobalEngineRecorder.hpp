#pragma once

// The engine and the NAT-punch client as the global controller's users see them in tests: a
// handler on a started core (without the network thread) that records each request with its
// tag and answers it. The engine's start-up is answered with its own result event, the others
// by the dispatcher with `answer` (the punch client's start with `punchAnswer`); an answer of OkAsync leaves
// a request unanswered, as a silent library would.

#include "nimbral/controllers/GlobalController.hpp"
#include "nimbral/core/Core.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"
#include "nimbral/sonvel/engine/EntryFunctions.hpp"

#include <string>

namespace nimbral::Testing
{
// Plays the engine and the punch client: records each request with its tag and answers it. The
// engine's start-up is answered with its own result event, the others by the dispatcher.
class GlobalEngineRecorder : public Handler
{
public:
    EResult OnEvent(Event& event) noexcept override
    {
        const std::string tag = "/" + std::to_string(S32(event.GetOperationTag()));
        if (IsA<sonvel::engine::inEvent::Startup>(event))
        {
            requests += "start" + tag + " ";
            initialised = startAnswer >= EResult::Ok;
            sonvel::engine::resultEvent::Startup result(startAnswer, event.GetCookie());
            core->GetHolder().Invoke(&result, event.GetReplyTo());
            return EResult::OkAsync;
        }
        if (IsA<sonvel::engine::inEvent::Init>(event))
            requests += "init" + tag + " ";
        else if (IsA<sonvel::engine::inEvent::Stop>(event))
            requests += "stop" + tag + " ";
        else if (IsA<sonvel::engine::inEvent::Terminate>(event))
        {
            requests += "terminate" + tag + " ";
            initialised = false;
        }
        else if (IsA<punch::inEvent::Start>(event))
        {
            requests += "punch-start" + tag + " ";
            return punchAnswer;
        }
        else if (IsA<punch::inEvent::Stop>(event))
            requests += "punch-stop" + tag + " ";
        else
        {
            // Another module's request, by the end of its type name.
            const std::string name = event.GetType().GetEntry(event.GetType().GetDepth() - 1).GetText();
            requests += "?" + name.substr(name.rfind(':') + 1) + " ";
        }
        return answer;
    }
    Core* core = nullptr;
    std::string requests;
    S32 answer = EResult::Ok;
    S32 startAnswer = EResult::Ok;
    S32 punchAnswer = EResult::Ok;
    // As the engine's main half reports it: from an accepted start to the terminate.
    bool initialised = false;
    // Whether the main half also reports itself started while initialised, so that requests
    // for a started engine (sessions, players) reach the recorder.
    bool reportStarted = false;
    // The local peer the main half gives once its network has started; none before.
    bool localPeerKnown = false;
    sonvel::PeerDescriptor localPeer;

    // The main half of the engines made while a recorder is current.
    class Half : public sonvel::EngineHalf
    {
    public:
        explicit Half(const GlobalEngineRecorder& owner) noexcept : mOwner(owner) {}
        bool IsInitialised() const noexcept override { return mOwner.initialised; }
        bool IsStarted() const noexcept override { return mOwner.initialised && mOwner.reportStarted; }
        bool CopyLocalPeerDescriptor(DataContainer& into) const noexcept override
        {
            if (!mOwner.localPeerKnown || !IsExactly(into.GetType(), sonvel::PeerDescriptor::GetStaticType()))
                return false;
            into.AssignFrom(mOwner.localPeer);
            return true;
        }

    private:
        const GlobalEngineRecorder& mOwner;
    };
    static GlobalEngineRecorder*& Current()
    {
        static GlobalEngineRecorder* current = nullptr;
        return current;
    }
    static sonvel::EngineHalf* MakeHalf(sonvel::Engine&) noexcept
    {
        return Current() ? NewObject<Half>(*Current()) : nullptr;
    }
};

// A started core without the network thread and the recording engine registered on it.
struct GlobalEngineScope
{
    GlobalEngineScope() : core(CreateCore())
    {
        CoreSettings settings;
        settings.useNetworkThread = 0;
        core->Startup(settings);
        engine.core = core;
        core->AddHandler(&engine, __FILE__, __LINE__);
        sonvel::SetEngineRequestHandler(engine.GetRefId());
        punch::SetClientRequestHandler(engine.GetRefId());
        GlobalEngineRecorder::Current() = &engine;
        sonvel::SetEngineHalfFactory(&GlobalEngineRecorder::MakeHalf);
    }
    ~GlobalEngineScope()
    {
        sonvel::SetEngineHalfFactory(nullptr);
        GlobalEngineRecorder::Current() = nullptr;
        sonvel::SetEngineRequestHandler(-1);
        punch::SetClientRequestHandler(-1);
        SonvelDestroyEngine();
        core->RemoveHandler(&engine);
        core->Destroy();
    }
    // Delivers what is queued; the relayer then holds the step's result.
    S32 Await(GlobalController& global, ResultRelayer& relayer)
    {
        for (int i = 0; i < 4 && !relayer.HasResult(); ++i)
            global.Update();
        return relayer.GetResult().GetCode();
    }
    GlobalEngineRecorder engine;
    Core* core;
    Vorn::List<ChannelLevelEntry> levels;
};
} // namespace nimbral::Testing
