/*
 * Checks exact names, replacement and the engine's own entries; the first test uses a table of its
 * own, the second the shared one, where its entries stay.
 */
#include "engine/ui/tFlashFunctionTable.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
int gFlashCalls = 0;

TEST(FlashFunctionTable, NamesFindTheirFunctionsAndALaterOneReplaces)
{
    tFlashFunctionTable table;
    EXPECT_FALSE(table.fCall("Log.fLogWarning"));
    table.fRegister("Game.fTick", [] { gFlashCalls += 1; });
    table.fRegister("Game.fTick", [] { gFlashCalls += 10; });
    EXPECT_EQ(table.fCount(), 1u);
    EXPECT_TRUE(table.fCall("Game.fTick"));
    // Had both functions been kept and run, the sum would be 11; 10 shows that the second alone
    // was called.
    EXPECT_EQ(gFlashCalls, 10);
    EXPECT_EQ(table.fFind("game.ftick"), nullptr) << "names are exact";
}

TEST(FlashFunctionTable, TheEngineFunctionsDoNothingWithoutADebugger)
{
    fRegisterEngineFlashFunctions();
    // True here means only that each name has a function that ran and returned.
    for (const char* name : {"Log.fLogWarning", "Log.fBreakPoint", "Log.fDumpCallStack",
                             "tScopedPixProfile.fPush", "tScopedPixProfile.fPop"})
    {
        // The break point traps only under a debugger; the test runs without one.
        EXPECT_TRUE(fFlashFunctionTable().fCall(name)) << name;
    }
}
} // namespace
} // namespace Ekr
