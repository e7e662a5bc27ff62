// Values that option files give engine dev variables are rounded to the variable's decimals
// and kept within its limits.

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/devvars/tOptionFile.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Ekr
{
namespace
{
// mGiven is the text as written in an option file; mHeld is what the variable must hold after
// loading it.
struct tLimitCase
{
    const char* mName;
    const char* mGiven;
    double mHeld;
};

// The cases cover rounding and both ends of a range. For the double tap distance, 12.6 becomes 13
// by rounding to a whole number, and 4 is raised to the minimum of 10.
constexpr tLimitCase cCases[] = {
    {"HttpRequest_DefaultTimeoutS", "2.54", 2.5},
    {"Renderer_FillMode", "5", 2},
    {"Renderer_Shadows_0_DepthBias", "12", 10},
    {"Physics_RigidBody_Friction", "1.5", 1},
    {"Debug_Time_Factor", "0", 0.01},
    {"Debug_IK_RotationSteps", "0", 1},
    {"Input_Touch_DoubleTapDistance", "12.6", 13},
    {"Input_Touch_DoubleTapDistance", "4", 10},
    {"Cameras_Lens_Fov", "0", 0.001},
    {"Cameras_Lens_Fov", "4", 3.1405928},
    {"Gameplay_Decals_DepthBias", "-200", -128},
    {"Gameplay_Decals_DepthBias", "200", 128},
    {"Localization_Override_Language", "12", 11},
    {"Debug_Resources_MaxLoadCallers", "0", 1},
};

// Sets a numeric variable back to a value it held, bypassing rounding.
template <typename T>
bool fRestore(tDevVarBase& variable, double value)
{
    // The cast gives null when T is not the variable's number type. Nothing is written then, and
    // the false result lets the caller try the next type.
    auto* number = dynamic_cast<tDevVarNumber<T>*>(&variable);
    if (number != nullptr)
    {
        *number->mTarget = static_cast<T>(value);
    }
    return number != nullptr;
}

// The value of a numeric variable, in the precision of its kind.
bool fNumber(const tDevVarBase& variable, double& value)
{
    // A double holds every u32, s32 and f32 exactly, so a value read here can later be put back
    // unchanged by fRestore.
    if (const auto* u = dynamic_cast<const tDevVarNumber<u32>*>(&variable))
    {
        value = u->fValue();
        return true;
    }
    if (const auto* s = dynamic_cast<const tDevVarNumber<s32>*>(&variable))
    {
        value = s->fValue();
        return true;
    }
    if (const auto* f = dynamic_cast<const tDevVarNumber<f32>*>(&variable))
    {
        value = f->fValue();
        return true;
    }
    return false;
}

TEST(EngineDevVars, OptionFileValuesAreRoundedAndKeptWithinLimits)
{
    for (const tLimitCase& row : cCases)
    {
        SCOPED_TRACE(std::string(row.mName) + " = " + row.mGiven);
        tDevVarBase* variable = tDevMenu::fInstance().fFindVariable(row.mName);
        ASSERT_NE(variable, nullptr);
        double old = 0;
        ASSERT_TRUE(fNumber(*variable, old));
        {
            // Builds a one-line option file, such as "Physics_RigidBody_Friction = 1.5". The block
            // ends the file pointer's scope before the value is read, so the value must hold
            // beyond it.
            const std::string text = std::string(row.mName) + " = " + row.mGiven + "\n";
            const tOptionFilePtr file(new tOptionFile());
            ASSERT_TRUE(file->fLoadText(text.data(), static_cast<u32>(text.size())));
        }
        double held = 0;
        ASSERT_TRUE(fNumber(*variable, held));
        // Compared as f32 because a stored 0.01 widened to double is not the double 0.01 of the
        // table.
        EXPECT_EQ(static_cast<f32>(held), static_cast<f32>(row.mHeld));
        // The variables are shared by the whole process, so the old value is put back for later
        // cases and tests. The chain stops at the first type that fits; if none does, the test
        // fails.
        EXPECT_TRUE(fRestore<u32>(*variable, old) || fRestore<s32>(*variable, old) ||
                    fRestore<f32>(*variable, old));
    }
}
} // namespace
} // namespace Ekr
