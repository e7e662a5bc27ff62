#include "nimbral/core/StateMachine.hpp"

#include "nimbral/log/LogChannels.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <string>
#include <vector>

namespace nimbral
{
namespace
{
using StateMachineTest = Vorn::Testing::LeakChecked;

class MachineTestPing : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(MachineTestPing, "nimbral::MachineTestPing", Event)
};

class MachineTestPong : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(MachineTestPong, "nimbral::MachineTestPong", Event)
};

// Answers a fixed code and counts its runs in a shared counter.
class MachineTestAction : public StateAction
{
public:
    MachineTestAction(S32 answer, int* runs) noexcept : mAnswer(answer), mRuns(runs) {}
    EResult Execute(Event&) noexcept override
    {
        ++*mRuns;
        return mAnswer;
    }
    StateAction* Clone() const noexcept override { return NewObject<MachineTestAction>(mAnswer, mRuns); }

private:
    S32 mAnswer;
    int* mRuns;
};

// Journals the hooks.
class MachineTestMachine : public StateMachine
{
public:
    using StateMachine::StateMachine;
    std::vector<std::string> journal;

protected:
    void OnEnterState(U32 id) noexcept override { journal.push_back("enter " + std::to_string(id)); }
    void OnLeaveState(U32 id) noexcept override { journal.push_back("leave " + std::to_string(id)); }
    void OnUnhandledEvent(U32 type, Event&) noexcept override
    {
        journal.push_back("unhandled " + std::to_string(type));
    }
};

TEST_F(StateMachineTest, TransitionsMoveOnSuccessOnly)
{
    const NameId idle("Idle");
    const NameId busy("Busy");
    struct Case
    {
        S32 answer;
        U32 expectedState;
        bool hooks;
    };
    for (const Case& c : {Case{EResult::Ok, busy.GetId(), true}, Case{EResult::OkAsync, busy.GetId(), true},
                          Case{EResult::Failed, idle.GetId(), false}})
    {
        Testing::CapturingLogContext context;
        MachineTestMachine machine(&context, "Probe", LogChannel(LOG_PUNCHDETECT));
        int runs = 0;
        int ignored = 0;
        MachineTestPing ping;
        machine.ProcessEvent(ping); // no state yet
        machine.AddState(idle);
        machine.AddState(busy);
        machine.AddTransition(idle, MachineTestPing::GetStaticType(), MachineTestAction(c.answer, &runs),
                              busy);
        machine.AddTransition(idle, MachineTestPing::GetStaticType(),
                              MachineTestAction(EResult::Ok, &ignored), idle);
        EXPECT_EQ(runs, 0);
        machine.SetInitialState(idle);
        machine.SetInitialState(busy); // already has a state
        EXPECT_EQ(machine.GetCurrentStateId(), idle.GetId());

        machine.ProcessEvent(ping);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(ignored, 0); // the first transition for the key stays
        EXPECT_EQ(machine.GetCurrentStateId(), c.expectedState);
        const std::vector<std::string> hooks = {"leave " + std::to_string(idle.GetId()),
                                                "enter " + std::to_string(busy.GetId())};
        EXPECT_EQ(machine.journal, c.hooks ? hooks : std::vector<std::string>{});
    }
}

TEST_F(StateMachineTest, UnknownAndUnhandledInputChangesNothing)
{
    Testing::CapturingLogContext context;
    MachineTestMachine machine(&context, "Probe", LogChannel(LOG_PUNCHDETECT));
    const NameId idle("Idle");
    machine.AddState(idle);
    machine.ChangeState(NameId("Nowhere"));
    EXPECT_EQ(machine.GetCurrentStateId(), StateMachine::NO_STATE);
    machine.ChangeState(idle);
    MachineTestPong pong;
    machine.ProcessEvent(pong);
    EXPECT_EQ(
        machine.journal,
        std::vector<std::string>{"unhandled " + std::to_string(NameId("nimbral::MachineTestPong").GetId())});
    machine.ChangeState(StateMachine::NO_STATE);
    EXPECT_EQ(machine.GetCurrentStateName(), nullptr);
}

TEST_F(StateMachineTest, TraceLinesAppearAtLevelFourOnly)
{
    const NameId idle("Idle");
    const NameId busy("Busy");
    for (S32 level : {LOG_INFO, LOG_TRACE})
    {
        Testing::CapturingLogContext context;
        context.mLogger.SetChannelLevel(LogChannel(LOG_PUNCHDETECT).GetId(), level);
        StateMachine machine(&context, "Probe", LogChannel(LOG_PUNCHDETECT));
        int runs = 0;
        machine.AddState(idle);
        machine.AddState(busy);
        machine.AddTransition(idle, MachineTestPing::GetStaticType(), MachineTestAction(EResult::Ok, &runs),
                              busy);
        machine.SetInitialState(idle);
        machine.ChangeState(idle); // the current state: no line
        MachineTestPing ping;
        machine.ProcessEvent(ping);
        std::vector<std::string> texts;
        for (const auto& line : context.mLines)
            texts.push_back(line.text);
        if (level == LOG_INFO)
        {
            EXPECT_TRUE(texts.empty());
            continue;
        }
        EXPECT_EQ(
            texts,
            (std::vector<std::string>{
                "StateMachine Probe change from State(InvalidID) to State(Idle).",
                "StateMachine Probe process event(nimbral::MachineTestPing) from State(Idle) to State(Busy).",
                "StateMachine Probe change from State(Idle) to State(Busy).",
            }));
    }
}
} // namespace
} // namespace nimbral
