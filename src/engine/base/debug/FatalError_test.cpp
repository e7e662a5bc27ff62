/*
 * Drives the fatal-error handler without a real box or debugger stop: hooks record each box and
 * count the breakpoints, while gAnswer scripts the reply. The fixture clears the records and
 * installs the hooks before a test, then restores settings and hooks and checks that the handler
 * depth is back at 0. Cases that end the process run as death tests in a child process. The call
 * stack tests use no fixture and check capture, copying and the display of symbol texts.
 */
#include "engine/base/debug/FatalError.hpp"

#include "engine/base/debug/tCallStack.hpp"
#include "engine/base/debug/tLogCapture.hpp"
#include "platform/debug/Debugger.hpp"
#include "platform/user/MessageBox.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace Ekr
{
namespace
{
using Platform::eMessageBoxAnswer;

// Every box shown, the scripted answer, and the breakpoint traps taken.
std::vector<Platform::tMessageBoxRequest> gBoxes;
std::vector<std::string> gBoxTexts;
eMessageBoxAnswer gAnswer = eMessageBoxAnswer::cNo;
int gBreaks = 0;

eMessageBoxAnswer fRecordBox(const Platform::tMessageBoxRequest& request)
{
    gBoxes.push_back(request);
    // The request refers to text in the handler's frame, which is gone once fFatalError returns.
    // The text is therefore copied while the box is up, and tests read gBoxTexts rather than the
    // recorded request's text.
    gBoxTexts.emplace_back(request.mText);
    return gAnswer;
}

// A handler that answers each box with another fatal error, going ever deeper.
eMessageBoxAnswer fNestDeeper(const Platform::tMessageBoxRequest&)
{
    // Written to stderr because that is the stream a death test matches against.
    std::fprintf(stderr, "box at depth %u\n", gFatalErrorDepth.load());
    fFatalError("deeper");
    return eMessageBoxAnswer::cNo;
}

class FatalError : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gBoxes.clear();
        gBoxTexts.clear();
        gAnswer = eMessageBoxAnswer::cNo;
        gBreaks = 0;
        mPreviousBox = Platform::fSetMessageBoxHook(&fRecordBox);
        mPreviousBreak = Platform::fSetDebugBreakHook([] { ++gBreaks; });
    }

    void TearDown() override
    {
        fAssertSettings() = mSettings;
        fSetAssertShowCppCallStack(mShowCppCallStack);
        Platform::fSetMessageBoxHook(mPreviousBox);
        Platform::fSetDebugBreakHook(mPreviousBreak);
        // A handler that returned without taking its count back would show here, and would bring
        // later tests closer to the nesting limit.
        EXPECT_EQ(gFatalErrorDepth.load(), 0u);
    }

    // Read while the fixture is constructed, before the test body changes a setting.
    const tAssertSettings mSettings = fAssertSettings();
    const bool mShowCppCallStack = fAssertShowCppCallStack();
    Platform::tMessageBoxHook mPreviousBox = nullptr;
    Platform::tDebugBreakHook mPreviousBreak = nullptr;
    tLogCapture mLog;
};
} // namespace

TEST_F(FatalError, BoxShowsTheMessageAndTheCallStack)
{
    fFatalError("broken invariant");
    EXPECT_EQ(mLog.fText(), "@ERROR@ broken invariant@END@\n");
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_STREQ(gBoxes[0].mCaption, "Fatalish Error");
    EXPECT_EQ(gBoxes[0].mButtons, Platform::eMessageBoxButtons::cYesNo);
    EXPECT_EQ(gBoxes[0].mIcon, Platform::eMessageBoxIcon::cWarning);
    const std::string& text = gBoxTexts[0];
    // rfind from position 0 can only match at the very start, so a result of 0 means that the text
    // begins with this. The first frame has no known file name and shows as "unknown", without a
    // line number.
    EXPECT_EQ(text.rfind("broken invariant\nCrash?\n\nC++ Callstack:\n    unknown:\t", 0), 0u) << text;
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(gBreaks, 0) << "No returns at once";
}

TEST_F(FatalError, BoxTextWithoutCallStackIsCutToItsCapacity)
{
    fSetAssertShowCppCallStack(false);
    fFatalError("short");
    const std::string longMessage(10000, 'm');
    fFatalError(longMessage.c_str());
    ASSERT_EQ(gBoxTexts.size(), 2u);
    EXPECT_EQ(gBoxTexts[0], "short\nCrash?");
    // The message alone overfills the box: 10,000 characters are cut to 9,000, which leaves no
    // room for the question.
    EXPECT_EQ(gBoxTexts[1], longMessage.substr(0, 9000));
}

TEST_F(FatalError, YesBreaksIntoTheDebuggerAndContinues)
{
    gAnswer = eMessageBoxAnswer::cYes;
    fFatalError("continue");
    EXPECT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBreaks, 1);
}

TEST_F(FatalError, WithoutABoxTheSettingsDecide)
{
    // A null message is logged as empty text and shows no box, so the default settings decide:
    // break once, then return.
    fFatalError(nullptr);
    EXPECT_EQ(mLog.fText(), "@ERROR@ @END@\n");
    EXPECT_TRUE(gBoxes.empty());
    EXPECT_EQ(gBreaks, 1);

    fAssertSettings().mShowDialog = 0;
    fAssertSettings().mSetBreakpoint = 0;
    fFatalError("quiet");
    EXPECT_TRUE(gBoxes.empty());
    // Still 1 from the first call, since the second ran with the breakpoint off.
    EXPECT_EQ(gBreaks, 1);
}

