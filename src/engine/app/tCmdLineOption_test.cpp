#include "engine/app/tCmdLineOption.hpp"

#include "engine/app/tApplication.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
TEST(CmdLineOption, FindsTheOptionAfterAnyPrefixInAnyCase)
{
    struct tCase
    {
        const char* mCommandLine;
        bool mFound;
        const char* mValue;
    };
    const tCase cases[] = {
        {"game.exe -preview x.ekrml", true, "x.ekrml"},
        {"game.exe /PREVIEW x.ekrml", true, "x.ekrml"},
        {"game.exe +Preview x.ekrml -other", true, "x.ekrml"},
        // The name must end at a blank or the end of the text.
        {"game.exe -previewer", false, ""},
        {"game.exe -preview \"a b  c.ekrml\" -other", true, "a b  c.ekrml"},
        // An unterminated quote takes the rest of the text.
        {"game.exe -preview \"a b", true, "a b"},
        {"game.exe -preview", true, ""},
        {"game.exe -preview   ", true, ""},
        // The rejected "/previewX" moves the search on; the "-" prefix then finds the option.
        {"/previewX -preview a", true, "a"},
        {"-previewX -previewY", false, ""},
        {"game.exe preview x", false, ""},
        {"", false, ""},
    };
    for (const tCase& c : cases)
    {
        const tCmdLineOption option("preview", c.mCommandLine);
        EXPECT_EQ(option.mFound, c.mFound) << c.mCommandLine;
        EXPECT_EQ(option.mValue, c.mValue) << c.mCommandLine;
    }
}

TEST(CmdLineOption, TheGameRootIsCutAtTheLaterOfTheBinAndSrcFolders)
{
    struct tCase
    {
        const char* mProgramFolder;
        const char* mRoot;
    };
    const tCase cases[] = {
        {"/d/proj/Bin/", "/d/proj/game/pcdx11"},
        {"/d/proj/Src/Tools/Bin/", "/d/proj/Src/Tools/game/pcdx11"},
        {"/d/proj/bin/x/src/y/", "/d/proj/bin/x/game/pcdx11"},
        {"/usr/bin/", "/usr/game/pcdx11"},
        // "Binaries" is not the folder "Bin": the separators on both sides belong to the match.
        {"/d/proj/Binaries/", "/d/proj/Binaries/game"},
        {"/c/play/", "/c/play/game"},
        {"/c/play", "/c/play/game"},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(tApplication::fGameRootFolder(c.mProgramFolder), c.mRoot) << c.mProgramFolder;
    }
}

// A lobby id is a decimal number of 64 bits and nothing else.
TEST(CmdLineOption, ValuesAsUnsigned64BitNumbers)
{
    struct tCase
    {
        const char* mLine;
        bool mParsed;
        u64 mValue;
    };
    const tCase cases[] = {
        {"game -connect_lobby 109775241021390283", true, 109775241021390283ull},
        {"game +connect_lobby \"0\"", true, 0},
        {"game -connect_lobby 18446744073709551615", true, 18446744073709551615ull},
        {"game -connect_lobby 18446744073709551616", false, 7},
        {"game -connect_lobby 99999999999999999999", false, 7},
        {"game -connect_lobby -5", false, 7},
        {"game -connect_lobby 12abc", false, 7},
        {"game -connect_lobby \" 12\"", false, 7},
        {"game -connect_lobby", false, 7},
        {"game", false, 7},
    };
    for (const tCase& c : cases)
    {
        u64 value = 7;
        EXPECT_EQ(tCmdLineOption("connect_lobby", c.mLine).fValueAsU64(value), c.mParsed) << c.mLine;
        EXPECT_EQ(value, c.mValue) << c.mLine;
    }
}

TEST(CmdLineOption, TheCommandLineIsRebuiltWithTheProgramFirstAndBlanksQuoted)
{
    const char* const arguments[] = {"/opt/my game/gavrolt", "-preview", "a b.ekrml", "", "-logRes"};
    const std::string line = tApplication::fCommandLineFromArguments(5, arguments);
    EXPECT_EQ(line, "\"/opt/my game/gavrolt\" -preview \"a b.ekrml\" \"\" -logRes");
    // The option reader takes the quoted value back whole.
    EXPECT_EQ(tCmdLineOption("preview", line).mValue, "a b.ekrml");
    EXPECT_TRUE(tCmdLineOption("logres", line).mFound);
}
} // namespace Ekr
