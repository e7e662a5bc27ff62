/*
 * Checks how a composite goal chooses, interrupts, completes and releases its sub-goals, using
 * goals that write each activate, suspend and process call to a shared log. The rig owns that log,
 * the test goals and a root composite; tests fill the root's lists, drive it through its
 * reference, then compare the stack, the flags and the log. Activation has to come before
 * processing, as the stack is chosen or started there. The last test uses a script VM to check how
 * a reference behaves when it carries a script table.
 */
#include "engine/scene/goals/tCompositeGoal.hpp"

#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/script/tScriptTestVm_test.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr::AI
{
namespace
{
// A goal with a set priority that logs its calls and can complete on its next process.
class tCompositeTestGoal : public tGoal
{
public:
    tCompositeTestGoal(const char* name, f32 priority, std::vector<std::string>* log)
        : mName(name), mPriority(priority), mLog(log)
    {
    }
    f32 fComputePriority() override { return mPriority; }
    void fOnActivate() override { mLog->push_back(mName + ".activate"); }
    void fOnSuspend() override { mLog->push_back(mName + ".suspend"); }
    void fOnProcess(const tGoalRef&, f32) override
    {
        // Logged before the completion check, so the pass in which a goal completes still shows up
        // as a process entry.
        mLog->push_back(mName + ".process");
        if (mCompleteOnProcess)
        {
            fMarkAsComplete();
        }
    }
    bool fHandleLogicEvent(const tLogicEvent& event) override { return event.mId == mHandles; }

    std::string mName;
    f32 mPriority;
    std::vector<std::string>* mLog;
    bool mCompleteOnProcess = false;
    // The default matches none of the ids sent in these tests, so a goal declines events until a
    // test gives it an id.
    u32 mHandles = 0xFFFFFFFF;
};

struct tCompositeGoalRig
{
    // The returned pointer stays valid while mGoals holds its reference, even when the vector
    // grows, because the goal itself does not move. Goals sit in mGoals in creation order, which
    // lets tests find them by index.
    tCompositeTestGoal* fGoal(const char* name, f32 priority)
    {
        mGoals.emplace_back(new tCompositeTestGoal(name, priority, &mLog));
        return static_cast<tCompositeTestGoal*>(mGoals.back().fGoal());
    }
    // Empties the log as it hands it over, so the next expectation sees only the calls made since
    // this one.
    std::vector<std::string> fTake()
    {
        std::vector<std::string> taken;
        taken.swap(mLog);
        return taken;
    }
    tCompositeGoal* fRoot() { return static_cast<tCompositeGoal*>(mRoot.fGoal()); }

    // Declared first so that it is destroyed last: the goals held by the members below keep a bare
    // pointer to it.
    std::vector<std::string> mLog;
    std::vector<tGoalRef> mGoals;
    tGoalRef mRoot{new tCompositeGoal()};
};
} // namespace

TEST(CompositeGoal, AnEmptyCompositeCompletesOnItsFirstProcess)
{
    tCompositeGoalRig rig;
    // Priority 0 is not above 0, so this goal is never picked, yet its presence in the potential
    // list is enough to make the root's own priority 1.
    rig.fRoot()->fAddPotentialGoal(tGoalRef(rig.fGoal("zero", 0.f)));
    EXPECT_TRUE(rig.mRoot.fActivate());
    EXPECT_EQ(rig.fRoot()->fComputePriority(), 1.f);
    rig.fRoot()->fOnProcess(rig.mRoot, 0.1f);
    EXPECT_TRUE(rig.fRoot()->fIsCompleted());
    EXPECT_TRUE(rig.fRoot()->fStack().empty());
    // Suspension clears the completed flag with the others.
    EXPECT_TRUE(rig.mRoot.fSuspend());
    EXPECT_EQ(rig.fRoot()->fFlags(), 0u);
    // The first suspension already cleared the active flag, so a second one has nothing to do and
    // reports false.
    EXPECT_FALSE(rig.mRoot.fSuspend());
}

TEST(CompositeGoal, PotentialGoalsOfEqualPriorityGoToTheLaterOne)
{
    tCompositeGoalRig rig;
    rig.fRoot()->fAddPotentialGoal(tGoalRef(rig.fGoal("a", 2.f)));
    // The reference's multiplier scales the goal's priority: 1 x 2 = 2 ties with "a" at 2 x 1, and
    // the later entry wins. "c" comes later still but reaches only 1.
    rig.fRoot()->fAddPotentialGoal(tGoalRef(rig.fGoal("b", 1.f), 2.f));
    rig.fRoot()->fAddPotentialGoal(tGoalRef(rig.fGoal("c", 1.f)));
    rig.mRoot.fActivate();
    ASSERT_EQ(rig.fRoot()->fStack().size(), 1u);
    EXPECT_EQ(rig.fRoot()->fStack().back().fGoal(), rig.mGoals[1].fGoal());
    EXPECT_EQ(rig.fRoot()->fCurrentPriority(), 2.f);
    EXPECT_EQ(rig.fTake(), (std::vector<std::string>{"b.activate"}));
}

TEST(CompositeGoal, TriggeredGoalsInterruptAtEqualPriorityButNeverTwice)
{
    tCompositeGoalRig rig;
    tCompositeTestGoal* running = rig.fGoal("run", 1.f);
    tCompositeTestGoal* alarm = rig.fGoal("alarm", 1.f);
    tCompositeTestGoal* idle = rig.fGoal("idle", 5.f);
    alarm->fSetTriggerCheckFrequency(0.5f);
    rig.fRoot()->fAddPotentialGoal(tGoalRef(running));
    rig.fRoot()->fAddTriggeredGoal(tGoalRef(alarm));
    // The default interval is only checked when forced; never checked otherwise.
    rig.fRoot()->fAddTriggeredGoal(tGoalRef(idle));
    // Pushed by hand so that the stack is already filled when the root is activated.
    rig.fRoot()->fPushGoal(tGoalRef(running));
    rig.mRoot.fActivate();
    // Drops the activation entries, leaving the log to the process calls below.
    rig.fTake();

    rig.fRoot()->fOnProcess(rig.mRoot, 0.3f); // alarm timer 0 -> 0.3
    rig.fRoot()->fOnProcess(rig.mRoot, 0.3f); // 0.3 -> 0.6
    EXPECT_EQ(rig.fRoot()->fStack().size(), 1u);
    // The timer is compared before this pass's time is added: the second pass saw 0.3, below the
    // 0.5 interval, while this one sees 0.6. The alarm is also processed in the same pass that
    // pushes it, and the interrupted goal is not.
    rig.fRoot()->fOnProcess(rig.mRoot, 0.3f); // due: equal priority interrupts
    ASSERT_EQ(rig.fRoot()->fStack().size(), 2u);
    EXPECT_EQ(rig.fRoot()->fStack().back().fGoal(), alarm);
    EXPECT_EQ(rig.fTake(), (std::vector<std::string>{"run.process", "run.process", "run.suspend",
                                                     "alarm.activate", "alarm.process"}));

    // Once it is no longer active but still stacked, it is not pushed again.
    rig.fRoot()->fStack().back().fSuspend();
    // Puts the timer past the 0.5 interval, so that only the alarm's presence on the stack can
    // prevent another push.
    alarm->fTriggerTimer() = 1.f;
    rig.fRoot()->fCheckTriggeredGoals(0.f, false);
    EXPECT_EQ(rig.fRoot()->fStack().size(), 2u);
    // With priority 5 this goal would have won any check that included it; flags of 0 show that it
    // was never activated.
    EXPECT_EQ(idle->fFlags(), 0u);

    // The alarm completes while the runner remains: the parent is left exactly active.
    alarm->mCompleteOnProcess = true;
    // The terminated flag is set on purpose, to show that the pass replaces the parent's flags
    // instead of adding to them.
    rig.fRoot()->fSetFlags(tGoal::cFlagActive | tGoal::cFlagTerminated);
    rig.fRoot()->fOnProcess(rig.mRoot, 0.f);
    EXPECT_EQ(rig.fRoot()->fFlags(), tGoal::cFlagActive);
    rig.fRoot()->fOnProcess(rig.mRoot, 0.f);
    ASSERT_EQ(rig.fRoot()->fStack().size(), 1u);
    EXPECT_EQ(rig.fRoot()->fStack().back().fGoal(), running);
    EXPECT_EQ(alarm->fFlags(), 0u);
}

TEST(CompositeGoal, EventsGoToConcurrentGoalsThenTheTop)
{
    tCompositeGoalRig rig;
    tCompositeTestGoal* side = rig.fGoal("side", 1.f);
    tCompositeTestGoal* top = rig.fGoal("top", 1.f);
    side->mHandles = 4;
    top->mHandles = 5;
    rig.fRoot()->fAddConcurrentGoal(tGoalRef(side));
    rig.fRoot()->fPushGoal(tGoalRef(top));
    EXPECT_TRUE(rig.mRoot.fHandleLogicEvent(tLogicEvent(4)));
    EXPECT_TRUE(rig.mRoot.fHandleLogicEvent(tLogicEvent(5)));
    // Neither goal takes id 6, so the event comes back unhandled.
    EXPECT_FALSE(rig.mRoot.fHandleLogicEvent(tLogicEvent(6)));
    // Release empties every list; the goals live on in the rig's references.
    rig.mRoot.fRelease();
    EXPECT_TRUE(rig.fRoot()->fStack().empty());
    EXPECT_TRUE(rig.fRoot()->fConcurrentGoals().empty());
    // The one remaining reference is the rig's own entry in mGoals; the stack's reference has been
    // given up.
    EXPECT_EQ(top->fNativeRefCount(), 1);
}

class CompositeGoalScript : public tScriptTestVm
{
};

TEST_F(CompositeGoalScript, ReferencesCallScriptFunctionsByName)
{
    const bool ran = fRun("plain <- {}\nscripted <- { ComputePriority = function() { return 3.0; }, "
                          "DebugTypeName = function() { return \"Scripted\"; } }");
    ASSERT_TRUE(ran) << mLog.fText();
    tGoalRef native(new tCompositeGoal(), 2.f);
    // Both script references share one native goal and a multiplier of 2, so any difference in
    // their results comes from the tables.
    const tGoalRef plain(fVm().fRootTable().fGetSlot("plain"), native.fGoal(), 2.f);
    const tGoalRef scripted(fVm().fRootTable().fGetSlot("scripted"), native.fGoal(), 2.f);
    struct tCase
    {
        const tGoalRef* mRef;
        f32 mPriority;
        const char* mTypeName;
    };
    const tGoalRef empty;
    // The native composite has no goals, so 0 x 2 = 0. A table without the function gives -1, not
    // scaled to -2, and the scripted 3 x 2 gives 6.
    const tCase cases[] = {
        {&empty, 0.f, "(null)"},
        {&native, 0.f, ""},
        {&plain, -1.f, "(unknown)"},
        {&scripted, 6.f, "Scripted"},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(c.mRef->fPriority(), c.mPriority) << c.mTypeName;
        EXPECT_EQ(c.mRef->fDebugTypeName(), c.mTypeName);
    }
    // A script goal without "ComputePriority" is never picked.
    tCompositeGoal parent;
    parent.fAddPotentialGoal(plain);
    parent.fAddTriggeredGoal(plain);
    parent.fOnActivate();
    EXPECT_TRUE(parent.fStack().empty());
    // The count is still 1 although plain, scripted and the parent's two lists refer to the same
    // goal: references built with a script object do not add to it, so "native" has to outlive
    // them.
    EXPECT_EQ(native.fGoal()->fNativeRefCount(), 1);
}
} // namespace Ekr::AI
