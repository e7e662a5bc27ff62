/*
 * Tests logic events from both sides. The native tests cast contexts, share them between copies of
 * an event and check the exact bytes of the archive. The script tests run Squirrel statements on a
 * VM with the event classes bound, and compare either a returned value or the first line of the
 * log. Objects that must last across several statements are kept in the root table, where native
 * code can fetch them as well.
 */
#include "engine/scene/events/tLogicEvent.hpp"

#include "engine/script/MathScriptApi.hpp"
#include "engine/scene/events/LogicEventScriptExports.hpp"
#include "engine/script/tScriptTestVm_test.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
// Binds the event classes after the base fixture's own set-up, so each test starts with them in
// place.
class LogicEventScript : public tScriptTestVm
{
protected:
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        fExportLogicEvents(fVm());
    }

    // Runs a statement that must fail and returns the first line it logged. Clearing the log first
    // keeps messages of earlier statements out of the answer. Without a line break, find gives
    // npos and the whole text is returned.
    std::string fLogicEventError(const std::string& statement)
    {
        mLog.fClear();
        EXPECT_FALSE(fRun(statement)) << statement;
        const std::string text = mLog.fText();
        return text.substr(0, text.find('\n'));
    }
};
} // namespace

TEST(LogicEvent, NativeHandlersCastTheContextToTheKindTheyExpect)
{
    const tLogicEvent bare(3);
    EXPECT_EQ(bare.fContextAs<tIntEventContext>(), nullptr);

    const tLogicEvent event(4, new tIntEventContext(12));
    ASSERT_NE(event.fContextAs<tIntEventContext>(), nullptr);
    EXPECT_EQ(event.fContextAs<tIntEventContext>()->mValue, 12);
    // Each kind also answers to the base's id, so asking for tEventContext succeeds whatever the
    // kind, while the sibling kinds below give null.
    EXPECT_NE(event.fContextAs<tEventContext>(), nullptr);
    EXPECT_EQ(event.fContextAs<tBoolEventContext>(), nullptr);
    EXPECT_EQ(event.fContextAs<tVec3fEventContext>(), nullptr);
    // A copy shares the counted context, which outlives the original.
    tLogicEvent copy;
    {
        // The original dies at the closing brace, so only the count held by the copy keeps the
        // text alive for the check below.
        const tLogicEvent original(5, new tStringEventContext(tStringPtr("hit")));
        copy = original;
    }
    EXPECT_EQ(copy.fContextAs<tStringEventContext>()->mValue, tStringPtr("hit"));
    // Object and vector kinds have run-time ids of their own.
    EXPECT_NE(tObjectEventContext::fKindClassId(), tVec3fEventContext::fKindClassId());
    EXPECT_TRUE(Rtti::fIsRunTimeClassId(tObjectEventContext::fKindClassId()));
}

TEST(LogicEvent, ContextsSaveTheirValuesAsWords)
{
    tBoolEventContext yes(true);
    tEventContextArchive out;
    yes.fSerialize(out);
    EXPECT_EQ(out.fBytes(), (std::vector<u8>{1, 0, 0, 0}));

    // Any non-zero word reads back as true.
    tBoolEventContext read;
    // The bytes form the word 0x200, or 512. Its lowest byte is zero, so the check fails if only
    // the first byte is looked at.
    tEventContextArchive in(std::vector<u8>{0, 2, 0, 0});
    read.fSerialize(in);
    EXPECT_TRUE(read.mValue);

    tIntEventContext negative(-2);
    tStringEventContext text(tStringPtr("wave"));
    tEventContextArchive both;
    negative.fSerialize(both);
    text.fSerialize(both);
    // First -2 as four bytes, low byte first, then the length 4 and the letters, with no
    // terminator or padding.
    EXPECT_EQ(both.fBytes(), (std::vector<u8>{0xFE, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0, 'w', 'a', 'v', 'e'}));
    tIntEventContext intBack;
    tStringEventContext textBack;
    tEventContextArchive again(both.fBytes());
    // The integer has to be read before the text, as it was written; the other way round its word
    // would be taken for a length.
    intBack.fSerialize(again);
    textBack.fSerialize(again);
    EXPECT_EQ(intBack.mValue, -2);
    EXPECT_EQ(textBack.mValue, tStringPtr("wave"));

    // Object and vector contexts write nothing; a short block reads as zero.
    tEventContextArchive nothing;
    tVec3fEventContext().fSerialize(nothing);
    tObjectEventContext().fSerialize(nothing);
    EXPECT_TRUE(nothing.fBytes().empty());
    // Two bytes don't make a word. The read replaces the 9 with 0 instead of keeping the old
    // value.
    tEventContextArchive shortBlock(std::vector<u8>{1, 0});
    tIntEventContext shortRead(9);
    shortRead.fSerialize(shortBlock);
    EXPECT_EQ(shortRead.mValue, 0);
}

