#include "engine/ui/tFuiNativeFunctions.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
int gFlashCalls = 0;

TEST(FuiNativeFunctions, NamesFindTheirFunctionsAndTheFirstRegistrationStays)
{
    gFlashCalls = 0;
    tFuiNativeFunctions table;
    EXPECT_FALSE(table.fCall("Log.fLogWarning"));
    EXPECT_TRUE(table.fInsert("Game.fTick", [] { gFlashCalls += 1; }));
    EXPECT_FALSE(table.fInsert("Game.fTick", [] { gFlashCalls += 10; }));
    EXPECT_EQ(table.fCount(), 1u);
    EXPECT_TRUE(table.fCall("Game.fTick"));
    EXPECT_EQ(gFlashCalls, 1);
    EXPECT_FALSE(table.fContains("game.ftick")) << "names are exact";
    EXPECT_FALSE(table.fRemove("Game.fAbsent"));
    EXPECT_TRUE(table.fRemove("Game.fTick"));
    EXPECT_FALSE(table.fCall("Game.fTick"));

    // A function that takes its own name out while it runs finishes its call.
    table.fInsert("Game.fOnce",
                  [&table](Fui::tFuiFuncParams& params)
                  {
                      table.fRemove("Game.fOnce");
                      gFlashCalls += params.fNextInt();
                  });
    EXPECT_TRUE(table.fCall("Game.fOnce", {100}));
    EXPECT_EQ(gFlashCalls, 101);
    EXPECT_FALSE(table.fContains("Game.fOnce"));
}

TEST(FuiNativeFunctions, TheEngineFunctionsDoNothingWithoutADebugger)
{
    fRegisterEngineFlashFunctions();
    for (const char* name : {"Log.fLogWarning", "Log.fBreakPoint", "Log.fDumpCallStack",
                             "tScopedPixProfile.fPush", "tScopedPixProfile.fPop"})
    {
        // The break point traps only under a debugger; the test runs without one.
        EXPECT_TRUE(fFlashFunctionTable().fCall(name)) << name;
    }
}
} // namespace
} // namespace Ekr
