#include "engine/ui/canvas/tScriptObjectPtr.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace Ekr
{
namespace
{
// The conversion a canvas method's integer result takes, on a script float.
struct tIntegerOfFloat : tScriptObjectPtr
{
    static s32 fOf(f32 number)
    {
        HSQOBJECT object;
        object._type = OT_FLOAT;
        object._unVal.fFloat = number;
        return fScriptInteger(tScriptObject(object, nullptr));
    }
};
} // namespace

// A script may return any float: truncated toward zero and held at the 32-bit limits, NaN 0.
TEST(ScriptObjectPtr, AFloatResultIsTruncatedAndHeldInTheIntegerRange)
{
    constexpr s32 cMax = std::numeric_limits<s32>::max();
    constexpr s32 cMin = std::numeric_limits<s32>::min();
    const struct
    {
        f32 mNumber;
        s32 mExpected;
    } cases[] = {
        {7.9f, 7},
        {-7.9f, -7},
        {2147483520.0f, 2147483520}, // the largest float below 2^31
        {3e9f, cMax},
        {-3e9f, cMin},
        {std::numeric_limits<f32>::infinity(), cMax},
        {std::numeric_limits<f32>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(tIntegerOfFloat::fOf(c.mNumber), c.mExpected) << c.mNumber;
    }
}
} // namespace Ekr
