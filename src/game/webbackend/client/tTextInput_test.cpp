/*
 * Plays the player's side of a text input against the test backend and checks the completion
 * status, the results and the exact request line. Most tests go through tDialogHost, which
 * remembers the input it was opened for, so that a test can feed it characters and close it; the
 * last one uses Steam's input in Big Picture mode instead. A job opens its input only when a frame
 * sends it, so the tests run frames before typing and again after closing.
 */
#include "game/webbackend/client/tTextInput.hpp"

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVarBase.hpp"
#include "game/webbackend/client/tWebBackendFixture_test.hpp"
#include "platform/steam/SteamUtils.hpp"

namespace Gav::Client
{
namespace
{
// The game's dialog as a test plays it.
class tDialogHost final : public tTextInputHost
{
public:
    bool fOpenTextDialog(Ekr::tUser* user, const std::u16string& prompt, tTextInput& input) override
    {
        mUser = user;
        mPrompt = prompt;
        // Kept as a bare pointer, so it is usable just as long as the job lives; fForgetInput
        // clears it if the job goes while the dialog is open.
        mInput = &input;
        return true;
    }
    void fSetDialogText(tTextInput&, const std::u16string& text) override { mTexts.push_back(text); }
    void fForgetInput(tTextInput& input) override
    {
        // The comparison keeps a notice about an older input from clearing a newer one.
        if (mInput == &input)
        {
            mInput = nullptr;
        }
    }

    Ekr::tUser* mUser = nullptr;
    std::u16string mPrompt;
    tTextInput* mInput = nullptr;
    std::vector<std::u16string> mTexts;
};
} // namespace

class tTextInputTest : public tWebBackendTest
{
protected:
    void SetUp() override
    {
        tWebBackendTest::SetUp();
        // Without a required session no sign-in requests are recorded, so the tests can compare
        // the complete list of request lines.
        ASSERT_TRUE(sServer->fRequireSession(false));
        Platform::Steam::Test::fResetUtils();
        fSetTextInputHost(&mHost);
    }
    void TearDown() override
    {
        // The base goes first: its last frames and the client's release can destroy inputs, and
        // those may still call the host, which must be set and alive until then.
        tWebBackendTest::TearDown();
        fSetTextInputHost(nullptr);
        Platform::Steam::Test::fResetUtils();
    }

    // An input opened in the game's dialog, with the completion log listening.
    tTextInputPtr fOpenDialog(Ekr::u32 maxLength)
    {
        tTextInputPtr input = fRequestTextInput(mClient.fGetRawPtr(), maxLength, u"Clan?");
        EXPECT_TRUE(input);
        if (input)
        {
            mCompletions.fListen(*input);
            // Waits for this very input, as queueing alone opens nothing.
            EXPECT_TRUE(fFramesUntil([&] { return mHost.mInput == input.fGetRawPtr(); }));
        }
        return input;
    }
    void fType(tTextInput& input, std::u16string_view text)
    {
        for (const char16_t c : text)
        {
            input.fOnCharacter(c);
        }
    }

