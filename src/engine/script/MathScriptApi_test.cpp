/*
 * Runs small scripts against the "Math" table and compares the results with literal numbers or
 * with the C++ math library. The fixture registers the engine's classes before a test's first
 * script. Pure results are listed as pairs of script expression and expected value; objects that
 * need several steps are kept as script globals, which later fEval calls read. A pointer got
 * through fEval refers to the script's own object, so the tests also write matrices from C++ and
 * let script read them back.
 */
#include "engine/script/MathScriptApi.hpp"

#include "engine/base/memory/tObjectPool.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tMatrix4.hpp"
#include "engine/math/tObb.hpp"
#include "engine/math/tRect.hpp"
#include "engine/math/tVector.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptTestVm_test.hpp"

#include <cmath>

namespace Ekr::Math
{
namespace
{
class MathScriptApi : public tScriptTestVm
{
protected:
    void SetUp() override
    {
        // The base comes first, as the registration below already works on fVm().
        tScriptTestVm::SetUp();
        fVm().fRegisterEngineClasses();
    }

    // Runs the script and reads the error it raised ("" when it ran).
    std::string fErrorOf(const std::string& source)
    {
        // The message leaves the script through a global, cleared first so that an earlier error
        // cannot pass for this one. The script catches its own error, so fRun still succeeds; when
        // it fails, the source did not compile. The line breaks around the source keep a trailing
        // line comment in it from swallowing the closing brace.
        const std::string wrapped = "__Error <- \"\"\ntry {\n" + source + "\n} catch (e) { __Error = e }\n";
        EXPECT_TRUE(fRun(wrapped)) << source;
        return fEval<std::string>("__Error");
    }
};

// Failures are reported at the lines below, not at the caller's, so `what` has to name the case.
// The comparison allows the few units in the last place that EXPECT_FLOAT_EQ does.
void fExpectVec(const tVec3f& actual, const tVec3f& expected, const std::string& what)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
    EXPECT_FLOAT_EQ(actual.z, expected.z) << what;
}

TEST_F(MathScriptApi, ScalarFunctionsAgreeWithTheLibraryAndTheirDefinitions)
{
    struct tCase
    {
        const char* mExpression;
        f32 mExpected;
    };
    // Wrap(7.5, 5, 7) is 5 + fmod(2.5, 2) = 5.5, and Wrap(-1, 0, 10) gets fmod -1, moved up by 10
    // to 9. Remap gives (25 - 10) / (20 - 10) = 1.5, so it does not clamp. Round sends halves
    // upward, -2.5 to -2, and RoundDown goes towards minus infinity. Angle counts from 0 up to 2π,
    // hence 3π/2 for (0, -1) and not -π/2.
    const tCase cases[] = {
        {"Math.Max(2, 3.5)", 3.5f},
        {"Math.Min(2, 3.5)", 2.f},
        {"Math.Abs(-4.25)", 4.25f},
        {"Math.Clamp(5, 10, 0)", 10.f}, // the lower bound wins when the bounds are reversed
        {"Math.Clamp(0.5, 0, 1)", 0.5f},
        {"Math.Clamp(7, 0, 1)", fClamp(7.f, 0.f, 1.f)},
        {"Math.Wrap(-1, 0, 10)", 9.f},
        {"Math.Wrap(10, 0, 10)", 0.f},
        {"Math.Wrap(7.5, 5, 7)", 5.5f},
        {"Math.Sin(0.5)", static_cast<f32>(std::sin(0.5))},
        {"Math.Cos(0.5)", static_cast<f32>(std::cos(0.5))},
        {"Math.Tan(0.5)", static_cast<f32>(std::tan(0.5))},
        {"Math.Lerp(2, 6, 0.25)", fLerp(2.f, 6.f, 0.25f)},
        {"Math.Remap(10, 20, 25)", 1.5f},
        {"Math.RemapMinimum(0.5, 0.2)", 0.6f},
        {"Math.Round(2.5)", 3.f},
        {"Math.Round(-2.5)", -2.f},
        {"Math.RoundUp(1.25)", 2.f},
        {"Math.RoundDown(-1.25)", -2.f},
        {"Math.Pow(2, 10)", 1024.f},
        {"Math.Pow(2, 0.5)", static_cast<f32>(std::sqrt(2.0))},
        {"MATH_PI", cPi},
        {"MATH_2_PI", c2Pi},
        {"MATH_PI_OVER_2", cPiOver2},
        {"MATH_PI_OVER_4", static_cast<f32>(M_PI / 4)},
        {"MATH_PI_OVER_8", static_cast<f32>(M_PI / 8)},
        {"MATH_3_PI_OVER_2", static_cast<f32>(3 * M_PI / 2)},
        {"MATH_INFINITY", 1e10f},
        {"Math.Vec2.Construct(0, -1).Angle()", static_cast<f32>(3 * M_PI / 2)},
        {"Math.Vec2.Construct(-1, 0).Angle()", cPi},
        {"Math.Vec3.Construct(1, 2, 2).Length()", 3.f},
        {"Math.Vec4.Construct(1, 2, 3, 4).LengthSquared()", 30.f},
        {"Math.Vec3.Construct(1, 2, 3).Dot(Math.Vec3.Construct(4, -5, 6))", 12.f},
        {"(Math.Vec2.Construct(1, 2) * 3).y", 6.f},
        {"(Math.Vec4.Construct(1, 2, 3, 8) / 4).w", 2.f},
        {"(-Math.Vec2.Construct(1, 2)).x", -1.f},
        {"Math.Lerp2(Math.Vec2.Construct(0, 0), Math.Vec2.Construct(4, 8), 0.25).y", 2.f},
        {"Math.Vec4.Lerp(Math.Vec4.Construct(0, 0, 0, 0), Math.Vec4.Construct(4, 8, 12, 16), 0.5).w", 8.f},
    };
    for (const tCase& c : cases)
    {
        EXPECT_FLOAT_EQ(fEval<f32>(c.mExpression), c.mExpected) << c.mExpression;
    }
}

TEST_F(MathScriptApi, IntegerResultsAndQuantizedDirections)
{
    struct tCase
    {
        const char* mExpression;
        s32 mExpected;
    };
    // With 4 directions a step is π/2. The angle -0.1 becomes 2π - 0.1, which is 3.94 steps,
    // rounds to 4 and wraps to 0; π/2 + 0.3 is 1.19 steps and gives 1. IsOdd(-3) has to be 1
    // although the C++ remainder of -3 by 2 is -1. Booleans are read as 1 or 0.
    const tCase cases[] = {
        {"Math.QuantizeCircle(-0.1, 4)", 0},
        {"Math.QuantizeCircle(MATH_PI, 4)", 2},
        {"Math.QuantizeCircle(MATH_2_PI - 0.1, 4)", 0}, // rounds to 4, which wraps to 0
        {"Math.QuantizeCircle(MATH_PI_OVER_2 + 0.3, 4)", 1},
        {"Math.QuantizeCircle(1.0, 1)", 0},
        // An angle that is no number, or one that overflows to infinity, quantizes to 0.
        {"Math.QuantizeCircle(0.0 / 0.0, 4)", 0},
        {"Math.QuantizeCircle(1e30 * 1e30, 4)", 0},
        {"Math.IsOdd(3.7)", 1}, // truncated to 3
        {"Math.IsOdd(-3)", 1},
        {"Math.IsEven(0)", 1},
        {"Math.IsEven(5)", 0},
        {"Math.Vec2.Construct(0.1, -0.1).IsZero(0.1)", 1}, // bounds included
        {"Math.Vec3.Construct(0, 0, 0.2).IsZero(0.1)", 0},
        {"Math.Aabb.Construct(Math.Vec3.Construct(0, 0, 0), Math.Vec3.Construct(1, 1, 1))"
         ".Contains(Math.Vec3.Construct(1, 0, 0.5))",
         1},
        {"Math.Aabb.Construct(Math.Vec3.Construct(0, 0, 0), Math.Vec3.Construct(1, 1, 1))"
         ".Contains(Math.Vec3.Construct(1, 1.01, 0.5))",
         0},
        {"Math.Rect.ConstructEx(0, 0, 100, 100).Contains(Math.Vec2.Construct(100, 100))", 1},
        {"Math.Rect.ConstructEx(0, 0, 100, 100).Contains(Math.Vec2.Construct(-1, 50))", 0},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(fEval<s32>(c.mExpression), c.mExpected) << c.mExpression;
    }
    // The same angle without the script layer, where the result is unsigned.
    EXPECT_EQ(fQuantizeCircle(c2Pi - 0.1f, 4), 0u);

    // A count of 0 would divide by zero: it is refused.
    EXPECT_EQ(fErrorOf("Math.QuantizeCircle(1.0, 0)"), "QuantizeCircle needs a count of at least 1");
}

TEST_F(MathScriptApi, VectorResultsAreNewValuesAndInPlaceMembersChangeTheirReceiver)
{
    // `a` and `b` must stay equal to the script spellings `sa` and `sb`: the expected values are
    // computed from the former, the actual ones from the latter.
    const tVec3f a(1.f, -2.f, 3.f);
    const tVec3f b(4.f, 0.5f, -6.f);
    const std::string sa = "Math.Vec3.Construct(1, -2, 3)";
    const std::string sb = "Math.Vec3.Construct(4, 0.5, -6)";
    struct tCase
    {
        std::string mExpression;
        tVec3f mExpected;
    };
    // ComputeCenter and ComputeDiagonal stand without parentheses because script reads them as
    // properties. On z the second corner, -6, lies below the first, 3; the script only has to
    // agree with what tAabbf makes of the same two corners.
    const tCase cases[] = {
        {sa + " + " + sb, a + b},
        {sa + " - " + sb, a - b},
        {sa + ".Cross(" + sb + ")", a.fCross(b)},
        {"Math.Lerp3(" + sa + ", " + sb + ", 0.25)", fLerp(a, b, 0.25f)},
        {sa + ".Clone()", a},
        {"Math.Aabb.Construct(" + sa + ", " + sb + ").ComputeCenter", tAabbf(a, b).fComputeCenter()},
        {"Math.Aabb.Construct(" + sa + ", " + sb + ").ComputeDiagonal", tAabbf(a, b).fComputeDiagonal()},
    };
    for (const tCase& c : cases)
    {
        tVec3f result;
        // Each pass replaces the global __Vec and then calls it to fill `result`. Both steps are
        // asserted, since after a failure the comparison would look at a vector that was not
        // filled.
        ASSERT_TRUE(fRun("function __Vec() { return " + c.mExpression + " }"));
        ASSERT_TRUE(tScriptFunction(fVm().fRootTable(), "__Vec").fEvaluate(result)) << c.mExpression;
        fExpectVec(result, c.mExpected, c.mExpression);
    }

    // Normalize changes the receiver and returns a copy; a vector shorter than 1e-6 stays.
    ASSERT_TRUE(fRun("v <- Math.Vec2.Construct(3, 4)\n"
                     "n <- v.Normalize()\n"
                     "n.x = 7\n"
                     "tiny <- Math.Vec2.Construct(1e-7, 0)\n"
                     "tiny.Normalize()\n"));
    // The length is 5, so 3 and 4 become 0.6 and 0.8. Had Normalize returned the receiver itself,
    // `n.x = 7` would have made this 7.
    EXPECT_FLOAT_EQ(fEval<f32>("v.x"), 0.6f);
    EXPECT_FLOAT_EQ(fEval<f32>("v.y"), 0.8f);
    EXPECT_FLOAT_EQ(fEval<f32>("n.x"), 7.f);
    // Normalised, this would be 1; its length of 1e-7 is under the limit, so it keeps its value.
    EXPECT_FLOAT_EQ(fEval<f32>("tiny.x"), 1e-7f);
    // Vec3 alike: within a millionth of zero the vector stays.
    ASSERT_TRUE(fRun("zero <- Math.Vec3.Construct(0, 0, 0).Normalize()\n"
                     "small <- Math.Vec3.Construct(0.0000005, 0, 0).Normalize()\n"
                     "unit <- Math.Vec3.Construct(3, 0, 4).Normalize()\n"));
    // Dividing by the zero length would give no number here, which equals nothing, so this also
    // shows that the division is skipped.
    EXPECT_EQ(fEval<f32>("zero.x"), 0.f);
    EXPECT_FLOAT_EQ(fEval<f32>("small.x"), 0.0000005f);
    EXPECT_FLOAT_EQ(fEval<f32>("unit.x"), 0.6f);
    EXPECT_EQ(fEval<f32>("unit.y"), 0.f);
    EXPECT_FLOAT_EQ(fEval<f32>("unit.z"), 0.8f);

    // Vec3 values made by script live in the vector pool until the VM collects them.
    const s32 live = tVec3f::fPool().fLiveCount();
    ASSERT_TRUE(fRun("held <- Math.Vec3()"));
    EXPECT_EQ(tVec3f::fPool().fLiveCount(), live + 1);
    // The global held the one reference. Squirrel counts references, so clearing it frees the
    // instance at once, and the pool count can be compared without running a collector.
    ASSERT_TRUE(fRun("held = null"));
    EXPECT_EQ(tVec3f::fPool().fLiveCount(), live);
}

TEST_F(MathScriptApi, MatricesAgreeWithTheLibrary)
{
    ASSERT_TRUE(fRun("m <- Math.Mat3.Identity()\n"
                     "k <- Math.Mat3.Identity()\n"
                     "a <- Math.Mat3()\n"
                     "a.Translation = Math.Vec3.Construct(1, 2, 3)\n"
                     "f <- Math.Mat4.Identity()\n"));
    // Both instances are the one identity matrix.
    const tMat3f* first = fEval<tMat3f*>("m");
    // Asserted, not expected, because the lines below dereference the pointer.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, fEval<tMat3f*>("k"));
    EXPECT_EQ(first->mRow0, tVec4f(1.f, 0.f, 0.f, 0.f));
    EXPECT_EQ(first->mRow2, tVec4f(0.f, 0.f, 1.f, 0.f));
    EXPECT_FLOAT_EQ(fEval<f32>("m.Determinant"), 1.f);
    EXPECT_FLOAT_EQ(fEval<f32>("f.Determinant"), 1.f);
    EXPECT_FLOAT_EQ(fEval<f32>("a.Translation.y"), 2.f);

    // Scale, determinant and orientation against the library.
    ASSERT_TRUE(fRun("s <- Math.Mat3()\n"
                     "o <- Math.Mat3()\n"
                     "dir <- Math.Vec3.Construct(0, 3, 4)\n"
                     "o.OrientYAxis(dir)\n"));
    // `scaled` points at the matrix that the global `s` owns: what is written through it shows in
    // the next script expression, and it is valid only while `s` holds that matrix.
    tMat3f* scaled = fEval<tMat3f*>("s");
    ASSERT_NE(scaled, nullptr);
    const tMat3f zero(0.f);
    *scaled = tMat3f(1.f, 2.f, 3.f, 4.f, 0.f, 1.f, 4.f, 5.f, 5.f, 6.f, 0.f, 6.f);
    // The twelve values fill three rows of four. The fourth column, 4, 5 and 6, takes no part in
    // the determinant.
    EXPECT_FLOAT_EQ(fEval<f32>("s.Determinant"), scaled->fDeterminant());
    EXPECT_FLOAT_EQ(fEval<f32>("s.Determinant"), 1.f); // 1·(0−24) − 2·(0−20) + 3·(0−5)
    ASSERT_TRUE(fRun("s.SetScale(2)"));
    EXPECT_FLOAT_EQ(scaled->mRow0.x, 2.f);
    EXPECT_FLOAT_EQ(scaled->mRow1.y, 2.f);
    // The diagonal was 1, 1, 0 and is now 2, 2, 0: SetScale multiplies the entries. If it assigned
    // them, this one would be 2.
    EXPECT_FLOAT_EQ(scaled->mRow2.z, 0.f);
    EXPECT_FLOAT_EQ(scaled->mRow0.y, 2.f); // only the diagonal scales
    EXPECT_FLOAT_EQ(scaled->mRow2.w, 6.f);
    ASSERT_TRUE(fRun("s.Translation = Math.Vec3.Construct(5, 6, 7)"));
    EXPECT_EQ(scaled->fTranslation(), tVec3f(5.f, 6.f, 7.f));

    tMat3f oriented = zero;
    // OrientYAxis has to match the library's orientation from the unit direction and the world X
    // axis. (0, 3, 4) has length 5, which gives (0, 0.6, 0.8).
    oriented.fSetOrientationYX(tVec3f(0.f, 0.6f, 0.8f), tVec3f::cXAxis);
    tMat3f* scriptOriented = fEval<tMat3f*>("o");
    ASSERT_NE(scriptOriented, nullptr);
    // Columns 0 to 2 hold the orientation; the fourth is not compared.
    for (int column = 0; column < 3; ++column)
    {
        fExpectVec(scriptOriented->fColumn(column), oriented.fColumn(column), "OrientYAxis");
    }
    EXPECT_FLOAT_EQ(fEval<f32>("dir.z"), 0.8f); // the direction was normalised in place

    // `f` came from Math.Mat4.Identity(), so it is set back to the identity after the check. If
    // that object is shared as the Mat3 one is, these numbers would otherwise reach later users of
    // Identity().
    tMat4f full(2.f, 0.f, 1.f, 3.f, 1.f, 1.f, 0.f, 2.f, 0.f, 3.f, 1.f, 1.f, 1.f, 0.f, 2.f, 1.f);
    *fEval<tMat4f*>("f") = full;
    EXPECT_FLOAT_EQ(fEval<f32>("f.Determinant"), full.fDeterminant());
    *fEval<tMat4f*>("f") = tMat4f(1.f);

    // Read-only properties refuse assignment.
    EXPECT_EQ(fErrorOf("m.Determinant = 3"), "the index 'Determinant' does not exist");
}

TEST_F(MathScriptApi, RectanglesAndBoxes)
{
    EXPECT_FLOAT_EQ(fEval<f32>("Math.Rect().Top + Math.Rect().Left + Math.Rect().Bottom + Math.Rect().Right"),
                    0.f);
    // MakeCenterFittedRect takes 10 and 20 as a proportion and grows it to the full height: 50 by
    // 100, centred from 25 to 75. MakeCenterFittedDownRect leaves a size that already fits as it
    // is, 10 by 20 around (50, 50). Construct takes a corner and a size, so `p` ends at 10 + 40 =
    // 50 and 20 + 10 = 30.
    ASSERT_TRUE(fRun("r <- Math.Rect.ConstructEx(0, 0, 100, 100)\n"
                     "fit <- r.MakeCenterFittedRect(10, 20)\n"
                     "down <- r.MakeCenterFittedDownRect(Math.Vec2.Construct(10, 20))\n"
                     "p <- Math.Rect.Construct(Math.Vec2.Construct(10, 20), Math.Vec2.Construct(40, 10))\n"));
    struct tCase
    {
        const char* mExpression;
        f32 mExpected;
    };
    // Y grows downwards, so Bottom is the larger value. Barycentric runs from the top left corner:
    // 0.5, 1 gives y = 20 + 1 · 10 = 30, and 0.25, 0 gives x = 10 + 0.25 · 40 = 20.
    const tCase cases[] = {
        {"fit.Left", 25.f},
        {"fit.Top", 0.f},
        {"fit.Right", 75.f},
        {"fit.Bottom", 100.f},
        {"down.Left", 45.f},
        {"down.Top", 40.f},
        {"down.Right", 55.f},
        {"down.Bottom", 60.f},
        {"r.Right", 100.f},
        {"p.Left", 10.f},
        {"p.Top", 20.f},
        {"p.Right", 50.f},
        {"p.Bottom", 30.f},
        {"p.Width", 40.f},
        {"p.Height", 10.f},
        {"p.AspectRatio", 4.f},
        {"p.Center.x", 30.f},
        {"p.Center.y", 25.f},
        {"p.WidthHeight.y", 10.f},
        {"p.TopRight.x", 50.f},
        {"p.BottomLeft.y", 30.f},
        {"p.Barycentric(0.5, 1).y", 30.f},
        {"p.Barycentric(Math.Vec2.Construct(0.25, 0)).x", 20.f},
    };
    for (const tCase& c : cases)
    {
        EXPECT_FLOAT_EQ(fEval<f32>(c.mExpression), c.mExpected) << c.mExpression;
    }
    // An overload that does not exist answers null.
    EXPECT_TRUE(fEval<bool>("p.Barycentric(1, 2, 3) == null"));
    // Width is derived from the edges and has no setter; assigning it raises the same error as an
    // unknown name.
    EXPECT_EQ(fErrorOf("r.Width = 5"), "the index 'Width' does not exist");

    // A unit box under a matrix whose columns are the world axes scaled by 2.
    ASSERT_TRUE(fRun("m <- Math.Mat3()\n"
                     "m.Translation = Math.Vec3.Construct(0, 0, 0)\n"));
    *fEval<tMat3f*>("m") = tMat3f(2.f);
    ASSERT_TRUE(
        fRun("box <- Math.Aabb.Construct(Math.Vec3.Construct(-1, -1, -1), Math.Vec3.Construct(1, 1, 1))\n"
             "obb <- Math.Obb.Construct(box, m)\n"
             "back <- obb.ToAabb()\n"));
    const tObbf* obb = fEval<tObbf*>("obb");
    ASSERT_NE(obb, nullptr);
    // The scale moves from the axes into the extents: a half size of 1 under columns of length 2
    // gives extents of 2, while the axes keep length 1.
    fExpectVec(obb->mExtents, tVec3f(2.f), "extents");
    fExpectVec(obb->mAxes[0], tVec3f::cXAxis, "axis 0");
    fExpectVec(obb->mAxes[2], tVec3f::cZAxis, "axis 2");
    const tAabbf* back = fEval<tAabbf*>("back");
    ASSERT_NE(back, nullptr);
    // With the centre at the origin and axes along the world's, the way back gives 0 - 2 and 0 +
    // 2.
    fExpectVec(back->mMin, tVec3f(-2.f), "min");
    fExpectVec(back->mMax, tVec3f(2.f), "max");
    // Checks only that an instance is made; the conditional turns that into a number fEval can
    // read.
    EXPECT_FLOAT_EQ(fEval<f32>("Math.Sphere.Construct(Math.Vec3.Construct(1, 2, 3), 4) != null ? 1.0 : 0.0"),
                    1.f);
}
} // namespace
} // namespace Ekr::Math
