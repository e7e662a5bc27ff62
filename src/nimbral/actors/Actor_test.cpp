#include "nimbral/actors/Actor.hpp"

#include "nimbral/testing/CapturingLogContext.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <string>
#include <vector>

namespace nimbral
{
namespace
{
using ActorTest = Vorn::Testing::LeakChecked;

// Records each step it runs and answers what the test asks.
class ScriptedActor : public Actor
{
public:
    explicit ScriptedActor(std::vector<std::string>* journal = nullptr, const char* name = "") noexcept
        : mJournal(journal), mName(name)
    {
    }
    S32 initAnswer = EResult::Ok;
    S32 startupAnswer = EResult::Ok;
    S32 shutdownAnswer = EResult::Ok;

protected:
    EResult OnInit(ActorParam*, ActorResult*) noexcept override { return Note("init", initAnswer); }
    EResult OnStartup(ActorParam*, ActorResult*) noexcept override { return Note("startup", startupAnswer); }
    EResult OnUpdate(U32) noexcept override { return Note("update", EResult::Ok); }
    EResult OnShutdown() noexcept override { return Note("shutdown", shutdownAnswer); }
    EResult OnTeardown() noexcept override { return Note("teardown", EResult::Ok); }

private:
    EResult Note(const char* step, S32 answer)
    {
        EXPECT_TRUE(IsBusy());
        if (mJournal)
            mJournal->push_back(std::string(mName) + step);
        return answer;
    }
    std::vector<std::string>* mJournal;
    const char* mName;
};

TEST_F(ActorTest, StateTable)
{
    using State = Actor::InitState;
    const S32 refused = EResult::UnexpectedInitState;
    // For each state: the answers and resulting states of Init, Startup, Shutdown and Teardown.
    struct Row
    {
        State from;
        S32 init;
        State afterInit;
        S32 startup;
        State afterStartup;
        S32 shutdown;
        State afterShutdown;
        S32 teardown;
        State afterTeardown;
    };
    const Row rows[] = {
        {Actor::CREATED, 1, Actor::INITIALISED, refused, Actor::CREATED, refused, Actor::CREATED, 1,
         Actor::CREATED},
        {Actor::INITIALISED, refused, Actor::INITIALISED, 1, Actor::STARTED, 1, Actor::INITIALISED, 1,
         Actor::TORN_DOWN},
        {Actor::STARTING, refused, Actor::STARTING, refused, Actor::STARTING, 1, Actor::SHUT_DOWN, 1,
         Actor::TORN_DOWN},
        {Actor::STARTED, refused, Actor::STARTED, refused, Actor::STARTED, 1, Actor::SHUT_DOWN, 1,
         Actor::TORN_DOWN},
        {Actor::SHUT_DOWN, refused, Actor::SHUT_DOWN, 1, Actor::STARTED, 1, Actor::SHUT_DOWN, 1,
         Actor::TORN_DOWN},
        {Actor::TORN_DOWN, 1, Actor::INITIALISED, refused, Actor::TORN_DOWN, refused, Actor::TORN_DOWN, 1,
         Actor::TORN_DOWN},
    };
    auto reach = [](ScriptedActor& actor, State state)
    {
        if (state == Actor::CREATED)
            return;
        actor.Init(nullptr, nullptr, nullptr);
        if (state == Actor::STARTING)
            actor.startupAnswer = EResult::OkAsync;
        if (state == Actor::STARTING || state == Actor::STARTED || state == Actor::SHUT_DOWN)
            actor.Startup(nullptr, nullptr);
        if (state == Actor::SHUT_DOWN)
            actor.Shutdown();
        if (state == Actor::TORN_DOWN)
            actor.Teardown();
        ASSERT_EQ(actor.GetInitState(), state);
    };
    for (const Row& row : rows)
    {
        ScriptedActor a, b, c, d;
        reach(a, row.from);
        reach(b, row.from);
        reach(c, row.from);
        reach(d, row.from);
        EXPECT_EQ(a.Init(&a, nullptr, nullptr).GetCode(), row.init) << row.from;
        EXPECT_EQ(a.GetInitState(), row.afterInit) << row.from;
        EXPECT_EQ(a.GetContext(), &a);
        EXPECT_EQ(b.Startup(nullptr, nullptr).GetCode(), row.startup) << row.from;
        EXPECT_EQ(b.GetInitState(), row.afterStartup) << row.from;
        EXPECT_EQ(c.Shutdown().GetCode(), row.shutdown) << row.from;
        EXPECT_EQ(c.GetInitState(), row.afterShutdown) << row.from;
        EXPECT_EQ(d.Teardown().GetCode(), row.teardown) << row.from;
        EXPECT_EQ(d.GetInitState(), row.afterTeardown) << row.from;
        EXPECT_FALSE(d.IsBusy());
    }
}

TEST_F(ActorTest, FailuresAndAsynchronousStartUp)
{
    std::vector<std::string> journal;
    ScriptedActor failingInit(&journal);
    failingInit.initAnswer = EResult::Failed;
    EXPECT_EQ(failingInit.Init(nullptr, nullptr, nullptr).GetCode(), EResult::Failed);
    EXPECT_EQ(failingInit.GetInitState(), Actor::TORN_DOWN);
    EXPECT_FALSE(failingInit.IsInitialised());

    ScriptedActor async(&journal);
    async.startupAnswer = EResult::OkAsync;
    async.Init(nullptr, nullptr, nullptr);
    EXPECT_TRUE(async.IsInitialised());
    EXPECT_EQ(async.Startup(nullptr, nullptr).GetCode(), EResult::OkAsync);
    EXPECT_EQ(async.GetInitState(), Actor::STARTING);

    ScriptedActor failingStart(&journal);
    failingStart.startupAnswer = EResult::NotAssigned;
    failingStart.Init(nullptr, nullptr, nullptr);
    EXPECT_EQ(failingStart.Startup(nullptr, nullptr).GetCode(), EResult::NotAssigned);
    EXPECT_EQ(failingStart.GetInitState(), Actor::SHUT_DOWN);

    journal.clear();
    ScriptedActor started(&journal);
    started.Init(nullptr, nullptr, nullptr);
    started.Startup(nullptr, nullptr);
    EXPECT_EQ(started.Teardown().GetCode(), EResult::Ok);
    EXPECT_EQ(journal, (std::vector<std::string>{"init", "startup", "shutdown", "teardown"}));
}

class TestParent : public ParentActor
{
public:
    TestParent() : ParentActor("Test Parent") {}
};

TEST_F(ActorTest, ParentRunsChildrenInOrderAndReverse)
{
    std::vector<std::string> journal;
    ScriptedActor first(&journal, "a."), second(&journal, "b."), third(&journal, "c.");
    first.startupAnswer = EResult::OkAsync;
    TestParent parent;
    ActorParam initParam;
    parent.AddActor(&first, &initParam, nullptr);
    parent.AddActor(&second, nullptr, nullptr);
    parent.AddActor(&first, nullptr, nullptr);
    parent.AddActor(&third, nullptr, nullptr);
    EXPECT_EQ(parent.GetChildCount(), 3u);
    parent.SkipStartup(&third);

    EXPECT_EQ(parent.InitAllActors().GetCode(), EResult::Ok);
    EXPECT_EQ(first.GetContext(), &parent);
    EXPECT_EQ(parent.StartupAllActors().GetCode(), EResult::OkAsync);
    EXPECT_EQ(first.GetInitState(), Actor::STARTING);
    EXPECT_EQ(second.GetInitState(), Actor::STARTED);
    EXPECT_EQ(third.GetInitState(), Actor::INITIALISED);
    EXPECT_EQ(parent.ShutdownAllActors().GetCode(), EResult::Ok);
    EXPECT_EQ(parent.TeardownAllActors().GetCode(), EResult::Ok);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"a.init", "b.init", "c.init", "a.startup", "b.startup", "b.shutdown",
                                        "a.shutdown", "c.teardown", "b.teardown", "a.teardown"}));

    TestParent empty;
    EXPECT_EQ(empty.InitAllActors().GetCode(), EResult::Ok);
    EXPECT_EQ(empty.StartupAllActors().GetCode(), EResult::Ok);
    EXPECT_EQ(empty.ShutdownAllActors().GetCode(), EResult::Ok);
    EXPECT_EQ(empty.TeardownAllActors().GetCode(), EResult::Ok);
    EXPECT_EQ(empty.Init(nullptr, nullptr, nullptr).GetCode(), EResult::NotImplemented);
    EXPECT_EQ(empty.GetInitState(), Actor::TORN_DOWN);

    parent.RemoveActor(&second);
    EXPECT_EQ(parent.GetChildCount(), 2u);
}