    tDialogHost mHost;
    tCompletionLog mCompletions;
};

TEST_F(tTextInputTest, DialogKeepsAcceptedCharactersUpToTheMaximum)
{
    ASSERT_TRUE(sServer->fScript("GET", "/v1/game/verifystrings", R"([{"status": 200, "body": "[{\"isValid\": true}]"}])"));
    const tTextInputPtr input = fOpenDialog(4);
    ASSERT_TRUE(input);
    EXPECT_EQ(mHost.mPrompt, u"Clan?");
    EXPECT_EQ(mHost.mUser, mUser.fGetRawPtr());
    EXPECT_TRUE(input->fInputActive());
    fType(*input, u"\b");
    EXPECT_EQ(input->fText(), u"") << "backspace on an empty text";
    EXPECT_TRUE(mHost.mTexts.empty()) << "nothing changed";
    // With a maximum of 4, "!", "." and U+00E9 are refused, while "a", "B", "(" and the space fill
    // the text; the final "x" no longer fits. The backspace below then frees one place for "]".
    fType(*input, u"a!B.\u00e9( x");
    EXPECT_EQ(input->fText(), u"aB( ");
    fType(*input, u"\b]");
    EXPECT_EQ(input->fText(), u"aB(]");
    ASSERT_FALSE(mHost.mTexts.empty());
    EXPECT_EQ(mHost.mTexts.back(), u"aB(]");
    input->fOnDialogClosed(true);
    ASSERT_TRUE(fFramesUntilIdle());
    EXPECT_EQ(mCompletions.mStatuses, (std::vector<Ekr::s32>{200}));
    // "(" and "]" are outside the plain set of fVerifyStringsQuery and arrive as %28 and %5D.
    EXPECT_EQ(fRequestLines(), (std::vector<std::string>{"GET /v1/game/verifystrings?strings=aB%28%5D"}));
    EXPECT_TRUE(fFlag(fRecord(fRecords(), 0), "checksumOk"));
    EXPECT_EQ(input->fResults(), (std::vector<Ekr::u32>{1}));
}

TEST_F(tTextInputTest, EveryStringMustBeDeclaredValid)
{
    struct tCase
    {
        const char* mReply;
        std::vector<Ekr::u32> mResults;
    };
    // Each reply must end in 500, but the results differ: an object without "isValid" still gives
    // an entry of 0, whereas an empty array, a bare object or an array with a non-object element
    // gives none at all.
    const tCase cases[] = {
        {R"([{"status": 200, "body": "[{\"isValid\": true}, {\"isValid\": false}]"}])", {1, 0}},
        {R"([{"status": 200, "body": "[]"}])", {}},
        {R"([{"status": 200, "body": "{\"isValid\": true}"}])", {}},
        {R"([{"status": 200, "body": "[{\"valid\": true}]"}])", {0}},
        {R"([{"status": 200, "body": "[{\"isValid\": true}, 1]"}])", {}},
        {R"([{"status": 404, "body": "{}"}])", {}},
    };
    for (const tCase& test : cases)
    {
        ASSERT_TRUE(sServer->fScript("GET", "/v1/game/verifystrings", test.mReply));
        // The log is shared by the loop's inputs, so the previous case's status has to go first.
        mCompletions.mStatuses.clear();
        const tTextInputPtr input = fOpenDialog(8);
        ASSERT_TRUE(input);
        fType(*input, u"x");
        input->fOnDialogClosed(true);
        ASSERT_TRUE(fFramesUntilIdle()) << test.mReply;
        EXPECT_EQ(mCompletions.mStatuses, (std::vector<Ekr::s32>{500})) << test.mReply;
        EXPECT_EQ(input->fResults(), test.mResults) << test.mReply;
    }
}

TEST_F(tTextInputTest, CancelledInputSendsNothing)
{
    const tTextInputPtr input = fOpenDialog(4);
    ASSERT_TRUE(input);
    fType(*input, u"ab");
    // Closing without accepting discards "ab": the job ends with 204 at the next poll and no
    // request is recorded.
    input->fOnDialogClosed(false);
    ASSERT_TRUE(fFramesUntilIdle());
    EXPECT_EQ(mCompletions.mStatuses, (std::vector<Ekr::s32>{204}));
    EXPECT_TRUE(fRequestLines().empty());
    EXPECT_FALSE(fRequestTextInput(mClient.fGetRawPtr(), 0, u"x")) << "maximum length 0 makes no job";
}

TEST_F(tTextInputTest, DevMenuCommandAsksTheNewestClient)
{
    Ekr::tDevVarBase* const command = Ekr::tDevMenu::fInstance().fFindVariable("Input_Text_Request");
    ASSERT_NE(command, nullptr);
    // Setting item 0 runs the command's callback, which queues the job right away; the dialog
    // follows with the frames below.
    command->fSetItemFromText(0, "");
    EXPECT_EQ(mClient->fQueue(0).fCount(), 1u);
    ASSERT_TRUE(fFramesUntil([&] { return mHost.mInput != nullptr; }));
    EXPECT_EQ(mHost.mPrompt, u"InputText!!");
    // Two characters more than the command's maximum of 128, so the last two are dropped.
    fType(*mHost.mInput, std::u16string(130, u'a'));
    EXPECT_EQ(mHost.mInput->fText().size(), 128u);
    // Cancelling ends the job without a request, so this test needs no scripted reply.
    mHost.mInput->fOnDialogClosed(false);
    EXPECT_TRUE(fFramesUntilIdle());
}

TEST_F(tTextInputTest, SteamInputKeepsHighBytesThroughTheQuery)
{
    ASSERT_TRUE(sServer->fScript("GET", "/v1/game/verifystrings", R"([{"status": 200, "body": "[{\"isValid\": true}]"}])"));
    Platform::Steam::Test::fSetBigPicture(true);
    const tTextInputPtr input = fRequestTextInput(mClient.fGetRawPtr(), 4, u"Clan?");
    ASSERT_TRUE(input);
    mCompletions.fListen(*input);
    ASSERT_TRUE(fFramesUntil([&] { return input->fSteamInputShown(); }));
    EXPECT_EQ(mHost.mInput, nullptr) << "the game's dialog stays shut";
    EXPECT_EQ(Platform::Steam::Test::fGamepadTextDescription(), "Clan?");
    EXPECT_EQ(Platform::Steam::Test::fGamepadTextMaxCharacters(), 4u);
    // Four bytes, exactly the maximum. Steam's text does not pass through fOnCharacter, so "&" and
    // byte E9 are kept although the game's dialog would refuse them; the query carries them as %26
    // and %E9.
    ASSERT_TRUE(Platform::Steam::Test::fDismissGamepadTextInput(true, "a\xE9 &"));
    ASSERT_TRUE(fFramesUntilIdle());
    EXPECT_EQ(input->fText(), u"a\u00e9 &");
    EXPECT_EQ(mCompletions.mStatuses, (std::vector<Ekr::s32>{200}));
    EXPECT_EQ(fRequestLines(), (std::vector<std::string>{"GET /v1/game/verifystrings?strings=a%E9%20%26"}));

    mCompletions.mStatuses.clear();
    const tTextInputPtr cancelled = fRequestTextInput(mClient.fGetRawPtr(), 4, u"Clan?");
    ASSERT_TRUE(cancelled);
    mCompletions.fListen(*cancelled);
    ASSERT_TRUE(fFramesUntil([&] { return cancelled->fSteamInputShown(); }));
    ASSERT_TRUE(Platform::Steam::Test::fDismissGamepadTextInput(false, "zz"));
    ASSERT_TRUE(fFramesUntilIdle());
    EXPECT_EQ(mCompletions.mStatuses, (std::vector<Ekr::s32>{204}));
    // Still the one line from the first input: the dismissed "zz" was not sent.
    EXPECT_EQ(fRequestLines().size(), 1u);
}
} // namespace Gav::Client
