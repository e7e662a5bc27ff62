/*
 * Script expressions are run in a test VM against real tUser and tDataValue objects, and their
 * results compared with the expected numbers and texts. The fixture exports the classes the
 * expressions touch and publishes one user as "user"; the tests add further objects under names of
 * their own.
 */
#include "engine/script/MathScriptApi.hpp"
#include "engine/script/tScriptTestVm_test.hpp"
#include "engine/user/tUser.hpp"

#include <vector>

namespace Ekr
{
namespace
{
class tUserScriptTest : public tScriptTestVm
{
protected:
    // The classes are exported before the instance is set, so "user" has its script class when it
    // is bound. Math and the devices are needed because user methods return rectangles, gamepads
    // and mice.
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        Math::fExportScriptInterface(fVm());
        tGamepad::fExportScriptInterface(fVm());
        tMouse::fExportScriptInterface(fVm());
        tUser::fExportScriptInterface(fVm());
        fVm().fRootTable().fSetInstance("user", mUser.fGetRawPtr());
    }

    // Holds a reference for the whole test, as the script is given only the raw pointer.
    tRefCounterPtr<tUser> mUser{new tUser(false)};
};

TEST_F(tUserScriptTest, UserMethods)
{
    const struct
    {
        const char* mExpression;
        s32 mValue;
    } cases[] = {
        {"user.SignedIn()", 0},
        {"user.IsGuest()", 0},
        {"user.IsLocal() ? 1 : 0", 1},
        {"user.HasPrivilege(PRIVILEGE_MULTIPLAYER) ? 1 : 0", 1},
        {"user.IsInActiveParty() ? 1 : 0", 0},
        {"user.InputFilterLevel()", 0},
        {"user.RawGamepad().ButtonHeld(0xFFFF)", 0},
        {"user.RawGamepad(3).Direction()", 0},
        {"user.RawKeyboard() == null ? 1 : 0", 1},
        {"user.FilteredKeyboard(0) == null ? 1 : 0", 1},
        {"user.RawMouse(USER_INPUTFILTERLEVEL_RAW) != null ? 1 : 0", 1},
        {"user.ComputeScreenSafeRect().Left.tointeger()", 64},
        {"user.ComputeScreenSafeRect().Bottom.tointeger()", 684},
        {"user.SouthpawDefault()", 0},
        {"USER_INPUTFILTERLEVEL_RAW", -2},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(fEval<s32>(c.mExpression), c.mValue) << c.mExpression;
    }
    // The increment returns the new level, and the engine object is checked too, to show that the
    // script changed the user itself.
    EXPECT_EQ(fEval<s32>("user.IncInputFilterLevel()"), 1);
    EXPECT_EQ(mUser->fInputFilterLevel(), 1);
    EXPECT_TRUE(fRun("user.DecInputFilterLevel(1);"));
    EXPECT_EQ(mUser->fInputFilterLevel(), 0);
    // "User" here is the users' class, bound last, so the new instance has no tUser behind it and
    // the call must fail with the logged message.
    EXPECT_FALSE(fRun("User().SignedIn();"));
    EXPECT_NE(mLog.fText().find("'this' pointer is NULL!"), std::string::npos);
}

// "SignedIn" holds for every sign-in state but 0, "IsGuest" for the guest states 1 and 2.
TEST_F(tUserScriptTest, SignInStatesAsScriptsReadThem)
{
    const struct
    {
        s32 mState;
        s32 mSignedIn;
        s32 mGuest;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 1}, {3, 1, 0}, {4, 1, 0}};
    // Kept while the script may still refer to them.
    std::vector<tRefCounterPtr<tUser>> users;
    for (const auto& c : cases)
    {
        tUserInfo info;
        info.mSignInState = c.mState;
        info.mName = tLocalizedString::fFromCString("Bea");
        const tRefCounterPtr<tUser> user(new tUser(info));
        users.push_back(user);
        // Each round points the same script name at the next user.
        fVm().fRootTable().fSetInstance("other", user.fGetRawPtr());
        EXPECT_EQ(fEval<s32>("other.SignedIn()"), c.mSignedIn) << c.mState;
        EXPECT_EQ(fEval<s32>("other.IsGuest()"), c.mGuest) << c.mState;
        // Compares addresses, so an equal copy would not pass.
        EXPECT_EQ(&user->fGamerTag(), &user->fInfo().mName) << "the stored name itself";
    }
}

TEST_F(tUserScriptTest, TypedValueMethods)
{
    tDataValue value;
    fVm().fRootTable().fSetInstance("value", &value);
    EXPECT_EQ(fEval<s32>("value.IsSet()"), 0);
    EXPECT_EQ(fEval<std::string>("value.ToString()"), "{NULL}");
    value.fSetS64(5);
    EXPECT_EQ(fEval<s32>("value.ToInt()"), 5);
    // ToInt gives back the 64-bit 5 above but 0 for this 32-bit value, though ToString prints it
    // with grouped digits.
    value.fSetS32(12345);
    EXPECT_EQ(fEval<std::string>("value.ToString()"), "12,345");
    EXPECT_EQ(fEval<s32>("value.ToInt()"), 0);
}
} // namespace
} // namespace Ekr
