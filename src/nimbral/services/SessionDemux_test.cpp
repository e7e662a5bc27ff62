/*
 * Runs the session table with a small rule whose elements count what reaches them and whose
 * creation, update and end can be watched. Events and calls go in through the table, the rule
 * names the session, and the element's counters or the shared trace show where they arrived. The
 * trace and the update answers are globals because the rule's functions are static, so a test
 * clears or sets them before relying on them. The rule has no marking functions, so the table is
 * built without its marking branches.
 */
#include "nimbral/services/SessionDemux.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbral::sonvel
{
namespace
{
using SessionDemuxTest = Vorn::Testing::LeakChecked;

// A per-session element that notes what reaches it and answers what it is told to.
class DemuxTestElement : public Handler
{
public:
    explicit DemuxTestElement(S32 session) : session(session) {}
    EResult OnEvent(Event&) noexcept override
    {
        ++events;
        return EResult::Ok;
    }
    EResult OnSyncEvent(const CallRecord&, void*) noexcept override
    {
        ++calls;
        return EResult::Ok;
    }
    S32 session;
    int events = 0;
    int calls = 0;
};

std::vector<std::string> gDemuxTrace;
EResult gUpdateAnswer[128];

// The object side's rule: an object event's session lies in its object reference id; a call names
// its session in its reply-to field (as the tests make them).
struct DemuxTestRule
{
    using Element = DemuxTestElement;
    // The nothrow form gives null when memory runs out, which AddElement turns into Failed.
    static Element* Create(S32 session) noexcept { return new (std::nothrow) DemuxTestElement(session); }
    static void Destroy(Element* element, bool final) noexcept
    {
        // The note is written before the delete because it reads the session from the element. The
        // suffix tells the table's final sweep from a single removal.
        gDemuxTrace.push_back("end " + std::to_string(element->session) + (final ? " final" : ""));
        delete element;
    }
    static Handler& GetHandler(Element& element) noexcept { return element; }
    static EResult Update(Element& element) noexcept
    {
        gDemuxTrace.push_back("update " + std::to_string(element.session));
        // The answer is looked up by session, so a test can make one chosen element stop the run.
        return gUpdateAnswer[element.session];
    }
    static S32 GetEventSessionIndex(const Event& event) noexcept
    {
        // The kind of event is checked first; any other event yields -1, which the table rejects
        // as an invalid session.
        return object::IsObjectEvent(event) ? SessionRefIdOfObject(event.GetObjectRefId()) : -1;
    }
    static S32 GetFunctionSessionIndex(const CallRecord& call, void*) noexcept { return call.replyTo; }
};

TEST_F(SessionDemuxTest, EventsAndCallsReachTheElementOfTheirSession)
{
    SessionDemux<DemuxTestRule> demux;
    ASSERT_EQ(demux.AddElement(5).GetCode(), EResult::Ok);
    object::inEvent::Refresh refresh;
    // The session sits above bit 20: (5 << 21) + 17 is 10485777, and shifting right by 21 drops
    // the 17 and leaves 5.
    refresh.objectRefId = (5 << 21) + 17;
    EXPECT_EQ(demux.InvokeEvent(refresh).GetCode(), EResult::Ok);
    EXPECT_EQ(demux.GetElement(5)->events, 1);
    refresh.objectRefId = (6 << 21) + 17; // a session without an element
    EXPECT_EQ(demux.InvokeEvent(refresh).GetCode(), EResult::Failed);
    // Without its special case, -1 has all bits set and would decode to session 127, a valid slot.
    refresh.objectRefId = -1;
    EXPECT_EQ(demux.InvokeEvent(refresh).GetCode(), EResult::InvalidSessionReferenceId);
    ResultEvent other;
    EXPECT_EQ(demux.InvokeEvent(other).GetCode(), EResult::InvalidSessionReferenceId);
    CallRecord call;
    call.replyTo = 5;
    EXPECT_EQ(demux.InvokeFunction(call, nullptr).GetCode(), EResult::Ok);
    EXPECT_EQ(demux.GetElement(5)->calls, 1);
    // 128 is the first index past the table, so this is an invalid session and not an empty slot.
    call.replyTo = 128;
    EXPECT_EQ(demux.InvokeFunction(call, nullptr).GetCode(), EResult::InvalidSessionReferenceId);
    EXPECT_EQ(EResult::NameOf(EResult::InvalidSessionReferenceId),
              std::string("Invalid session reference id"));
}

TEST_F(SessionDemuxTest, SlotsAreFilledOnceAndEmptiedForGood)
{
    gDemuxTrace.clear();
    {
        // The inner block ends the table's life before the trace is compared, so the destructor's
        // removals are in it.
        SessionDemux<DemuxTestRule> demux;
        EXPECT_EQ(demux.AddElement(127).GetCode(), EResult::Ok);
        EXPECT_EQ(demux.AddElement(128).GetCode(), EResult::Failed);
        EXPECT_EQ(demux.AddElement(-1).GetCode(), EResult::Failed);
        DemuxTestElement* first = demux.GetElement(127);
        EXPECT_EQ(demux.AddElement(127).GetCode(), EResult::Failed);
        EXPECT_EQ(demux.GetElement(127), first); // the occupant stays
        EXPECT_EQ(demux.GetElement(128), nullptr);

        ASSERT_EQ(demux.AddElement(3).GetCode(), EResult::Ok);
        EXPECT_EQ(demux.RemoveElement(3).GetCode(), EResult::Ok);
        object::inEvent::Refresh refresh;
        refresh.objectRefId = (3 << 21) + 1;
        // Session 3 is still a valid id, but its slot is empty again, hence Failed and not the
        // invalid session answer.
        EXPECT_EQ(demux.InvokeEvent(refresh).GetCode(), EResult::Failed);
        EXPECT_EQ(demux.RemoveElement(3).GetCode(), EResult::Ok); // already empty
        EXPECT_EQ(demux.RemoveElement(128).GetCode(), EResult::Failed);
        ASSERT_EQ(demux.AddElement(9).GetCode(), EResult::Ok);
    } // what the owner left goes with the demultiplexer
    // Session 3 was removed singly and has no suffix. The destructor walks the slots upwards, so 9
    // ends before 127 although 127 was added first.
    EXPECT_EQ(gDemuxTrace, (std::vector<std::string>{"end 3", "end 9 final", "end 127 final"}));
}

TEST_F(SessionDemuxTest, AnUpdateThatDoesNotAnswerOkStopsTheRun)
{
    SessionDemux<DemuxTestRule> demux;
    EXPECT_EQ(demux.UpdateElements().GetCode(), EResult::Ok); // no element
    demux.AddElement(2);
    demux.AddElement(9);
    // The answers are global and indexed by session, so all 128 are set before the first element
    // is updated.
    for (EResult& answer : gUpdateAnswer)
        answer = EResult::Ok;
    gDemuxTrace.clear();
    gUpdateAnswer[2] = EResult::Failed;
    EXPECT_EQ(demux.UpdateElements().GetCode(), EResult::Failed);
    // Session 9 is absent from the trace: the run ended at session 2.
    EXPECT_EQ(gDemuxTrace, (std::vector<std::string>{"update 2"}));
    gDemuxTrace.clear();
    // OkAsync is a different code from Ok, so it stops the run just as a failure does.
    gUpdateAnswer[2] = EResult::OkAsync;
    EXPECT_EQ(demux.UpdateElements().GetCode(), EResult::OkAsync);
    EXPECT_EQ(gDemuxTrace, (std::vector<std::string>{"update 2"}));
    gDemuxTrace.clear();
    gUpdateAnswer[2] = EResult::Ok;
    EXPECT_EQ(demux.UpdateElements().GetCode(), EResult::Ok);
    EXPECT_EQ(gDemuxTrace, (std::vector<std::string>{"update 2", "update 9"}));
    demux.RemoveAllElements();
}
} // namespace
} // namespace nimbral::sonvel
