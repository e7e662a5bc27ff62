/*
 * Drives the exported shape and physics classes from script and checks the native objects behind
 * them. The fixture exports the classes into a test VM. The tests then put native objects into the
 * root table, run statements on them, and compare what script returns with what the C++ object
 * holds afterwards. Statements that should fail go through a helper that gives back the first line
 * of the log.
 */
#include "engine/scene/shapes/ShapeScriptExports.hpp"

#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/shapes/tCharacter.hpp"
#include "engine/scene/shapes/tSphereEntity.hpp"
#include "engine/scene/world/tEntityScriptTestVm_test.hpp"

namespace Ekr
{
namespace
{
class ShapeScript : public tEntityScriptTestVm
{
protected:
    void SetUp() override
    {
        tEntityScriptTestVm::SetUp();
        fExportShapeEntities(fVm());
        fExportPhysical(fVm());
        fExportPhysicsStandard(fVm());
        fExportPhysicsCharacter(fVm());
    }

    std::string fErrorOf(const std::string& statement)
    {
        // Old log text is cleared first, so the line returned belongs to this statement. A log
        // without a line break is returned whole.
        mLog.fClear();
        EXPECT_FALSE(fRun(statement)) << statement;
        const std::string text = mLog.fText();
        return text.substr(0, text.find('\n'));
    }
};

TEST_F(ShapeScript, ShapeEntitiesConvertAndSwitch)
{
    tRefCounterPtr<tSphereEntity> sphere(
        new tSphereEntity(Math::tSpheref(Math::tVec3f(1, 2, 3), 4.f), false));
    tRefCounterPtr<tBoxEntity> box(
        new tBoxEntity(Math::tAabbf(Math::tVec3f(-1.f), Math::tVec3f(1.f)), false));
    tRefCounterPtr<tEntity> plain(new tEntity());
    // Stored as tEntity pointers, so Convert has to find the derived shape by itself.
    fVm().fRootTable().fSetInstance("sphere", static_cast<tEntity*>(sphere.fGetRawPtr()));
    fVm().fRootTable().fSetInstance("box", static_cast<tEntity*>(box.fGetRawPtr()));
    fVm().fRootTable().fSetInstance("plain", plain.fGetRawPtr());
    EXPECT_EQ(fEval<s32>("ShapeEntity.Convert(sphere).ShapeType"), 1);
    EXPECT_EQ(fEval<s32>("ShapeEntity.Convert(box).ShapeType"), fEval<s32>("SHAPE_ENTITY_BOX"));
    EXPECT_EQ(fEval<f32>("SphereEntity.Convert(sphere).Radius"), 4.f);
    EXPECT_EQ(fEval<f32>("SphereEntity.Convert(sphere).Center.z"), 3.f);
    // An entity of the wrong shape converts to null and raises no error.
    EXPECT_TRUE(fEval<bool>("is_null(ShapeEntity.Convert(plain))"));
    EXPECT_TRUE(fEval<bool>("is_null(SphereEntity.Convert(box))"));
    EXPECT_TRUE(fRun("ShapeEntity.Convert(box).Enabled = false;"));
    EXPECT_FALSE(box->fEnabled());
    EXPECT_FALSE(fEval<bool>("ShapeEntity.Convert(box).Enabled"));
}

TEST_F(ShapeScript, StandardFlagsAndConvert)
{
    Physics::tCharacter character;
    fVm().fRootTable().fSetInstance("character", &character);
    EXPECT_TRUE(fRun("local s = Physics.Standard.Convert(character);"
                     "s.SetFlag(STANDARD_PHYSICS_DISABLE | STANDARD_PHYSICS_FALLING | 64);"
                     "s.ClearFlag(64 | 128);"));
    // Disable and falling together make 36. With 64 set as well the flags are 100, and clearing 64
    // | 128 leaves 36; 128 was never set, so clearing it changes nothing.
    EXPECT_EQ(character.mFlags, 36u);
    EXPECT_EQ(fEval<s32>("Physics.Standard.Convert(character).TestFlag(STANDARD_PHYSICS_FALLING)"), 1);
    // Disable reads its flag and does not set it: it gives 1 here, then 0 once the flags are
    // zeroed, and they stay 0.
    EXPECT_EQ(fEval<s32>("Physics.Standard.Convert(character).Disable()"), 1);
    character.mFlags = 0;
    EXPECT_EQ(fEval<s32>("Physics.Standard.Convert(character).Disable()"), 0);
    EXPECT_EQ(character.mFlags, 0u);
    // Anything else gives an instance without an object.
    tRefCounterPtr<tEntity> plain(new tEntity());
    fVm().fRootTable().fSetInstance("plain", plain.fGetRawPtr());
    EXPECT_EQ(fErrorOf("Physics.Standard.Convert(plain).TestFlag(1);"),
              "Squirrel Error?: 'this' pointer is NULL!");
    EXPECT_EQ(fErrorOf("Physics.Standard.Convert(3).SetFlag(1);"),
              "Squirrel Error?: 'this' pointer is NULL!");
}
} // namespace
} // namespace Ekr
