#include "platform/user/MessageBox.hpp"

#include <gtest/gtest.h>

namespace Platform
{
namespace
{
const tMessageBoxRequest* gSeen = nullptr;

eMessageBoxAnswer fAnswerNo(const tMessageBoxRequest& request)
{
    gSeen = &request;
    return eMessageBoxAnswer::cNo;
}
} // namespace

TEST(MessageBox, WithoutAHookTheFirstButtonAnswersAtOnce)
{
    const struct
    {
        eMessageBoxButtons mButtons;
        eMessageBoxAnswer mAnswer;
    } cases[] = {{eMessageBoxButtons::cOk, eMessageBoxAnswer::cOk},
                 {eMessageBoxButtons::cYesNo, eMessageBoxAnswer::cYes},
                 {eMessageBoxButtons::cRetryCancel, eMessageBoxAnswer::cRetry}};
    for (const auto& c : cases)
    {
        testing::internal::CaptureStderr();
        EXPECT_EQ(fMessageBox({"text", "caption", c.mButtons, eMessageBoxIcon::cWarning}), c.mAnswer);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[caption]\ntext\n");
    }
}

TEST(MessageBox, AHookAnswersInstead)
{
    const tMessageBoxHook previous = fSetMessageBoxHook(&fAnswerNo);
    const tMessageBoxRequest request{"text", "caption", eMessageBoxButtons::cYesNo, eMessageBoxIcon::cNone};
    EXPECT_EQ(fMessageBox(request), eMessageBoxAnswer::cNo);
    EXPECT_EQ(gSeen, &request);
    EXPECT_EQ(fSetMessageBoxHook(previous), &fAnswerNo);
}
} // namespace Platform
