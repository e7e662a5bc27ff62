#include "engine/script/MathScriptApi.hpp"
#include "engine/script/tScriptTestVm_test.hpp"
#include "engine/user/tUser.hpp"

namespace Ekr
{
namespace
{
class tUserScriptTest : public tScriptTestVm
{
protected:
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        Math::fExportScriptInterface(fVm());
        tGamepad::fExportScriptInterface(fVm());
        tMouse::fExportScriptInterface(fVm());
        tUser::fExportScriptInterface(fVm());
        fVm().fRootTable().fSetInstance("user", mUser.fGetRawPtr());
    }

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
    EXPECT_EQ(fEval<s32>("user.IncInputFilterLevel()"), 1);
    EXPECT_EQ(mUser->fInputFilterLevel(), 1);
    EXPECT_TRUE(fRun("user.DecInputFilterLevel(1);"));
    EXPECT_EQ(mUser->fInputFilterLevel(), 0);
    EXPECT_FALSE(fRun("User().SignedIn();"));
    EXPECT_NE(mLog.fText().find("'this' pointer is NULL!"), std::string::npos);
}

TEST_F(tUserScriptTest, TypedValueMethods)
{
    tDataValue value;
    fVm().fRootTable().fSetInstance("value", &value);
    EXPECT_EQ(fEval<s32>("value.IsSet()"), 0);
    EXPECT_EQ(fEval<std::string>("value.ToString()"), "{NULL}");
    value.fSetS64(5);
    EXPECT_EQ(fEval<s32>("value.ToInt()"), 5);
    value.fSetS32(12345);
    EXPECT_EQ(fEval<std::string>("value.ToString()"), "12,345");
    EXPECT_EQ(fEval<s32>("value.ToInt()"), 0);
}
} // namespace
} // namespace Ekr
