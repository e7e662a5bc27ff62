/*
 * Checks how two native types behave in script: achievement records are handed over by value,
 * while a connection is shared with native code. Both tests run small scripts in the fixture's VM
 * and compare what script and native code see afterwards.
 */
#include "engine/app/steam/tAchievementData.hpp"

#include "engine/app/tRemoteConnection.hpp"
#include "engine/script/BaseScriptExports.hpp"
#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptTestVm_test.hpp"

namespace Ekr
{
namespace
{
class tScriptRecordsTest : public tScriptTestVm
{
protected:
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        // Label and Description are of this script type, so the scripts below need it beside the
        // record.
        fExportLocString(fVm());
        tAchievementData::fExportScriptInterface(fVm());
        tRemoteConnection::fExportScriptInterface(fVm());
    }
};

TEST_F(tScriptRecordsTest, AnAchievementRecordKeepsWhatScriptWrites)
{
    EXPECT_EQ(fEval<s32>("AchievementData().ImageId"), -1);
    EXPECT_EQ(fEval<s32>("AchievementData().Label.Length() + AchievementData().Description.Length()"), 0);
    ASSERT_TRUE(fRun("a <- AchievementData(); a.Label = LocString.FromCString(\"Sharpshooter\");"
                     "a.Description = LocString.FromCString(\"Hit 10\"); a.ImageId = 42;"));
    EXPECT_EQ(fEval<std::string>("a.Label.ToCString()"), "Sharpshooter");
    EXPECT_EQ(fEval<std::string>("a.Description.ToCString()"), "Hit 10");
    EXPECT_EQ(fEval<s32>("a.ImageId"), 42);

    // A record handed over by native code is script's own copy.
    tAchievementData native;
    native.mLabel = tLocalizedString::fFromCString("Native");
    native.mImageId = 7;
    HSQUIRRELVM vm = fSq();
    sq_pushroottable(vm);
    sq_pushstring(vm, "n", -1);
    fPushScriptCopy(vm, native);
    // The stack holds root table, key and value, so -3 is the table. sq_newslot pops key and
    // value, and the last pop takes the table off.
    sq_newslot(vm, -3, SQFalse);
    sq_pop(vm, 1);
    native.mLabel = tLocalizedString::fFromCString("Changed");
    native.mImageId = 8;
    EXPECT_EQ(fEval<std::string>("n.Label.ToCString()"), "Native");
    EXPECT_EQ(fEval<s32>("n.ImageId"), 7);
}

TEST_F(tScriptRecordsTest, ARemoteConnectionWithoutAUserHasAnEmptyGamerTag)
{
    tRemoteConnection connection{tENetPeer()};
    // Script gets the address of connection, so the write below shows on the native object, and
    // connection has to outlive its use by script.
    fVm().fRootTable().fSetInstance("c", &connection);
    EXPECT_EQ(fEval<s32>("c.GamerTag.Length()"), 0);
    EXPECT_EQ(fEval<s32>("c.AcceptedToSession"), 0);
    ASSERT_TRUE(fRun("c.AcceptedToSession = 1;"));
    EXPECT_EQ(connection.fAcceptedToSession(), 1);

    // Script makes no connection of its own.
    EXPECT_FALSE(fRun("local g = RemoteConnection().GamerTag;"));
}
} // namespace
} // namespace Ekr
