#include "engine/base/devtools/Perforce.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/devtools/ToolEnvironment.hpp"
#include "engine/base/os/tTempSettingsStore_test.hpp"
#include "platform/file/FileSystem.hpp"
#include "platform/user/MessageBox.hpp"
#include "support/FakePrograms.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace Ekr
{
namespace
{
struct tPerforceBox
{
    std::string mCaption;
    std::string mText;
    Platform::eMessageBoxButtons mButtons;
    Platform::eMessageBoxIcon mIcon;
};
std::vector<tPerforceBox> gPerforceBoxes;
Platform::eMessageBoxAnswer gPerforceAnswer = Platform::eMessageBoxAnswer::cOk;

Platform::eMessageBoxAnswer fRecordPerforceBox(const Platform::tMessageBoxRequest& request)
{
    gPerforceBoxes.push_back({request.mCaption, request.mText, request.mButtons, request.mIcon});
    return gPerforceAnswer;
}

// A stand-in client first on PATH: it logs each call's arguments (then "--"), and answers a
// command (the word after "-ztag" when that comes first) with the files "<command>.out" and
// "<command>.err" of its folder, then runs "<command>.run" when there is one. The project lies
// on the drive "x:", in the same folder.
class PerforceTest : public ::testing::Test
{
protected:
    PerforceTest()
    {
        const std::string& folder = mPrograms.mFolder;
        mPrograms.fAdd("p4", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >> '" + folder +
                                 "/p4.log'\n"
                                 "echo -- >> '" +
                                 folder +
                                 "/p4.log'\n"
                                 "cmd=$1; [ \"$cmd\" = -ztag ] && cmd=$2\n"
                                 "d='" +
                                 folder +
                                 "'\n"
                                 "[ -f \"$d/$cmd.out\" ] && cat \"$d/$cmd.out\"\n"
                                 "[ -f \"$d/$cmd.err\" ] && cat \"$d/$cmd.err\" >&2\n"
                                 "[ -f \"$d/$cmd.run\" ] && . \"$d/$cmd.run\"\n"
                                 "exit 0\n");
        Platform::fSetDriveFolder('x', folder);
        ToolEnvironment::fSetCurrentProject("Proj", tFilePathPtr("X:\\Proj"));
        std::filesystem::create_directories(folder + "/proj/res/levels");
        fWrite("proj/res/levels/a.lvl", "level");
        fSetWritable(false);
        gPerforceBoxes.clear();
        gPerforceAnswer = Platform::eMessageBoxAnswer::cOk;
        mPreviousHook = Platform::fSetMessageBoxHook(&fRecordPerforceBox);
    }
    ~PerforceTest() override
    {
        Platform::fSetMessageBoxHook(mPreviousHook);
        Platform::fSetDriveFolder('x', "");
        Perforce::fSetCheckOutWithoutAsking(false);
    }

    void fWrite(const std::string& name, const std::string& text) const
    {
        std::ofstream(mPrograms.mFolder + "/" + name, std::ios::binary) << text;
    }
    void fSetWritable(bool writable) const
    {
        std::filesystem::permissions(mLevelHost, std::filesystem::perms::owner_write,
                                     writable ? std::filesystem::perm_options::add
                                              : std::filesystem::perm_options::remove);
    }
    // The client makes the file writable when it answers this command.
    void fWritableAfter(const std::string& command) const { fWrite(command + ".run", "chmod u+w \"$2\"\n"); }
    std::string fCalls() const { return mPrograms.fLog("p4"); }

    tTempSettingsStore mStore;
    TestSupport::tFakePrograms mPrograms;
    const tFilePathPtr mLevel{"X:\\Proj\\Res\\Levels\\a.lvl"};
    const std::string mLevelHost = mPrograms.mFolder + "/proj/res/levels/a.lvl";
    Platform::tMessageBoxHook mPreviousHook = nullptr;
};

TEST_F(PerforceTest, CheckOutsSucceedOnlyWhenTheFileBecomesWritable)
{
    EXPECT_FALSE(Perforce::fCheckOut(mLevel, true, false));
    ASSERT_EQ(gPerforceBoxes.size(), 1u);
    EXPECT_EQ(gPerforceBoxes[0].mCaption, "Unknown Error");
    EXPECT_EQ(gPerforceBoxes[0].mText, "Unknown error. File is still read-only: levels\\a.lvl!");
    EXPECT_EQ(gPerforceBoxes[0].mIcon, Platform::eMessageBoxIcon::cWarning);
    EXPECT_FALSE(Perforce::fCheckOut(mLevel, false, false));
    EXPECT_EQ(gPerforceBoxes.size(), 1u) << "no box unless asked";

    fWrite("lock.err", "locked by someone\n");
    fWritableAfter("edit");
    EXPECT_FALSE(Perforce::fCheckOut(mLevel, true, true));
    ASSERT_EQ(gPerforceBoxes.size(), 2u);
    EXPECT_EQ(gPerforceBoxes[1].mCaption, "Lock Error");
    EXPECT_EQ(gPerforceBoxes[1].mText, "Couldn't lock file: levels\\a.lvl!\n\nlocked by someone\n");
    EXPECT_TRUE(Perforce::fCheckOut(mLevel, true, false));

    fWrite("edit.err", "a.lvl - file(s) not on client.\n");
    EXPECT_FALSE(Perforce::fCheckOut(mLevel, true, false));
    EXPECT_EQ(gPerforceBoxes.back().mCaption, "Edit Error");
    EXPECT_EQ(gPerforceBoxes.back().mText,
              "Couldn't check out file: levels\\a.lvl!\n\na.lvl - file(s) not on client.\n");
    EXPECT_EQ(fCalls(), "[edit]\n[" + mLevelHost + "]\n--\n[edit]\n[" + mLevelHost + "]\n--\n[edit]\n[" +
                            mLevelHost + "]\n--\n[lock]\n[" + mLevelHost + "]\n--\n[edit]\n[" + mLevelHost +
                            "]\n--\n[edit]\n[" + mLevelHost + "]\n--\n");
}

TEST_F(PerforceTest, AddingChecksOutWhatTheDepotHasAndAddsTheRest)
{
    fWritableAfter("edit");
    EXPECT_TRUE(Perforce::fAdd(mLevel, true));
    EXPECT_EQ(fCalls().find("[add]"), std::string::npos) << "a depot file is checked out, not added";

    fSetWritable(false);
    std::filesystem::remove(mPrograms.mFolder + "/edit.run");
    fWrite("edit.err", "file(s) not on client.\n");
    fWrite("add.err", "can't add\n");
    EXPECT_FALSE(Perforce::fAdd(mLevel, true));
    ASSERT_EQ(gPerforceBoxes.size(), 1u) << "the check-out before the add is silent";
    EXPECT_EQ(gPerforceBoxes[0].mCaption, "Add Error");
    EXPECT_EQ(gPerforceBoxes[0].mText, "Couldn't add file: levels\\a.lvl!\n\ncan't add\n");

    std::filesystem::remove(mPrograms.mFolder + "/add.err");
    EXPECT_FALSE(Perforce::fAdd(mLevel, false)) << "added but still read-only";
    fWritableAfter("add");
    EXPECT_TRUE(Perforce::fAdd(mLevel, true));
    EXPECT_EQ(gPerforceBoxes.size(), 1u);
}

TEST_F(PerforceTest, AskingFirstUnlessToldNotTo)
{
    gPerforceAnswer = Platform::eMessageBoxAnswer::cCancel;
    EXPECT_FALSE(Perforce::fAskCheckOut(mLevel));
    ASSERT_EQ(gPerforceBoxes.size(), 1u);
    EXPECT_EQ(gPerforceBoxes[0].mCaption, "Open for edit?");
    EXPECT_EQ(gPerforceBoxes[0].mText, "The file [x:\\proj\\res\\levels\\a.lvl] is read-only and cannot be "
                                       "saved.\nOpen the file for edits?");
    EXPECT_EQ(gPerforceBoxes[0].mButtons, Platform::eMessageBoxButtons::cOkCancel);
    EXPECT_EQ(gPerforceBoxes[0].mIcon, Platform::eMessageBoxIcon::cQuestion);
    EXPECT_EQ(fCalls(), "");

    gPerforceAnswer = Platform::eMessageBoxAnswer::cOk;
    EXPECT_TRUE(Perforce::fAskCheckOut(mLevel)) << "tried, though the file stays read-only";
    EXPECT_EQ(gPerforceBoxes.back().mCaption, "Unknown Error");

    gPerforceBoxes.clear();
    Perforce::fSetCheckOutWithoutAsking(true);
    fWrite("edit.err", "no such file\n");
    EXPECT_TRUE(Perforce::fAskCheckOut(mLevel));
    ASSERT_EQ(gPerforceBoxes.size(), 1u);
    EXPECT_EQ(gPerforceBoxes[0].mCaption, "Edit Error");
}

TEST_F(PerforceTest, TaggedAnswersAndTheTextBetweenMarkers)
{
    tStringArray values;
    Perforce::fTaggedValues(
        values, "user",
        "... user alice\r\n... client ws\n\nuser mallory\n... user bob smith\n... userx c\n"
        "...\n... user");
    ASSERT_EQ(values.fCount(), 3u);
    EXPECT_EQ(values[0], "alice");
    EXPECT_EQ(values[1], "bob smith");
    EXPECT_EQ(values[2], "");

    std::string between = "old";
    EXPECT_TRUE(Perforce::fTextBetween(between, "Change 12 on 2024", "Change ", " on "));
    EXPECT_EQ(between, "12");
    EXPECT_TRUE(Perforce::fTextBetween(between, "Change 12", "Change ", " on "));
    EXPECT_EQ(between, "12");
    EXPECT_FALSE(Perforce::fTextBetween(between, "nothing", "Change ", " on "));
    EXPECT_EQ(between, "12");

    // Random answers: the parsers read them without a fault.
    const char pieces[] = {'.', '.', '.', ' ', '\n', '\r', 'u', 's', 'e', 'r', '@', 'C', 'x', '\0'};
    for (u32 seed = 1; seed <= 300; ++seed)
    {
        std::mt19937 random(seed);
        std::string text(random() % 200, ' ');
        for (char& c : text)
        {
            c = random() % 4 == 0 ? static_cast<char>(random()) : pieces[random() % sizeof pieces];
        }
        tStringArray found;
        Perforce::fTaggedValues(found, "user", text);
        for (const std::string& value : found)
        {
            EXPECT_EQ(value.find_first_of("\r\n"), std::string::npos);
        }
        Perforce::fTextBetween(between, text, " by ", "@");
    }
}

TEST_F(PerforceTest, OthersWithTheFileOpen)
{
    fWrite("user.out", "... User jdoe\n... Email jdoe@example.org\n");
    fWrite("opened.out", "... depotFile //depot/a.lvl\n... user jdoe\n");
    std::string users = "unchanged";
    EXPECT_FALSE(Perforce::fOpenedByOthers(mLevel, users));
    EXPECT_EQ(users, "unchanged");
    fWrite("opened.out", "... user alice\n... user jdoe\n... user Bob\n");
    EXPECT_TRUE(Perforce::fOpenedByOthers(mLevel, users));
    EXPECT_EQ(users, "\nalice\nBob");
    EXPECT_NE(fCalls().find("[-ztag]\n[opened]\n[-a]\n[" + mLevelHost + "]\n"), std::string::npos);

    tLogCapture log;
    fWrite("user.err", "Perforce client error: connect failed\n");
    EXPECT_FALSE(Perforce::fOpenedByOthers(mLevel, users));
    EXPECT_EQ(log.fText(),
              "Couldn't get your Perforce user name!\n\nPerforce client error: connect failed\n\n");
}

TEST_F(PerforceTest, NewerRevisionsFollowMovesButNotForever)
{
    struct tCase
    {
        const char* mAnswer;
        bool mNewer;
    };
    const tCase cases[] = {
        {"... headRev 5\n... haveRev 5\n", false},
        {"... headRev 5\n... haveRev 4\n", true},
        {"... headRev 5\n", true},
        {"... depotFile //depot/a.lvl\n", false},
    };
    for (const tCase& c : cases)
    {
        fWrite("fstat.out", c.mAnswer);
        EXPECT_EQ(Perforce::fHasNewerRevision(mLevel), c.mNewer) << c.mAnswer;
    }

    std::filesystem::remove(mPrograms.mFolder + "/fstat.out");
    fWrite("fstat.run", "case \"$3\" in\n"
                        "  //depot/new.lvl) printf '... headRev 3\\n... haveRev 2\\n' ;;\n"
                        "  *) printf '... movedFile //depot/new.lvl\\n' ;;\n"
                        "esac\n");
    EXPECT_TRUE(Perforce::fHasNewerRevision(mLevel));

    // A file moved onto itself: the answer never ends in a revision.
    fWrite("fstat.run", "printf '... movedFile //depot/a.lvl\\n'\n");
    std::filesystem::remove(mPrograms.mFolder + "/p4.log");
    tLogCapture log;
    EXPECT_FALSE(Perforce::fHasNewerRevision(mLevel));
    const std::string calls = fCalls();
    std::size_t fstats = 0;
    for (std::size_t at = calls.find("[fstat]"); at != std::string::npos; at = calls.find("[fstat]", at + 1))
    {
        ++fstats;
    }
    EXPECT_EQ(fstats, 1 + Perforce::cMaxMovedFileHops);
    EXPECT_NE(log.fText().find("Couldn't check for newer revisions: levels\\a.lvl!"), std::string::npos);
}

TEST_F(PerforceTest, LatestChangeOfAPathWithBlanks)
{
    std::filesystem::create_directories(mPrograms.mFolder + "/proj/res/my levels");
    const tFilePathPtr spaced("X:\\Proj\\Res\\My Levels\\b c.lvl");
    fWrite("changes.out", "Change 1234 on 2024/05/06 by jdoe@ws_main 'Fix on the bridge by night'\n");
    fWrite("changes.err", "warnings are dropped\n");
    Perforce::tChangeInfo change;
    ASSERT_TRUE(Perforce::fLatestChange(spaced, change));
    EXPECT_EQ(change.mChange, "1234");
    EXPECT_EQ(change.mDate, "2024/05/06");
    EXPECT_EQ(change.mUser, "jdoe");
    EXPECT_EQ(fCalls(), "[changes]\n[-m1]\n[" + mPrograms.mFolder + "/proj/res/my levels/b c.lvl]\n--\n");

    fWrite("changes.out", "");
    EXPECT_FALSE(Perforce::fLatestChange(spaced, change));
    EXPECT_EQ(change.mChange, "");
    EXPECT_EQ(change.mDate, "");
    EXPECT_EQ(change.mUser, "");
}

TEST_F(PerforceTest, RandomAnswersOfTheClientAreReadSafely)
{
    const char pieces[] = {'.', '.', '.', ' ', '\n', 'h', 'e', 'a', 'd',
                           'R', 'v', 'u', 's', 'r',  'U', 'C', 'o', '@'};
    for (u32 seed = 1; seed <= 25; ++seed)
    {
        std::mt19937 random(seed);
        for (const char* command : {"fstat", "user", "opened", "changes"})
        {
            std::string text(random() % 300, ' ');
            for (char& c : text)
            {
                c = random() % 8 == 0 ? static_cast<char>(random()) : pieces[random() % sizeof pieces];
            }
            fWrite(std::string(command) + ".out", text);
        }
        std::string users;
        Perforce::tChangeInfo change;
        Perforce::fHasNewerRevision(mLevel);
        Perforce::fOpenedByOthers(mLevel, users);
        Perforce::fLatestChange(mLevel, change);
        EXPECT_LE(users.size(), 300u);
    }
}
} // namespace
} // namespace Ekr
