#pragma once

// Engines of one process for tests, each in its own engine slot and driven on the caller's
// thread (no network thread): Open makes an engine's core and main half, Started waits for its
// start's answer, Pump runs one main and one network update of every engine, Stop and StopAll
// take them down again.
#include "nimbral/core/Core.hpp"
#include "nimbral/product/ProductSonvelImpl_Main.hpp"
#include "nimbral/sonvel/engine/Engine.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace nimbral::Testing
{
// One engine of the process; its game's handler keeps every event that reaches it.
struct SlotEngine
{
    U32 slot = 0;
    Core* core = nullptr;
    sonvel::ProductSonvelImpl_Main* product = nullptr;
    RecordingHandler answers;

    void Select() const { sonvel::SetCurrentEngineInstance(slot); }
    template <class T>
    size_t Count() const
    {
        return answers.Count<T>();
    }
};

template <class Engine>
class EngineSlots
{
public:
    // A fresh engine in the next slot with its core started (configure may set the core's
    // settings from the engine first); null when the core does not start.
    template <class Configure>
    Engine* Open(CoreSettings settings, Configure configure)
    {
        auto engine = std::make_unique<Engine>();
        engine->slot = U32(engines.size());
        engine->core = CreateCore();
        Engine* raw = engine.get();
        engines.push_back(std::move(engine));
        configure(*raw, settings);
        if (!raw->core->Startup(settings).HasSucceeded())
            return nullptr;
        raw->Select();
        sonvel::CreateEngineInstance(*raw->core);
        raw->product =
            static_cast<sonvel::ProductSonvelImpl_Main*>(sonvel::GetEngineInstance()->GetMainHalf());
        raw->core->GetHolder().GetMain().AddHandler(&raw->answers);
        return raw;
    }
    Engine* Open(const CoreSettings& settings)
    {
        return Open(settings, [](Engine&, CoreSettings&) {});
    }
    // Waits for the answer to the engine's start: false when none came or it failed; the
    // answers are cleared.
    bool Started(Engine& engine)
    {
        if (!PumpUntil([&] { return engine.template Count<sonvel::engine::resultEvent::Startup>() == 1; }))
            return false;
        const auto& started = static_cast<const ResultEvent&>(*engine.answers.events.back());
        if (started.GetResult().HasFailed())
            return false;
        engine.answers.Clear();
        return true;
    }
    void Stop(Engine& engine)
    {
        if (!engine.core)
            return;
        engine.Select();
        if (engine.product && engine.product->GetInitState() == Actor::STARTED)
        {
            SonvelStopEngine(-1, 0);
            PumpUntil([&] { return engine.product->GetInitState() == Actor::SHUT_DOWN; });
        }
        engine.Select();
        if (engine.product)
        {
            SonvelTerminateEngine(-1, 0);
            PumpUntil([&] { return engine.product->GetState() == sonvel::ProductSonvelImpl_Main::STOPPED; });
        }
        engine.core->GetHolder().GetMain().RemoveHandler(&engine.answers);
        engine.Select();
        if (engine.product)
            sonvel::DestroyEngineInstance();
        engine.core->Destroy();
        engine.core = nullptr;
    }
    void StopAll()
    {
        for (auto& engine : engines)
            Stop(*engine);
        engines.clear();
    }
    // One main and one network update of every engine, each with its own slot current.
    void Pump()
    {
        for (auto& engine : engines)
        {
            if (!engine->core)
                continue;
            engine->Select();
            engine->core->Update();
            engine->core->GetHolder().GetMain().UpdateNetwork(3);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    template <class Condition>
    bool PumpUntil(Condition condition, int rounds = 5000)
    {
        for (int i = 0; i < rounds && !condition(); ++i)
            Pump();
        return condition();
    }
    // Lets the engines run a while (for what must not happen).
    void PumpFor(int rounds)
    {
        for (int i = 0; i < rounds; ++i)
            Pump();
    }

    std::vector<std::unique_ptr<Engine>> engines;
};
} // namespace nimbral::Testing
