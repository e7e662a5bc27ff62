/*
 * Checks the light description from two sides: through its C++ methods, and through the LightDesc
 * class that scripts see. The C++ tests read the public fields after a call, so they pin what is
 * stored: cosines for the cone, colours by index, radii as given. The script test runs on a
 * fixture that exports the maths types and the light to a test machine, and it also pins the error
 * text for a bad colour type.
 */
#include "engine/gfx/lights/tLight.hpp"

#include "engine/script/MathScriptApi.hpp"
#include "engine/script/tScriptTestVm_test.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
using Gfx::tLight;

// The second angle is added to the first before the cosine is taken: 30 and 15 give cos 30 and cos
// 45. With 170 and 40 the sum of 210 is held at 180, so the outer value is -1 and not cos 210,
// about -0.866.
TEST(Light, PointConesFromDegreesCapAt180)
{
    struct tCase
    {
        Math::tVec2f mAngles;
        f32 mInner;
        f32 mOuter;
    };
    // cos 30 = sqrt(3) / 2, cos 45 = sqrt(2) / 2; past 180 degrees the cosine stays -1.
    const tCase cases[] = {
        {{30.0f, 15.0f}, 0.8660254f, 0.7071068f},
        {{170.0f, 40.0f}, -0.9848078f, -1.0f},
        {{200.0f, 0.0f}, -1.0f, -1.0f},
        {{0.0f, 90.0f}, 1.0f, 0.0f},
    };
    for (const tCase& c : cases)
    {
        tLight light;
        light.fSetTypePoint(Math::tVec2f(5.0f, 2.0f), c.mAngles);
        EXPECT_EQ(light.mLightType, tLight::cLightTypePoint);
        EXPECT_NEAR(light.mCone.x, c.mInner, 1e-6f) << c.mAngles.x;
        EXPECT_NEAR(light.mCone.y, c.mOuter, 1e-6f) << c.mAngles.x;
        EXPECT_EQ(light.mRadii, Math::tVec2f(5.0f, 2.0f)) << "radii in the wrong order are kept";
    }
}

TEST(Light, ColoursAndDirectional)
{
    tLight light;
    EXPECT_EQ(light.mColors[0], Math::tVec4f(1, 1, 1, 1));
    EXPECT_EQ(light.mColors[1], Math::tVec4f(0, 0, 0, 0));
    light.fSetTypePoint(Math::tVec2f(1, 2), Math::tVec2f(10, 10));
    light.fSetColor(tLight::cColorTypeAmbient, Math::tVec4f(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(light.mColors[0], Math::tVec4f(1, 1, 1, 1));
    EXPECT_EQ(light.mLightType, tLight::cLightTypePoint);
    // Index 7 is dropped on write and reads back as zeros; from a script, a bad index raises an
    // error instead.
    light.fSetColor(7, Math::tVec4f(9, 9, 9, 9));
    EXPECT_EQ(light.fGetColor(7), Math::tVec4f(0, 0, 0, 0)) << "no colour outside the table";
    light.fSetDirectional(Math::tVec3f(0.5f, 0.6f, 0.7f), Math::tVec3f(0.1f, 0.1f, 0.1f));
    EXPECT_EQ(light.mLightType, tLight::cLightTypeDirectional);
    EXPECT_EQ(light.mColors[0], Math::tVec4f(0.5f, 0.6f, 0.7f, 1.0f));
    EXPECT_EQ(light.mColors[1], Math::tVec4f(0.1f, 0.1f, 0.1f, 1.0f));
    // These radii come from the earlier fSetTypePoint call: fSetDirectional replaces the type and
    // both colours but leaves the radii alone.
    EXPECT_EQ(light.mRadii, Math::tVec2f(1, 2));
}

class LightDescScript : public tScriptTestVm
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because both exports take the machine from fVm.
        tScriptTestVm::SetUp();
        Math::fExportScriptInterface(fVm());
        tLight::fExportScriptInterface(fVm());
    }
    // Clearing the log keeps text from earlier statements out of the result. Without a newline in
    // the log, the whole text is returned.
    std::string fErrorOf(const std::string& statement)
    {
        mLog.fClear();
        EXPECT_FALSE(fRun(statement)) << statement;
        const std::string text = mLog.fText();
        return text.substr(0, text.find('\n'));
    }
};

TEST_F(LightDescScript, DefaultsConesAndColourTypes)
{
    // The <- operator makes d a slot of the root table, so the separate fRun and fEval calls below
    // can reach it; a local would end with this statement.
    ASSERT_TRUE(fRun("d <- LightDesc();"));
    EXPECT_EQ(fEval<Math::tVec4f>("d.GetColor(COLOR_TYPE_FRONT)"), Math::tVec4f(1, 1, 1, 1));
    EXPECT_EQ(fEval<Math::tVec4f>("d.GetColor(COLOR_TYPE_AMBIENT)"), Math::tVec4f(0, 0, 0, 0));
    EXPECT_EQ(fEval<Math::tVec2f>("d.GetRadii()"), Math::tVec2f(0, 0));

    ASSERT_TRUE(fRun("d.SetTypePoint(Math.Vec2.Construct(4, 8), Math.Vec2.Construct(30, 15));"));
    EXPECT_EQ(fEval<Math::tVec2f>("d.GetRadii()"), Math::tVec2f(4, 8));
    ASSERT_TRUE(fRun("d.SetColor(1, Math.Vec4.Construct(0.5, 0.5, 0.5, 1));"));
    EXPECT_EQ(fEval<Math::tVec4f>("d.GetColor(1)"), Math::tVec4f(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(fEval<Math::tVec4f>("d.GetColor(0)"), Math::tVec4f(1, 1, 1, 1));

    // A colour type outside the table is an error and writes nothing.
    for (const char* statement : {"d.SetColor(2, Math.Vec4.Construct(9, 9, 9, 9));",
                                  "d.SetColor(-1, Math.Vec4.Construct(9, 9, 9, 9));", "d.GetColor(2);"})
    {
        EXPECT_EQ(fErrorOf(statement),
                  "Squirrel Error?: the colour type is neither COLOR_TYPE_FRONT nor COLOR_TYPE_AMBIENT")
            << statement;
    }
    EXPECT_EQ(fEval<Math::tVec4f>("d.GetColor(0)"), Math::tVec4f(1, 1, 1, 1));
    EXPECT_EQ(fEval<Math::tVec4f>("d.GetColor(1)"), Math::tVec4f(0.5f, 0.5f, 0.5f, 1));
    // Each instance owns its description.
    EXPECT_EQ(fEval<Math::tVec4f>("LightDesc().GetColor(1)"), Math::tVec4f(0, 0, 0, 0));
}
} // namespace
} // namespace Ekr