TEST_F(ActorTest, ParentStopsAtTheFirstFailureAndLogsIt)
{
    Testing::CapturingLogContext root;
    ScriptedActor first, second, third;
    second.initAnswer = EResult::OkAsync; // initialisation cannot finish later
    TestParent parent;
    parent.SetRoot(&root);
    parent.AddActor(&first, nullptr, nullptr);
    parent.AddActor(&second, nullptr, nullptr);
    parent.AddActor(&third, nullptr, nullptr);
    EXPECT_EQ(parent.InitAllActors().GetCode(), EResult::Failed);
    EXPECT_EQ(first.GetInitState(), Actor::INITIALISED);
    EXPECT_EQ(third.GetInitState(), Actor::CREATED);
    ASSERT_EQ(root.mLines.size(), 1u);
    EXPECT_EQ(root.mLines[0].channel, "engine");
    EXPECT_EQ(root.mLines[0].level, 1);
    EXPECT_EQ(root.mLines[0].text,
              "ParentActor::InitAllActors failed: ErrorCode: Failed, ErrorGroup: General, ErrorFeed: ");

    ScriptedActor failing;
    failing.startupAnswer = EResult::BindFailure;
    TestParent other;
    other.SetRoot(&root);
    other.AddActor(&failing, nullptr, nullptr);
    other.InitAllActors();
    EXPECT_EQ(other.StartupAllActors().GetCode(), EResult::BindFailure);
    EXPECT_EQ(root.mLines.back().text,
              "ParentActor::StartupAllActors failed: ErrorCode: Bind failure, ErrorGroup: "
              "MainSocket, ErrorFeed: ");
    EXPECT_EQ(failing.GetInitState(), Actor::SHUT_DOWN);
}
} // namespace
} // namespace nimbral
