#include "nimbral/controllers/GlobalController.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/testing/GlobalEngineRecorder.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <string>

namespace nimbral
{
namespace
{
using GlobalControllerTest = Vorn::Testing::LeakChecked;

// A controller or an actor that writes its name and each life-cycle step into a shared log.
template <class Base>
class GlobalParticipant : public Base
{
public:
    GlobalParticipant(std::string& log, const char* name) : mLog(log), mName(name) {}
    EResult OnEvent(Event&) noexcept override { return EResult::Ok; }
    S32 initAnswer = EResult::Ok;

protected:
    EResult Step(const char* step, S32 answer = EResult::Ok)
    {
        mLog += mName + step + " ";
        return answer;
    }
    std::string& mLog;
    std::string mName;
};

class GlobalTestController : public GlobalParticipant<Controller>
{
public:
    using GlobalParticipant::GlobalParticipant;

protected:
    EResult OnInitialize(void*) noexcept override { return Step(".init", initAnswer); }
    EResult OnRegister(IProductParamStartup*) noexcept override { return Step(".start"); }
    EResult OnShutdown() noexcept override { return Step(".stop"); }
    EResult OnTeardown() noexcept override { return Step(".teardown"); }
    EResult OnUpdate() noexcept override { return EResult::Ok; }
};

class GlobalTestActor : public GlobalParticipant<ActorHandler>
{
public:
    using GlobalParticipant::GlobalParticipant;

protected:
    EResult OnInit(void*) noexcept override { return Step(".init", initAnswer); }
    EResult OnStartup(IProductParamStartup* parameters) noexcept override
    {
        return Step(parameters && IsA<punch::ClientParams>(*parameters) ? ".start" : ".start?");
    }
    EResult OnShutdown() noexcept override { return Step(".stop"); }
    EResult OnTeardown() noexcept override { return Step(".teardown"); }
    EResult OnUpdate() noexcept override { return EResult::Ok; }
};

using GlobalScope = Testing::GlobalEngineScope;

TEST_F(GlobalControllerTest, StartsInRegistrationOrderAndStopsInReverse)
{
    GlobalScope scope;
    std::string log;
    GlobalTestController first(log, "C1"), second(log, "C2");
    GlobalTestActor actorA(log, "A1"), actorB(log, "A2");
    {
        GlobalController global;
        global.AddController(&first);
        global.AddController(&second);
        global.AddActor(&actorA);
        global.AddActor(&actorB);
        ResultRelayer relayer(*scope.core);

        ASSERT_EQ(global.Initialize(scope.core, nullptr, 1, scope.levels).GetCode(), EResult::Ok);
        EXPECT_EQ(log, "A1.init A2.init ");
        EXPECT_EQ(first.GetLog(), nullptr); // controllers wait for the engine
        EXPECT_EQ(actorA.GetLog(), &global.GetLogFilter());

        log.clear();
        sonvel::engine::SEngineParamInit init;
        ASSERT_GE(global.CreateEngine(relayer, scope.core, init, nullptr, 1, scope.levels).GetCode(),
                  EResult::Ok);
        EXPECT_EQ(scope.Await(global, relayer), EResult::Ok);
        EXPECT_EQ(log, "C1.init C2.init ");
        EXPECT_TRUE(global.IsEngineInitialised());
        EXPECT_EQ(first.GetContext(), second.GetContext());
        EXPECT_NE(first.GetContext(), nullptr);

        log.clear();
        punch::ClientParams punchParams;
        ASSERT_GE(global.StartPunch(relayer, punchParams).GetCode(), EResult::Ok);
        EXPECT_EQ(scope.Await(global, relayer), EResult::Ok);
        EXPECT_EQ(global.StartPunch(relayer, punchParams).GetCode(), EResult::Ok); // posts nothing
        EXPECT_TRUE(global.IsPunchStarted());

        sonvel::DefaultApplicationDescriptor descriptor;
        descriptor.applicationId.Set(0x4761767200000001ull);
        sonvel::engine::SEngineParamStartUp startUp;
        startUp.keyLength = 2;
        startUp.key[0] = 0xAB;
        startUp.key[1] = 0xCD;
        ASSERT_GE(global.StartEngine(relayer, descriptor, startUp).GetCode(), EResult::Ok);
        EXPECT_EQ(scope.Await(global, relayer), EResult::Ok);
        EXPECT_TRUE(global.IsEngineStarted());
        EXPECT_EQ(global.StartEngine(relayer, descriptor, startUp).GetCode(), EResult::Failed);
        EXPECT_EQ(log, "A1.start A2.start C1.start C2.start ");
        ASSERT_EQ(second.GetStartupKey().Count(), 2u);
        EXPECT_EQ(second.GetStartupKey().Data()[1], 0xCD);

        log.clear();
        ASSERT_GE(global.StopEngine(relayer).GetCode(), EResult::Ok);
        EXPECT_EQ(scope.Await(global, relayer), EResult::Ok);
        EXPECT_FALSE(global.IsEngineStarted());
        ASSERT_EQ(global.StopPunch(relayer).GetCode(), EResult::Ok);
        EXPECT_EQ(scope.Await(global, relayer), EResult::Ok);
        EXPECT_FALSE(global.IsPunchStarted());
        ASSERT_GE(global.DestroyEngine(relayer).GetCode(), EResult::Ok);
        EXPECT_FALSE(global.IsEngineInitialised());
        EXPECT_EQ(scope.Await(global, relayer), EResult::Ok);
        EXPECT_EQ(sonvel::GetEngineInstance(), nullptr);
        EXPECT_EQ(global.GetCore(), nullptr);
        EXPECT_EQ(global.Teardown().GetCode(), EResult::Ok);
        EXPECT_EQ(log, "C2.stop C1.stop A2.stop A1.stop C2.teardown C1.teardown A2.teardown A1.teardown ");
        EXPECT_EQ(first.GetCore(), nullptr);
        EXPECT_EQ(actorA.GetCore(), nullptr);
    }
    EXPECT_EQ(scope.engine.requests, "init/1 punch-start/4 start/0 stop/2 punch-stop/5 terminate/3 ");
    EXPECT_EQ(punch::GetCurrentClient(), nullptr);
}

TEST_F(GlobalControllerTest, AFailingParticipantStopsTheLaterOnes)
{
    GlobalScope scope;
    std::string log;
    GlobalTestController first(log, "C1"), second(log, "C2");
    GlobalTestActor actor(log, "A1"), later(log, "A2");
    first.initAnswer = EResult::Failed;
    actor.initAnswer = EResult::UnexpectedInitState;
    GlobalController global;
    global.AddController(&first);
    global.AddController(&second);
    global.AddActor(&actor);
    global.AddActor(&later);
    ResultRelayer relayer(*scope.core);

    EXPECT_EQ(global.Initialize(scope.core, nullptr, 1, scope.levels).GetCode(),
              EResult::UnexpectedInitState);
    EXPECT_FALSE(global.IsInitialised());
    sonvel::engine::SEngineParamInit init;
    global.CreateEngine(relayer, scope.core, init, nullptr, 1, scope.levels);
    // The relayer holds the engine's own answer; the failing controller stopped the step.
    EXPECT_EQ(scope.Await(global, relayer), EResult::Ok);
    EXPECT_EQ(log, "A1.init C1.init ");
    EXPECT_FALSE(global.IsEngineInitialised());

    // A failed engine start-up changes nothing.
    scope.engine.startAnswer = EResult::Failed;
    sonvel::DefaultApplicationDescriptor descriptor;
    sonvel::engine::SEngineParamStartUp startUp;
    global.StartEngine(relayer, descriptor, startUp);
    EXPECT_EQ(scope.Await(global, relayer), EResult::Failed);
    EXPECT_FALSE(global.IsEngineStarted());
    EXPECT_EQ(log, "A1.init C1.init ");
}

TEST_F(GlobalControllerTest, RefusesWithoutAStartedCoreAndSortsResults)
{
    GlobalController global;
    ResultRelayer* none = nullptr;
    Core* stopped = CreateCore();
    {
        ResultRelayer relayer(*stopped);
        sonvel::engine::SEngineParamInit init;
        Vorn::List<ChannelLevelEntry> levels;
        EXPECT_EQ(global.CreateEngine(relayer, nullptr, init, nullptr, 1, levels).GetCode(), EResult::Failed);
        EXPECT_EQ(global.CreateEngine(relayer, stopped, init, nullptr, 1, levels).GetCode(), EResult::Failed);
        EXPECT_EQ(sonvel::GetEngineInstance(), nullptr);
        // Nothing to undo yet: each step answers Ok at once.
        EXPECT_EQ(global.StopEngine(relayer).GetCode(), EResult::Ok);
        EXPECT_EQ(global.DestroyEngine(relayer).GetCode(), EResult::Ok);
        EXPECT_EQ(global.Teardown().GetCode(), EResult::Ok);
    }
    stopped->Destroy();
    (void)none;

    struct Case
    {
        U32 tag;
        U32 userData;
        S32 code;
        S32 expected;
    };
    // Untagged failures pass as they are; user data or an unknown tag keep the result; a failed
    // step result changes no flag.
    for (const Case& c : {Case{U32(-2), U32(-1), -999976, -999976}, Case{1, 5, EResult::Ok, EResult::Ok},
                          Case{9, 0, -999985, -999985}, Case{2, 0, EResult::Failed, EResult::Failed},
                          Case{5, 0, EResult::Ok, EResult::Ok}})
    {
        ResultEvent event(c.code, MakeCookie(c.tag, c.userData));
        EXPECT_EQ(global.OnEvent(event).GetCode(), c.expected) << c.tag;
    }
    EXPECT_FALSE(global.IsEngineInitialised());
    Event plain;
    EXPECT_EQ(global.OnEvent(plain).GetCode(), EResult::NotImplemented);
}
} // namespace
} // namespace nimbral