TEST_F(LogicEventScript, EventsCarryContextsMadeByScript)
{
    EXPECT_EQ(fEval<s32>("LogicEvent().Id"), 0);
    EXPECT_EQ(fEval<s32>("LogicEvent.Construct(17).Id"), 17);
    // The getter raises "'this' pointer is NULL!"; the VM reports a failing "_get" as a missing
    // member, as it does for every property.
    EXPECT_EQ(fLogicEventError("IntEventContext.Convert(LogicEvent().Context).Int;"),
              "Squirrel Error?: the index 'Int' does not exist");

    // The slot "e" in the root table outlives this statement, so the later ones and the native
    // lookup work on the same event.
    ASSERT_TRUE(fRun("e <- LogicEvent(); e.Setup(9, IntEventContext.Construct(41));"));
    EXPECT_EQ(fEval<s32>("e.Id"), 9);
    EXPECT_EQ(fEval<s32>("IntEventContext.Convert(e.Context).Int"), 41);
    // The instance "Context" hands out does not own the context: dropping it keeps the value.
    ASSERT_TRUE(fRun("local c = e.Context; c = null;"));
    // The collection gives the dropped instance every chance to go before the value is read again.
    EXPECT_TRUE(fVm().fCollectGarbage());
    EXPECT_EQ(fEval<s32>("IntEventContext.Convert(e.Context).Int"), 41);

    // "Setup" with null clears the context.
    ASSERT_TRUE(fRun("e.Setup(10, null);"));
    EXPECT_EQ(fLogicEventError("IntEventContext.Convert(e.Context).Int;"),
              "Squirrel Error?: the index 'Int' does not exist");

    // A native handler reads a context that script made.
    ASSERT_TRUE(fRun("e.Setup(11, StringEventContext.Construct(\"armour\"));"));
    const tLogicEvent* event = fScriptInstancePointer<tLogicEvent>(fVm().fRootTable().fGetSlot("e"));
    ASSERT_NE(event, nullptr);
    ASSERT_NE(event->fContextAs<tStringEventContext>(), nullptr);
    EXPECT_EQ(event->fContextAs<tStringEventContext>()->mValue, tStringPtr("armour"));
}

TEST_F(LogicEventScript, ConvertAnswersOnlyItsOwnKind)
{
    struct tCase
    {
        const char* mStatement;
        const char* mError;
    };
    // Converting a wrong kind, or something that is no context, doesn't fail by itself; the error
    // comes when the property is read. A plain EventContext isn't a string context either, because
    // the base answers only to its own id. The last row calls the getter directly, past the
    // property lookup that would hide its message.
    const tCase cases[] = {
        {"IntEventContext.Convert(BoolEventContext.Construct(true)).Int;",
         "Squirrel Error?: the index 'Int' does not exist"},
        {"BoolEventContext.Convert(IntEventContext()).Bool;",
         "Squirrel Error?: the index 'Bool' does not exist"},
        {"StringEventContext.Convert(EventContext()).String;",
         "Squirrel Error?: the index 'String' does not exist"},
        {"IntEventContext.Convert(5).Int;", "Squirrel Error?: the index 'Int' does not exist"},
        // A method-style call shows the getter's own error.
        {"IntEventContext.Convert(null).__getTable.Int.call(IntEventContext.Convert(null));",
         "Squirrel Error?: 'this' pointer is NULL!"},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(fLogicEventError(c.mStatement), c.mError) << c.mStatement;
    }
    // The 7 given to Construct counts as true.
    EXPECT_TRUE(fEval<bool>("BoolEventContext.Convert(BoolEventContext.Construct(7)).Bool"));
    EXPECT_FALSE(fEval<bool>("BoolEventContext().Bool"));
    EXPECT_EQ(fEval<s32>("IntEventContext().Int"), 0);
}

TEST_F(LogicEventScript, ValuesReadBackAsWritten)
{
    EXPECT_EQ(fEval<std::string>("StringEventContext().String"), "");
    // The function is called on the spot, which lets several statements with locals serve as one
    // expression.
    EXPECT_EQ(fEval<std::string>("function() { local c = StringEventContext(); c.String = \"left\"; "
                                 "return c.String; }()"),
              "left");
    EXPECT_EQ(
        fEval<s32>("function() { local c = IntEventContext.Construct(2); c.Int = -6; return c.Int; }()"), -6);
    EXPECT_TRUE(fEval<bool>("ObjectEventContext().Object == null"));
    // Both c and d refer to one native context, so the table written through d is read through c:
    // the result is 9, not the 8 it began with.
    EXPECT_EQ(
        fEval<s32>("function() { local t = { v = 8 }; local c = ObjectEventContext.Construct(t); "
                   "local d = ObjectEventContext.Convert(c); d.Object = { v = 9 }; return c.Object.v; }()"),
        9);
    // The math classes are bound first and the event classes again after them, before script
    // builds a Math.Vec3 and reads components of "Vec3f".
    Math::fExportScriptInterface(fVm());
    fExportLogicEvents(fVm());
    EXPECT_EQ(fEval<f32>("Vec3fEventContext().Vec3f.y"), 0.f);
    EXPECT_EQ(fEval<f32>("Vec3fEventContext.Construct(Math.Vec3.Construct(1, 2, 3)).Vec3f.z"), 3.f);
}
} // namespace Ekr
