/*
 * Drives option files through texts held in memory, and at the end through one file on disk, and
 * checks the dev variables, the parsed entries and the warnings. Values reach a variable in two
 * ways: a load sets the variables that exist by then, and a variable built later takes its value
 * from the files still registered. A file gives values only while a pointer holds it, so the tests
 * keep the pointer as long as they need it. Log text is compared whole in all but the disk test,
 * so an extra warning fails as surely as a missing one.
 */
#include "engine/base/devvars/tOptionFile.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/files/FileSystem.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/devvars/tDevVarU64.hpp"
#include "engine/base/files/tTempFolder_test.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace Ekr
{
namespace
{
// The returned pointer is what keeps the file registered: a caller that drops it also takes the
// values away from variables built afterwards. The text may die with this call, because the load
// parses its own copy.
tOptionFilePtr fParsed(std::string text)
{
    tOptionFilePtr file(new tOptionFile);
    EXPECT_TRUE(file->fLoadText(text.data(), static_cast<u32>(text.size())));
    return file;
}

// The reference points into the file's own table, so the file must outlive it. For a missing name
// the test is marked failed and an empty entry is returned, which lets the remaining checks run
// instead of reading through null.
const tOptionEntry& fEntry(const tOptionFilePtr& file, const char* name)
{
    static const tOptionEntry cNone;
    const tOptionEntry* entry = file->fFind(tStringPtr(name));
    EXPECT_NE(entry, nullptr) << name;
    return entry != nullptr ? *entry : cNone;
}
} // namespace

TEST(OptionFile, LinesSetExistingVariables)
{
    // The variables are built before the text is parsed, so the load itself has to set them.
    tDevVarFloat maxFps("Options_TimeStep_MaxFPS", 60.0f);
    tDevVarFloat other("Options_Other", 1.0f);
    tDevVarFloat tagged("Options_Tagged", 1.0f);
    tDevVarStringPtr path("Options_Path", tStringPtr());
    tDevVarStringPtr cleared("Options_Cleared", tStringPtr("set"));
    const tOptionFilePtr file = fParsed("  Options_TimeStep_MaxFPS = 30   # the comment\n"
                                        "Options_Cleared = \"\"\n"
                                        "pcdx: Options_Other = 2\n"
                                        "PS4: Options_Tagged = 3\n"
                                        "# Options_Tagged = 4\n"
                                        "Options_Path = \"c:\\games\\x\"\r\n"
                                        "no equals sign here\n"
                                        "\n");
    EXPECT_EQ(maxFps.mValue, 30.0f);
    EXPECT_EQ(other.mValue, 2.0f) << "the platform tag in any case";
    EXPECT_EQ(tagged.mValue, 1.0f) << "another platform's line";
    EXPECT_STREQ(path.mValue.fCStr(), "c:\\games\\x") << "a colon after the equals sign";
    EXPECT_TRUE(cleared.mValue.fEmpty()) << "a quoted empty text sets the variable";
    // Empty and null differ here: a null text in an entry means that the value is numbers, so ""
    // has to arrive as a text of length 0 that is not null.
    EXPECT_FALSE(cleared.mValue.fNull());
    // The four are MaxFPS, Cleared, Other and Path. The other platform's line, the comment, the
    // line without an equals sign and the blank line leave no entry.
    EXPECT_EQ(file->fEntryCount(), 4u);
}

TEST(OptionFile, Values)
{
    // No variable has these names, so the checks read the parsed entries themselves and not what a
    // variable made of them.
    const tOptionFilePtr file = fParsed("Triple = (1, 2.5 ,-3)\n"
                                        "Four = 1,2,3,4\n"
                                        "Five = 1,2,3,4,5\n"
                                        "Quoted = say \"a \"quoted\" text\" here\n"
                                        "Word = abc\n"
                                        "Pair = (4 junk, 5)\n"
                                        "Last = 9");
    const tOptionEntry& triple = fEntry(file, "Triple");
    EXPECT_EQ(triple.mValues[0], 1.0f);
    EXPECT_EQ(triple.mValues[1], 2.5f);
    EXPECT_EQ(triple.mValues[2], -3.0f);
    // The text gives three numbers, so the fourth place still holds the 1e10 that marks a
    // component as not given.
    EXPECT_EQ(triple.mValues[3], 1e10f);
    EXPECT_TRUE(triple.mTextValue.fNull());
    EXPECT_EQ(fEntry(file, "Four").mValues[3], 4.0f);
    EXPECT_EQ(file->fFind(tStringPtr("Five")), nullptr) << "no variable takes five numbers";
    // The text runs from the first quote to the last one, so the inner quotes belong to it, while
    // the words outside, "say" and "here", are dropped.
    EXPECT_STREQ(fEntry(file, "Quoted").mTextValue.fCStr(), "a \"quoted\" text");
    EXPECT_EQ(file->fFind(tStringPtr("Word")), nullptr) << "a word is no number";
    // Each piece between commas counts by its first word: "4 junk" gives 4 and the piece after it
    // still gives 5.
    EXPECT_EQ(fEntry(file, "Pair").mValues[0], 4.0f);
    EXPECT_EQ(fEntry(file, "Pair").mValues[1], 5.0f);
    EXPECT_EQ(fEntry(file, "Last").mValues[0], 9.0f) << "no final line feed";
}

// A line that is no setting, or whose value is neither a quoted text nor numbers, sets nothing
// and is named with the file and its line's number; other platforms' lines, comments and blank
// lines say nothing.
TEST(OptionFile, RefusedLinesAreNamedWithTheFileAndLine)
{
    tDevVarU32 flags("Options_Log_Flags", 7, 0, 100, 0);
    tDevVarFloat scale("Options_Scale", 1.0f);
    tDevVarVector4 vector("Options_Refused_Vector", std::array<f32, 4>{1, 2, 3, 4}.data(),
                          std::array<f32, 4>{-100, -100, -100, -100}.data(),
                          std::array<f32, 4>{100, 100, 100, 100}.data(), 3);
    tLogCapture log;
    std::string text = "# the test's options\n"
                       "Options_Log_Flags = banana\n"
                       "This file turns the game's logs on for the tests.\n"
                       "\n"
                       "PS4: whatever this is\n"
                       "Options_Scale = nan\n"
                       "Options_Scale = 2.5x\n"
                       "Options_Scale =\n"
                       "= 5\n"
                       "Options_Refused_Vector = (1, two, 3)\n"
                       "XBOX: Options_Scale = 9\n"
                       "Options_Scale = 1e39\n"
                       "Options_Scale = 1, 2, 3, 4, 5\n"
                       "Options_Scale = 4 # kept\n";
    const tOptionFilePtr file(new tOptionFile);
    EXPECT_TRUE(file->fLoadText(text.data(), static_cast<u32>(text.size()), "test.ini"));
    EXPECT_EQ(flags.mValue, 7u);
    // The refused lines before it do not block the name: the last line still sets 4.
    EXPECT_EQ(scale.mValue, 4.0f);
    // The second component was 2 from the start, so the word "two" was not read as 0.
    EXPECT_EQ(vector.mValue[1], 2.0f);
    // Only the last line is stored. A refused line leaves no entry at all, so a variable built
    // later could not pick up a half-read value either.
    EXPECT_EQ(file->fEntryCount(), 1u);
    const std::string notNumbers = "a value that is neither a quoted text nor numbers: ";
    const std::string expected =
        "WARNING: option file test.ini, line 2: " + notNumbers +
        "\"Options_Log_Flags = banana\" is ignored\n" +
        "WARNING: option file test.ini, line 3: no setting (name = value): \"This file turns the game's logs "
        "on "
        "for the tests.\" is ignored\n" +
        "WARNING: option file test.ini, line 5: no setting (name = value): \"PS4: whatever this is\" is "
        "ignored\n" +
        "WARNING: option file test.ini, line 6: " + notNumbers + "\"Options_Scale = nan\" is ignored\n" +
        "WARNING: option file test.ini, line 7: " + notNumbers + "\"Options_Scale = 2.5x\" is ignored\n" +
        "WARNING: option file test.ini, line 8: " + notNumbers + "\"Options_Scale =\" is ignored\n" +
        "WARNING: option file test.ini, line 9: a setting without a name: \"= 5\" is ignored\n" +
        "WARNING: option file test.ini, line 10: " + notNumbers +
        "\"Options_Refused_Vector = (1, two, 3)\" is ignored\n" +
        "WARNING: option file test.ini, line 12: " + notNumbers + "\"Options_Scale = 1e39\" is ignored\n" +
        "WARNING: option file test.ini, line 13: " + notNumbers +
        "\"Options_Scale = 1, 2, 3, 4, 5\" is ignored\n";
    EXPECT_EQ(log.fText(), expected);

    // A long line is shown cut; a file on disk is named by its path.
    log.fClear();
    // The file is released at the end of this statement; the warning is already in the log, since
    // refused lines are named while the text is parsed.
    fParsed(std::string(200, 'x') + "\n");
    // Of the 200 characters the warning shows the first 80, followed by three dots.
    EXPECT_EQ(log.fText(), "WARNING: option file (text), line 1: no setting (name = value): \"" +
                               std::string(80, 'x') + "...\" is ignored\n");
}

// A number a variable does not take as given, outside its range or finer than the decimals it
// keeps, is named with the file, the line and the value it holds; numbers it takes are not. So
// is a text or a number of a kind the variable does not take (a switch takes 0, 1, "true" and
// "false", an enumeration its names and no number, a 64-bit number no text). A variable built
// after the file loaded names what it did not take as it takes the rest, once.
TEST(OptionFile, NumbersNotTakenAsGivenAreNamedWithTheValueUsed)
{
    const char* const names[] = {"None", "Log", "Warning", "Assert"};
    const tEnumNames reports("Report", names, 4);
    tDevVarBool on("Options_Taken_Switch", false);
    tDevVarEnum report("Options_Taken_Report", 1, reports);
    tDevVarU64 id("Options_Taken_Id", 5);
    // The limit is put on the member after construction; it makes 1000 the largest number taken as
    // given, and 5000 is cut to it.
    id.mMax = 1000;
    tDevVarU32 users("Options_Taken_Users", 1, 1, 4, 0);
    tDevVarVec2 pair("Options_Taken_Pair", std::array<f32, 2>{1, 2}.data(),
                     std::array<f32, 2>{-100, -100}.data(), std::array<f32, 2>{100, 100}.data(), 1);
    tDevVarS32 offset("Options_Taken_Offset", 0, -10, 10, 0);
    tDevVarFloat scale("Options_Taken_Scale", 1.0f, 0.0f, 2.0f, 2);
    tDevVarVector4 vector("Options_Taken_Vector", std::array<f32, 4>{1, 2, 3, 4}.data(),
                          std::array<f32, 4>{-100, -100, -100, -100}.data(),
                          std::array<f32, 4>{100, 100, 100, 100}.data(), 1);
    // The rows share the variables above and run in order, so a row that is refused reports what
    // an earlier row left. "Options_Taken_Report = 3" names Warning because the row before set it,
    // and the quoted "777" names 2 because 2.5 had just been stored as 2. Moving or removing a row
    // can change the text expected of a later one.
    const struct
    {
        // A warning shows the number as an f32 holds it: 99999999999 has no exact f32, and the
        // nearest is 99999997952. The value used is shown with the decimals the variable keeps, so
        // the limit of 2 appears as 2.00 for the scale. 1.0625 is inside the range but has more
        // than two decimals, hence 1.06.
        const char* mLine;
        // The warning after "WARNING: option file t.ini, line 1: ", or none.
        const char* mWarning;
    } cases[] = {
        {"Options_Taken_Users = 3", nullptr},
        {"Options_Taken_Users = 4", nullptr},
        {"Options_Taken_Users = 99999999999",
         "Options_Taken_Users = 99999997952 is outside its range or finer than it keeps: 4 is used"},
        {"Options_Taken_Users = -3",
         "Options_Taken_Users = -3 is outside its range or finer than it keeps: 1 is used"},
        {"Options_Taken_Users = 0",
         "Options_Taken_Users = 0 is outside its range or finer than it keeps: 1 is used"},
        {"Options_Taken_Users = 2.75",
         "Options_Taken_Users = 2.75 is outside its range or finer than it keeps: 3 is used"},
        {"Options_Taken_Offset = -10", nullptr},
        {"Options_Taken_Offset = -11",
         "Options_Taken_Offset = -11 is outside its range or finer than it keeps: -10 is used"},
        {"Options_Taken_Scale = 0.25", nullptr},
        {"Options_Taken_Scale = 1.0625",
         "Options_Taken_Scale = 1.0625 is outside its range or finer than it keeps: 1.06 is used"},
        {"Options_Taken_Scale = 3",
         "Options_Taken_Scale = 3 is outside its range or finer than it keeps: 2.00 is used"},
        {"Options_Taken_Vector = (1.5, 2, 300)", "Options_Taken_Vector (component 3) = 300 is "
                                                 "outside its range or finer than it keeps: 100.0 is "
                                                 "used"},
        {"Options_Taken_Vector = (1, 2, 3, -300)", "Options_Taken_Vector (component 4) = -300 is "
                                                   "outside its range or finer than it keeps: -100.0 is "
                                                   "used"},
        {"Options_Taken_Vector = (300, 2, 3, -300)",
         "Options_Taken_Vector (component 1) = 300 is outside its range or finer than it keeps: 100.0 is "
         "used\n"
         "WARNING: option file t.ini, line 1: Options_Taken_Vector (component 4) = -300 is outside its range "
         "or "
         "finer than it keeps: -100.0 is used"},
        {"Options_Taken_Pair = (5, 300)", "Options_Taken_Pair (component 2) = 300 is outside its range or "
                                          "finer than it keeps: 100.0 is used"},
        {"Options_Taken_Switch = 1", nullptr},
        {"Options_Taken_Switch = 0", nullptr},
        {"Options_Taken_Switch = \"true\"", nullptr},
        {"Options_Taken_Switch = \"false\"", nullptr},
        {"Options_Taken_Switch = \"yes\"",
         "Options_Taken_Switch = \"yes\" is not a value it takes: false is used"},
        {"Options_Taken_Switch = 2",
         "Options_Taken_Switch = 2 is outside its range or finer than it keeps: true is used"},
        {"Options_Taken_Switch = 0.5",
         "Options_Taken_Switch = 0.5 is outside its range or finer than it keeps: true is used"},
        {"Options_Taken_Switch = -1",
         "Options_Taken_Switch = -1 is outside its range or finer than it keeps: true is used"},
        {"Options_Taken_Report = \"None\"", nullptr},
        {"Options_Taken_Report = \"Warning\"", nullptr},
        {"Options_Taken_Report = 3", "Options_Taken_Report = 3 is not a value it takes: Warning is used"},
        {"Options_Taken_Report = (3, 1)",
         "Options_Taken_Report = 3 is not a value it takes: Warning is used"},
        {"Options_Taken_Report = \"warning\"",
         "Options_Taken_Report = \"warning\" is not a value it takes: no value is used"},
        {"Options_Taken_Id = 777", nullptr},
        {"Options_Taken_Id = 1000", nullptr},
        {"Options_Taken_Id = 5000",
         "Options_Taken_Id = 5000 is outside its range or finer than it keeps: 1000 is used"},
        {"Options_Taken_Id = -3",
         "Options_Taken_Id = -3 is outside its range or finer than it keeps: 0 is used"},
        {"Options_Taken_Id = 2.5",
         "Options_Taken_Id = 2.5 is outside its range or finer than it keeps: 2 is used"},
        {"Options_Taken_Id = \"777\"", "Options_Taken_Id = \"777\" is not a value it takes: 2 is used"},
    };
    // Each round has its own capture and its own file, so no warning carries over to the next row.
    // The file goes at the end of the round, while the values it set stay in the variables.
    for (const auto& c : cases)
    {
        tLogCapture log;
        const std::string text = std::string(c.mLine) + "\n";
        const tOptionFilePtr file(new tOptionFile);
        EXPECT_TRUE(file->fLoadText(text.data(), static_cast<u32>(text.size()), "t.ini"));
        // A row without a warning expects an empty log, which proves that a value taken as given
        // is not reported.
        EXPECT_EQ(log.fText(), c.mWarning != nullptr
                                   ? "WARNING: option file t.ini, line 1: " + std::string(c.mWarning) + "\n"
                                   : std::string())
            << c.mLine;
    }

    tLogCapture log;
    const std::string text = "Options_Late_Users = 9\n"
                             "Options_Late_Fine = 2\n"
                             "Options_Late_Switch = 3\n"
                             "Options_Late_Report = \"Often\"\n";
    const tOptionFilePtr file(new tOptionFile);
    ASSERT_TRUE(file->fLoadText(text.data(), static_cast<u32>(text.size()), "late.ini"));
    // Values can be judged only against a variable's range and kind, so the load has nothing to
    // say until the variables below are built.
    EXPECT_EQ(log.fText(), "") << "no variable has these names yet";
    // From here each constructor finds its entry in the file held above, takes the value and
    // reports what it could not take. The range is 1 to 4, so 9 becomes 4.
    tDevVarU32 lateUsers("Options_Late_Users", 1, 1, 4, 0);
    tDevVarU32 fine("Options_Late_Fine", 1, 1, 4, 0);
    tDevVarBool lateSwitch("Options_Late_Switch", false);
    tDevVarEnum lateReport("Options_Late_Report", 1, reports);
    EXPECT_EQ(lateUsers.mValue, 4u);
    EXPECT_EQ(fine.mValue, 2u);
    EXPECT_TRUE(lateSwitch);
    // A name that the enumeration does not have leaves all bits set rather than the default of 1;
    // the warning calls this "no value".
    EXPECT_EQ(lateReport.mValue, 0xFFFFFFFFu);
    EXPECT_EQ(log.fText(),
              "WARNING: option file late.ini, line 1: Options_Late_Users = 9 is outside its range or "
              "finer than it keeps: 4 is used\n"
              "WARNING: option file late.ini, line 3: Options_Late_Switch = 3 is outside its range or "
              "finer than it keeps: true is used\n"
              "WARNING: option file late.ini, line 4: Options_Late_Report = \"Often\" is not a value it "
              "takes: no value is used\n");
}

TEST(OptionFile, TuplesWithMissingComponentsKeepTheRest)
{
    // The defaults differ from one another and from the numbers in the file, so a component that
    // is overwritten or swapped shows up.
    const f32 value[4] = {1, 2, 3, 4};
    const f32 minimum[4] = {-100, -100, -100, -100};
    const f32 maximum[4] = {100, 100, 100, 100};
    tDevVarVector4 vector("Options_Vector", value, minimum, maximum, 3);
    // The third and fourth places of the entry hold 1e10, far above the maximum of 100. They must
    // be passed over as not given; clamping them would turn 3 and 4 into 100.
    const tOptionFilePtr file = fParsed("Options_Vector = (7, 8)\n");
    EXPECT_EQ(vector.mValue[0], 7.0f);
    EXPECT_EQ(vector.mValue[1], 8.0f);
    EXPECT_EQ(vector.mValue[2], 3.0f);
    EXPECT_EQ(vector.mValue[3], 4.0f);
}

TEST(OptionFile, LateVariablesAndLaterFilesWin)
{
    tDevVarU32 twice("Options_Twice", 0, 0, 100, 0);
    const tOptionFilePtr first = fParsed("Options_Late = 5\nOptions_Twice = 1\nOptions_Twice = 2\n");
    // Both lines apply to the existing variable in their order, 1 and then 2, and the table
    // likewise keeps the later one.
    EXPECT_EQ(twice.mValue, 2u);
    EXPECT_EQ(fEntry(first, "Options_Twice").mValues[0], 2.0f);
    {
        // The block ends this variable's life, so that the next one can be built under the same
        // name and look up its value afresh.
        const tDevVarU32 late("Options_Late", 0, 0, 100, 0);
        EXPECT_EQ(late.mValue, 5u) << "registered after the file was read";
    }
    tOptionFilePtr second = fParsed("Options_Late = 6\n");
    {
        const tDevVarU32 late("Options_Late", 0, 0, 100, 0);
        EXPECT_EQ(late.mValue, 6u) << "the file loaded last wins";
    }
    // This drops the only pointer to the second file. The first is still held, so the next
    // variable falls back from 6 to 5.
    second = nullptr;
    const tDevVarU32 late("Options_Late", 0, 0, 100, 0);
    EXPECT_EQ(late.mValue, 5u) << "an unloaded file gives no values";
}

// A file that came in a content package sets no variable kept to the player's own files, neither
// one there when it is read (the line is named) nor one made later; it sets the others, and the
// player's own file sets both.
TEST(OptionFile, APackagesFileSetsNoVariableKeptToThePlayersOwnFiles)
{
    constexpr auto cOwn = tDevVarBase::tSetBy::cOwnOptionFiles;
    // The third argument marks the variable as one that only the player's own files may set; the
    // next one leaves it out and is open to a package's file as well.
    tDevVarStringPtr host("Options_Services_Host", tStringPtr(), cOwn);
    tDevVarStringPtr other("Options_Services_Other", tStringPtr());
    tLogCapture log;
    const std::string text = "# a package's\nOptions_Services_Host = \"elsewhere\"\n"
                             "Options_Services_Other = \"x\"\nOptions_Services_Late = \"elsewhere\"\n";
    // True marks the file as one from a content package, which is the only thing that sets it
    // apart from the file loaded further down.
    const tOptionFilePtr package(new tOptionFile(true));
    EXPECT_TRUE(package->fLoadText(text.data(), static_cast<u32>(text.size()), "content.ini"));
    EXPECT_TRUE(host.mValue.fNull());
    EXPECT_STREQ(other.mValue.fCStr(), "x");
    // Only the host is named. The line for Options_Services_Late draws no warning at this point,
    // because no variable of that name exists yet to say that it is restricted.
    EXPECT_EQ(log.fText(),
              "WARNING: option file content.ini, line 2: Options_Services_Host is set only by the game "
              "root's or the player's own option files, not by a content package's: it is ignored\n");
    {
        // The package's file is still registered and has an entry of this name, so the restriction
        // must also hold when a new variable looks for its value.
        const tDevVarStringPtr late("Options_Services_Late", tStringPtr(), cOwn);
        EXPECT_TRUE(late.mValue.fNull()) << "made after the package's file was read";
    }
    const tOptionFilePtr own =
        fParsed("Options_Services_Host = \"here\"\nOptions_Services_Late = \"here\"\n");
    EXPECT_STREQ(host.mValue.fCStr(), "here");
    // Both files now have an entry for this name; the value comes from the player's own.
    const tDevVarStringPtr late("Options_Services_Late", tStringPtr(), cOwn);
    EXPECT_STREQ(late.mValue.fCStr(), "here");
}

// A name that no variable has, nor its reader, is named with the file and the line.
TEST(OptionFile, NamesThatNothingHasAreNamedWithTheFileAndLine)
{
    const tDevVarU32 known("Options_Names_Known", 0, 0, 100, 0);
    const std::string text = "Options_Names_Known = 1\nOptions_Names_Nobody = 2\n@Reader = \"x\"\n";
    const tOptionFilePtr file(new tOptionFile);
    EXPECT_TRUE(file->fLoadText(text.data(), static_cast<u32>(text.size()), "names.ini"));
    // The capture starts after the load, because unknown names are not looked for until the call
    // below. A name unknown at load time may belong to a variable that is built later.
    tLogCapture log;
    // The callback stands for the names a reader handles itself. "@Reader" has no variable but is
    // accepted here, which leaves only Options_Names_Nobody to report.
    file->fWarnUnknownNames([](std::string_view name) { return name == "@Reader"; });
    EXPECT_EQ(log.fText(),
              "WARNING: option file names.ini, line 2: no setting is named \"Options_Names_Nobody\"\n");
}

// gtest builds a new fixture object for each test, so each test gets its own temporary folder
// through the second base.
class OptionFileOnDisk : public ::testing::Test, public tTempFolder
{
};

TEST_F(OptionFileOnDisk, LoadsAFile)
{
    tDevVarBool flag("Options_Disk_Flag", false);
    // The name is written in one case and opened in another below. The load must find it all the
    // same, and the warning must show the spelling on disk.
    fWriteRaw("Game.INI", "Options_Disk_Flag = 1\nOptions_Disk_Flag = yes\n");
    tOptionFilePtr file(new tOptionFile);
    tLogCapture log;
    EXPECT_TRUE(file->fLoadFile(tFilePathPtr("game.ini")));
    // The second line is an unquoted word, which is refused, so the 1 from the first line stands.
    EXPECT_TRUE(flag);
    EXPECT_NE(log.fText().find("Game.INI, line 2: a value that is neither"), std::string::npos)
        << log.fText();
    EXPECT_FALSE(file->fLoadFile(tFilePathPtr("missing.ini")));
}
} // namespace Ekr
