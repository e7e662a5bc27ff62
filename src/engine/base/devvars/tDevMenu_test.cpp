/*
 * Drives the single menu instance from outside: constructing a variable files it into the tree,
 * and the tests then check folders, texts, row input, settings, threads and the dump file. All of
 * them share that one tree, so the tests that make variables each start their names with a word of
 * their own, such as MenuSort or RowInput. Those variables leave the tree when they go out of
 * scope, which the pruning and thread tests check by looking for their folder afterwards.
 */
#include "engine/base/devvars/tDevMenu.hpp"

#include "engine/base/files/FileSystem.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/devvars/tFakeDevMenuInput_test.hpp"
#include "engine/base/files/tTempFolder_test.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace Ekr
{
namespace
{
// Copies the names in stored order and sorts nothing, so comparing the result checks the order the
// tree itself keeps.
std::vector<std::string> fFolderNames(const tDevMenuFolder& folder)
{
    std::vector<std::string> names;
    for (const tDevMenuFolderPtr& sub : folder.mFolders)
    {
        names.push_back(sub->mName);
    }
    return names;
}
} // namespace

TEST(DevMenu, FoldersAreSortedAndMatchedIgnoringCase)
{
    const tDevVarBool first("MenuSort_A_x", false);
    const tDevVarBool second("menusort_a_y", false);
    const tDevVarBool b("MenuSort_b_v", false);
    const tDevVarBool c("MenuSort_C_v", false);
    tDevMenu& menu = tDevMenu::fInstance();
    const tDevMenuFolderPtr top = menu.fFindFolder("MenuSort", false);
    ASSERT_TRUE(top);
    // Plain byte order would put "C" before "b"; this order holds only if case is ignored when
    // sorting.
    EXPECT_EQ(fFolderNames(*top), (std::vector<std::string>{"A", "b", "C"}));
    EXPECT_EQ(top->mFolders[0]->mVariables.fCount(), 2u) << "A_x and a_y share the folder named first";
    EXPECT_EQ(menu.fFindFolder("MENUSORT_c", false), top->mFolders[2]);
    EXPECT_FALSE(menu.fFindFolder("MenuSort_D", false));
    EXPECT_EQ(menu.fFindFolder("", false).fGetRawPtr(), &menu.fRoot());
}

TEST(DevMenu, EmptyFoldersLeaveTheTreeButNotTheirLiveSubFolders)
{
    tDevMenu& menu = tDevMenu::fInstance();
    // Held by pointer so that it can be destroyed while the inner variable still lives, which
    // plain scoping would not allow.
    auto outer = std::make_unique<tDevVarBool>("MenuPrune_Outer", false);
    {
        const tDevVarBool inner("MenuPrune_Sub_Inner", false);
        outer.reset();
        EXPECT_TRUE(menu.fFindFolder("MenuPrune_Sub", false)) << "a folder with a live sub-folder stays";
        EXPECT_EQ(menu.fFindVariable("MenuPrune_Sub_Inner"), &inner);
    }
    // With the inner variable gone, Sub is empty and leaves, which in turn empties MenuPrune.
    EXPECT_FALSE(menu.fFindFolder("MenuPrune", false));
}

TEST(DevMenu, DumpAndDisplayTexts)
{
    const tDevVarFloat maxFps("DumpTest_TimeStep_MaxFPS", 60.0f);
    const f32 zero[4] = {};
    const f32 one[4] = {1, 1, 1, 1};
    const f32 half[4] = {0.5f, 0.25f, 0, 1};
    const tDevVarVector4 vector("DumpTest_Vector", half, zero, one, 2);
    const tDevVarColour colour("DumpTest_Tint", half, zero, one, false);
    const tDevVarBool flag("DumpTest_Flag", true);
    const tDevVarBool nested("DumpTest_TimeStep_Sub_Deep", false);

    tDevMenu& menu = tDevMenu::fInstance();
    const tDevMenuFolderPtr folder = menu.fFindFolder("DumpTest", false);
    ASSERT_TRUE(folder);
    // Sub-folders precede variables at each level, so Deep comes first, and MaxFPS comes before
    // Flag although Flag sorts before TimeStep.
    EXPECT_EQ(menu.fDumpText(folder.fGetRawPtr()), "DumpTest_TimeStep_Sub_Deep\tfalse\n"
                                                   "DumpTest_TimeStep_MaxFPS\t60.000\n"
                                                   "DumpTest_Flag\ttrue\n"
                                                   "DumpTest_Tint\tColor\n"
                                                   "DumpTest_Vector\t0.50, 0.25, 0.00, 1.00\n");
    // The whole tree also holds variables registered outside this test, so its dump is searched
    // rather than compared.
    EXPECT_NE(menu.fDumpText().find("DevMenu_Colors_Background\tColor\n"), std::string::npos);
    EXPECT_NE(menu.fDumpText().find("Debug_Assert_ShowDialog\t"), std::string::npos);

    EXPECT_EQ(tDevMenu::fPathText(menu.fRoot()), "$:\\");
    EXPECT_EQ(tDevMenu::fPathText(*menu.fFindFolder("DumpTest_TimeStep_Sub", false)),
              "$:\\DumpTest\\TimeStep\\Sub");
    EXPECT_EQ(tDevMenu::fFolderListText(*folder, 0), ".\\TimeStep\\...\n");
    EXPECT_EQ(tDevMenu::fFolderListText(*folder, 1), "");
    // One sub-folder, one row each for Flag and Tint, and four for Vector make 7.
    EXPECT_EQ(folder->fRowCount(), 1u + 1 + 1 + 4);
    // This index leaves out the sub-folder: variable row 0 is Flag, so 1 starts at Tint.
    EXPECT_EQ(tDevMenu::fItemNamesText(*folder, 1), "Tint\nVector: X\nVector: Y\nVector: Z\nVector: W\n");
    // Vector has variable rows 2 to 5, so row 4 is its Z and row 5 its W.
    EXPECT_EQ(tDevMenu::fItemValuesText(*folder, 4), "0.00\n1.00\n");
}

TEST(DevMenu, RowInputReachesTheVariableOfTheRow)
{
    tDevVarU32 first("RowInput_A", 5, 0, 100, 0);
    tDevVarU32 second("RowInput_B", 5, 0, 100, 0);
    const tDevVarBool sub("RowInput_Sub_C", false);
    tDevMenu& menu = tDevMenu::fInstance();
    const tDevMenuFolderPtr folder = menu.fFindFolder("RowInput", false);
    tFakeDevMenuInput input;
    input.fPressKey(cKeyRight);
    // The rows are 0 for Sub, 1 for A and 2 for B; 3 is past the end. Row 1 gets no input, so A
    // must keep its 5.
    menu.fHandleRowInput(*folder, 0, input, 1.0f, 0.1f);
    menu.fHandleRowInput(*folder, 2, input, 1.0f, 0.1f);
    menu.fHandleRowInput(*folder, 3, input, 1.0f, 0.1f);
    EXPECT_EQ(first.mValue, 5u) << "row 0 is the sub-folder";
    EXPECT_EQ(second.mValue, 6u);
}

TEST(DevMenu, SettingsWriteAndReadBack)
{
    tDevVarU32 count("Settings_Group_Count", 3, 0, 100, 0);
    tDevVarFloat scale("Settings_Group_Scale", 1.5f);
    tDevMenu& menu = tDevMenu::fInstance();
    std::ostringstream out;
    menu.fWriteSettings(out, "Settings", *menu.fFindFolder("Settings_Group", false), true);
    EXPECT_EQ(out.str(), "Settings_Group_Count = 3\nSettings_Group_Scale = 1.500\n");

    // The spaces around names and values must not matter. The line without "=" ends the reading,
    // so the 7 after it never arrives and the count stays 42.
    std::istringstream in("Settings_Group_Count = 42\n Settings_Group_Scale=2.25 \nbroken line\n"
                          "Settings_Group_Count = 7\n");
    menu.fReadSettings(in);
    EXPECT_EQ(count.mValue, 42u);
    EXPECT_FLOAT_EQ(scale.mValue, 2.25f);
}

TEST(DevMenu, RegistrationFromAnotherThread)
{
    std::vector<std::thread> threads;
    for (u32 t = 0; t < 4; ++t)
    {
        // The index is captured by value, because the loop changes it while the thread runs.
        threads.emplace_back(
            [t]
            {
                for (u32 i = 0; i < 50; ++i)
                {
                    const std::string name = "Threaded_T" + std::to_string(t) + "_V" + std::to_string(i);
                    // Each variable lives for one pass only, so the threads keep filing variables
                    // in and out below one shared folder while others search it.
                    tDevVarU32 variable(name.c_str(), i);
                    EXPECT_EQ(tDevMenu::fInstance().fFindVariable(name), &variable);
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_FALSE(tDevMenu::fInstance().fFindFolder("Threaded", false));
}

class DevMenuDumpFile : public ::testing::Test, public tTempFolder
{
};

TEST_F(DevMenuDumpFile, TheDumpCommandWritesTheFile)
{
    tDevMenu& menu = tDevMenu::fInstance();
    tDevVarBase* command = menu.fFindVariable("DevMenu_Dump");
    ASSERT_NE(command, nullptr);
    command->fSetFromText("anything");
    std::string text;
    ASSERT_TRUE(FileSystem::fReadFileToString(text, tFilePathPtr("c:\\quorvel\\temp\\dev_menu_dump.txt")));
    // This second dump is made after the command has run, so the texts match only if the run
    // leaves every variable's text, the command's own included, as it was.
    EXPECT_EQ(text, menu.fDumpText());
}
} // namespace Ekr