TEST_F(FatalError, AbortsWhenContinuingIsNotAllowed)
{
    gAnswer = eMessageBoxAnswer::cYes;
    fAssertSettings().mAllowContinue = 0;
    // The handler runs in a child process, so the breakpoint taken there does not show in this
    // process's gBreaks, which is still 0 at the end.
    EXPECT_EXIT(fFatalError("stop here"), testing::KilledBySignal(SIGABRT), "");
    gAnswer = eMessageBoxAnswer::cNo;
    fFatalError("but No still returns");
    EXPECT_EQ(gBreaks, 0);
}

TEST_F(FatalError, RaisesAnAccessFaultWhenAskedToCrashHard)
{
    gAnswer = eMessageBoxAnswer::cYes;
    fAssertSettings().mCrashHard = 1;
    EXPECT_DEATH(fFatalError("crash"), "");
}

TEST_F(FatalError, TheSixthNestedHandlerAbortsWithoutABox)
{
    Platform::fSetMessageBoxHook(&fNestDeeper);
    fSetAssertShowCppCallStack(false);
    // The hook raises another error from inside each box, so handlers 1 to 5 each print their
    // depth and the sixth aborts before showing one. The `$` ties the match to the end of the
    // output, so a line for depth 6 would fail the test.
    EXPECT_EXIT(fFatalError("first"), testing::KilledBySignal(SIGABRT), "box at depth 4\nbox at depth 5\n$");
}

TEST_F(FatalError, WarningBoxAnswers)
{
    // On a build machine no box appears, so only the refusal can be checked there.
    if (fIsBuildMachine())
    {
        EXPECT_FALSE(fWarningBox("caption", "text", true));
        EXPECT_TRUE(gBoxes.empty());
        return;
    }
    gAnswer = eMessageBoxAnswer::cCancel;
    EXPECT_FALSE(fWarningBox("caption", "text", true));
    gAnswer = eMessageBoxAnswer::cOk;
    EXPECT_TRUE(fWarningBox("caption", "text", false));
    ASSERT_EQ(gBoxes.size(), 2u);
    EXPECT_EQ(gBoxes[0].mButtons, Platform::eMessageBoxButtons::cRetryCancel);
    EXPECT_EQ(gBoxes[1].mButtons, Platform::eMessageBoxButtons::cOk);
}

TEST(CallStack, CaptureCopyAndRange)
{
    tCallStack stack;
    stack.fCapture(0);
    EXPECT_EQ(stack.mCount, 0u);
    EXPECT_EQ(stack.fRange(5).data(), nullptr);
    EXPECT_TRUE(stack.fRange(5).empty());

    stack.fCapture(100);
    ASSERT_GT(stack.mCount, 3u);
    EXPECT_LE(stack.mCount, tCallStack::cMaxFrames);
    EXPECT_EQ(stack.fRange(2).size(), 2u);
    EXPECT_EQ(stack.fRange(100).size(), stack.mCount);

    tCallStack first;
    stack.fCopyFirst(first, 2);
    EXPECT_EQ(first.mCount, 2u);
    EXPECT_EQ(first.mFrames[1], stack.mFrames[1]);
    tCallStack last;
    stack.fCopyLast(last, 2);
    EXPECT_EQ(last.mCount, 2u);
    // The copy keeps the frames in order: of ten frames, the last two are 8 and 9, and frame 8
    // comes first.
    EXPECT_EQ(last.mFrames[0], stack.mFrames[stack.mCount - 2]);
    // Asking for more frames than are held copies them all.
    stack.fCopyLast(last, 100);
    EXPECT_EQ(last.mCount, stack.mCount);
}

TEST(CallStack, SymbolTexts)
{
    // Only an exact "Ekr::" at the very start is dropped; a single colon, another case or a later
    // position leaves the name whole.
    const struct
    {
        const char* mSymbol;
        const char* mDisplay;
    } names[] = {{"", "<unknown>"},
                 {"Ekr::tHeap::fInstance", "tHeap::fInstance"},
                 {"Ekr:tHeap", "Ekr:tHeap"},
                 {"ekr::tHeap", "ekr::tHeap"},
                 {"Game::Ekr::tHeap", "Game::Ekr::tHeap"}};
    for (const auto& n : names)
    {
        tCallStackSymbol symbol;
        symbol.mSymbol = n.mSymbol;
        EXPECT_EQ(symbol.fDisplayName(), n.mDisplay);
    }
    // Both kinds of slash separate, and the last of either kind decides.
    const struct
    {
        const char* mFile;
        const char* mLeaf;
    } files[] = {{"", "unknown"},
                 {"tHeap.cpp", "tHeap.cpp"},
                 {"src/engine\\base/tHeap.cpp", "tHeap.cpp"},
                 {"a/b\\c", "c"}};
    for (const auto& f : files)
    {
        tCallStackSymbol symbol;
        symbol.mFileName = f.mFile;
        EXPECT_EQ(symbol.fFileLeaf(), f.mLeaf);
    }
}
} // namespace Ekr
