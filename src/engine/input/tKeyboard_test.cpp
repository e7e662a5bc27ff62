/*
 * Presses simulated keys through `Platform::fSetKeyDown` and follows them through the poll and the
 * update to the keyboard's queries and its log. A key change becomes visible only after both
 * steps, in that order, and tests use repeated polls to age a press or a release. The key states,
 * the shared keyboard and the focus setting belong to the whole process, so the fixture puts keys
 * and setting back after each test.
 */
#include "engine/input/tKeyboard.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "platform/window/Cursor.hpp"
#include "platform/window/Window.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr
{
namespace
{
constexpr u32 cKeyA = 65;
constexpr u32 cKeyB = 66;

// The variable sits in an unnamed namespace of the keyboard's source, so it is looked up by its
// registered name. That name must stay the same here and there, as the result is used unchecked.
tDevVarBool& fRequireFocus()
{
    return *static_cast<tDevVarBool*>(tDevMenu::fInstance().fFindVariable("Input_Keyboard_RequireFocus"));
}

class Keyboard : public ::testing::Test
{
protected:
    ~Keyboard() override
    {
        Platform::fSetKeyDown(cKeyA, false);
        Platform::fSetKeyDown(cKeyB, false);
        // Two polls are needed: the first clears the down table but copies the old one into
        // `mDownBefore`, and the second clears that as well. With one poll the next test could see
        // a release.
        fPollSharedState();
        fPollSharedState();
        fRequireFocus().mValue = 1;
    }
};

// The Input log names each key by its name; the mouse's buttons, held in the same states, are
// left to the mouse's own lines.
TEST_F(Keyboard, TheInputLogNamesKeysAndLeavesTheMouseButtonsToTheMouse)
{
    const bool wasEnabled = fLogGroupEnabled(LOG_GROUP_INPUT);
    fEnableLogGroup(LOG_GROUP_INPUT, true);
    // Only the shared keyboard writes to the log; one from `fCreateKeyboard` would leave the text
    // empty.
    tKeyboard& keyboard = tKeyboard::fInstance();
    // Brings the keyboard up to date before capturing starts, so only changes made in the loop are
    // recorded.
    keyboard.fCaptureFrame(0.016f);
    keyboard.fUpdate(0.016f, true);
    std::string text;
    {
        tLogCapture log;
        for (const bool down : {true, false})
        {
            for (const u32 key : {cKeyA, Platform::cVkLButton, Platform::cVkRButton, Platform::cVkMButton,
                                  Platform::cVkXButton1, Platform::cVkXButton2})
            {
                Platform::fSetKeyDown(key, down);
            }
            keyboard.fCaptureFrame(0.016f);
            keyboard.fUpdate(0.016f, true);
        }
        text = log.fText();
    }
    // Put back before the check, so the log group is restored whatever the outcome.
    fEnableLogGroup(LOG_GROUP_INPUT, wasEnabled);
    EXPECT_EQ(text, "Input: key 65 (A) down\nInput: key 65 (A) up\n");
}

TEST_F(Keyboard, HeldCountsSaturateAndAReleaseShowsForOneFrame)
{
    tRefCounterPtr<tKeyboard> keyboard = fCreateKeyboard();
    Platform::fSetKeyDown(cKeyA, true);
    fPollSharedState();
    keyboard->fUpdate(0.016f, true);
    EXPECT_TRUE(keyboard->fButtonDown(cKeyA));
    EXPECT_TRUE(keyboard->fButtonHeld(cKeyA));
    EXPECT_EQ(keyboard->fButtonRepeat(cKeyA), 1);
    EXPECT_TRUE(keyboard->fAnyNamedKeyHeld());
    // 299 more polls make 300 in all, well past the limit of 255. The keyboard is not updated
    // meanwhile and picks up the final count in one copy.
    for (u32 frame = 1; frame < 300; ++frame)
    {
        fPollSharedState();
    }
    keyboard->fUpdate(0.016f, true);
    EXPECT_FALSE(keyboard->fButtonDown(cKeyA));
    EXPECT_EQ(keyboard->fButtonRepeat(cKeyA), 255);

    Platform::fSetKeyDown(cKeyA, false);
    fPollSharedState();
    keyboard->fUpdate(0.016f, true);
    EXPECT_EQ(keyboard->fTables().mDown[cKeyA], 0);
    EXPECT_EQ(keyboard->fTables().mDownBefore[cKeyA], 1);
    EXPECT_EQ(keyboard->fButtonRepeat(cKeyA), 0);
    EXPECT_TRUE(keyboard->fButtonUp(cKeyA));
    // The second poll after the release moves the up state into `mDownBefore`, which ends the
    // release event.
    fPollSharedState();
    keyboard->fUpdate(0.016f, true);
    EXPECT_FALSE(keyboard->fButtonUp(cKeyA));
    EXPECT_FALSE(keyboard->fAnyNamedKeyHeld());
}

TEST_F(Keyboard, WithoutFocusNothingIsHeldUnlessFocusIsNotRequired)
{
    tKeyboard& keyboard = tKeyboard::fInstance();
    Platform::fSetKeyDown(cKeyB, true);
    fPollSharedState();
    // Makes the press one poll old: `mDownBefore` is 1 and the held count 2. After a single poll,
    // regaining focus would show a press.
    fPollSharedState();
    keyboard.fUpdate(0.016f, false);
    const tKeyStates& tables = keyboard.fTables();
    // Checks the whole block byte by byte, so leftovers in the down-before or held-count tables
    // would be noticed too.
    const u8* bytes = reinterpret_cast<const u8*>(&tables);
    EXPECT_EQ(std::count(bytes, bytes + sizeof(tKeyStates), 0), 768);

    // Focus back with the key still held: held, but no down event.
    keyboard.fUpdate(0.016f, true);
    EXPECT_TRUE(keyboard.fButtonHeld(cKeyB));
    EXPECT_FALSE(keyboard.fButtonDown(cKeyB));
    EXPECT_EQ(keyboard.fButtonRepeat(cKeyB), 2);

    fRequireFocus().mValue = 0;
    keyboard.fUpdate(0.016f, false);
    EXPECT_TRUE(keyboard.fButtonHeld(cKeyB));

    tKeyStates copy;
    fCopySharedState(copy);
    // Still 2, because updates only copy the block and no poll has run since.
    EXPECT_EQ(copy.mHeldFrames[cKeyB], 2);
    tRefCounterPtr<tKeyboard> other = fCreateKeyboard();
    other->fSetState(copy);
    EXPECT_TRUE(other->fButtonHeld(cKeyB));
}

TEST_F(Keyboard, KeyNamesAndCodes)
{
    EXPECT_EQ(fKeyFromName(tStringPtr("NUMPADSUBTRACT")), 109u);
    EXPECT_EQ(fKeyFromName(tStringPtr("F15")), 126u);
    EXPECT_EQ(fKeyFromName(tStringPtr("QUESTIONMARK")), 191u);
    EXPECT_EQ(fKeyFromName(tStringPtr("numpadsubtract")), 0u);
    EXPECT_EQ(fKeyFromName(tStringPtr("NOSUCHKEY")), 0u);
    // 109 and 189 are separate keys with separate names: the numeric pad's minus and the main one.
    EXPECT_STREQ(fNameFromKey(109).fCStr(), "NUMPADSUBTRACT");
    EXPECT_STREQ(fNameFromKey(189).fCStr(), "SUBTRACT");
    EXPECT_STREQ(fNameFromKey(48).fCStr(), "0");
    EXPECT_TRUE(fNameFromKey(0).fEmpty());
}

TEST_F(Keyboard, ACharacterListenerAttachedTwiceHearsEachCharacterOnce)
{
    std::vector<u32> heard;
    tCallbackListener<u32> listener(&heard, [](void* list, u32 c)
                                    { static_cast<std::vector<u32>*>(list)->push_back(c); });
    tKeyboard::fCharBroadcast().fConnect(&listener);
    tKeyboard::fCharBroadcast().fConnect(&listener);
    // The two values are a UTF-16 surrogate pair for one character. They are passed on as they
    // come, one call per unit, and are not joined.
    tKeyboard::fOnCharMessage(nullptr, 0xD83D, 0);
    tKeyboard::fOnCharMessage(nullptr, 0xDE00, 0);
    EXPECT_EQ(heard, (std::vector<u32>{0xD83D, 0xDE00}));
}
} // namespace
} // namespace Ekr
