/*
 * Checks the script side of the event records by running small scripts in a test VM and reading
 * the results back as C++ values. The fixture registers the classes first, since the scripts
 * construct them by name. One test covers the two message records, the other the conversion and
 * class ids of the context-animation record.
 */
#include "game/app/script/ScriptEventTables.hpp"

#include "engine/scene/events/LogicEventScriptExports.hpp"
#include "engine/script/tScriptTestVm_test.hpp"

namespace Gav
{
namespace
{
class ScriptEventTables : public Ekr::tScriptTestVm
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the exports below register into the VM of that base.
        tScriptTestVm::SetUp();
        Ekr::fExportLogicEvents(fVm());
        tClientStateChange::fExportScriptInterface(fVm());
        tLevelSelectStatus::fExportScriptInterface(fVm());
        tContextAnimEvent::fExportScriptInterface(fVm());
        // Registering again changes nothing.
        tContextAnimEvent::fExportScriptInterface(fVm());
    }
};

TEST_F(ScriptEventTables, MessageRecordsAndTheirConstants)
{
    EXPECT_EQ(fEval<Ekr::s32>("CLIENTSTATE_QUIT"), 6);
    EXPECT_EQ(fEval<Ekr::s32>("CLIENTSTATE_DROPPED"), 0);
    // The record goes into a root slot with "<-" because a local would be gone when this script
    // ends, and the next line reads it from a separate one.
    ASSERT_TRUE(fRun("::change <- ClientStateChange(); ::change.Set(CLIENTSTATE_READY);"));
    EXPECT_EQ(fEval<Ekr::s32>("::change.State"), 2);
    // Four different values, so that a swapped pair of arguments in "Set" would show up in the
    // fields below.
    ASSERT_TRUE(fRun("::status <- LevelSelectStatus(); ::status.Set(4, 1, 2, 0);"));
    EXPECT_EQ(fEval<Ekr::s32>("::status.SelectedLevel"), 4);
    EXPECT_EQ(fEval<Ekr::s32>("::status.SelectingMode"), 1);
    EXPECT_EQ(fEval<Ekr::s32>("::status.SelectedMode"), 2);
    EXPECT_EQ(fEval<Ekr::s32>("::status.CurrentDlc"), 0);
    EXPECT_EQ(tLevelSelectStatus().mType, 8);
    EXPECT_EQ(tClientStateChange().mType, 7);
}

TEST_F(ScriptEventTables, ContextAnimConvertGivesDefaultsOrAnIndependentCopy)
{
    // A bool context is another kind of event, so the conversion has no animation fields to take
    // over and yields a default record.
    ASSERT_TRUE(fRun("::fromBool <- ContextAnimEvent.Convert(BoolEventContext.Construct(true));"));
    EXPECT_EQ(fEval<std::string>("::fromBool.AnimBegin + ::fromBool.AnimAlignTo"), "");
    EXPECT_EQ(fEval<Ekr::s32>("::fromBool.DisablePhysics + ::fromBool.Jumping + ::fromBool.Pathing + "
                              "::fromBool.Teleport"),
              0);
    // The jump velocity is the one default checked here that is not zero or empty.
    EXPECT_EQ(fEval<Ekr::f32>("::fromBool.JumpVel"), 1.0f);
    EXPECT_EQ(fEval<Ekr::f32>("::fromBool.Height"), 0.0f);

    // Changing the copy's name after the conversion tells a copy from a shared reference: the
    // source must still say "vault", while Jumping, set before it, must have come across as 1.
    ASSERT_TRUE(fRun("::source <- ContextAnimEvent(); ::source.AnimBegin = \"vault\"; ::source.Jumping = 1;"
                     "::copy <- ContextAnimEvent.Convert(::source); ::copy.AnimBegin = \"climb\";"));
    EXPECT_EQ(fEval<std::string>("::source.AnimBegin"), "vault");
    EXPECT_EQ(fEval<std::string>("::copy.AnimBegin"), "climb");
    EXPECT_EQ(fEval<Ekr::s32>("::copy.Jumping"), 1);

    tContextAnimEvent event;
    EXPECT_EQ(event.fQueryDerived(Ekr::tEventContext::cClassId), &event);
    // Convert accepts a bool context, yet the record is not derived from one, so this query gives
    // null.
    EXPECT_EQ(event.fQueryDerived(Ekr::tBoolEventContext::fKindClassId()), nullptr);
    EXPECT_TRUE(Ekr::Rtti::fIsRunTimeClassId(tContextAnimEvent::fKindClassId()));
}
} // namespace
} // namespace Gav
