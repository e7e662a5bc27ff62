/*
 * Publishes vectors, matrices, rectangles and shapes as classes in the script namespace "Math",
 * with scalar functions beside them and constants in the VM's constant table. Small wrappers give
 * the binder a plain signature for each operation, and one template adds the shared operations to
 * the three vector classes. Most wrappers return new values, but normalising, scaling, orienting
 * and setting a translation change the script's own object. Wrapping and circle quantising stand
 * outside the unnamed namespace, so native code can use them too.
 */
#include "engine/script/MathScriptApi.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tMatrix4.hpp"
#include "engine/math/tObb.hpp"
#include "engine/math/tRect.hpp"
#include "engine/math/tSphere.hpp"
#include "engine/math/tVector.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <cmath>

namespace Ekr::Math
{
namespace
{
// "Identity" hands script these two matrices themselves, not copies.
tMat3f gIdentity3(1.f);
// Both are writable and live as long as the program. A script that sets the Translation of the
// result therefore changes what later callers of "Identity" receive.
tMat4f gIdentity4(1.f);

// Yes-or-no answers go to script as the integers 1 and 0, which Squirrel accepts as conditions.
s32 fTruth(bool value) noexcept
{
    return value ? 1 : 0;
}

// Vector members shared by the three vector classes -----------------------------------------

template <class tVec>
tVec fAdd(const tVec& a, const tVec& b) noexcept
{
    return a + b;
}
template <class tVec>
tVec fSub(const tVec& a, const tVec& b) noexcept
{
    return a - b;
}
template <class tVec>
tVec fMul(const tVec& a, f32 s) noexcept
{
    return a * s;
}
template <class tVec>
tVec fDiv(const tVec& a, f32 s) noexcept
{
    return a / s;
}
template <class tVec>
tVec fNeg(const tVec& a) noexcept
{
    return -a;
}
template <class tVec>
f32 fLength(const tVec& a) noexcept
{
    return a.fLength();
}
template <class tVec>
f32 fLengthSquared(const tVec& a) noexcept
{
    return a.fLengthSquared();
}
template <class tVec>
f32 fDot(const tVec& a, const tVec& b) noexcept
{
    return a.fDot(b);
}
// Normalises the receiver (a vector shorter than 1e-6 stays as it is) and returns a copy.
template <class tVec>
tVec fNormalizeInPlace(tVec& a) noexcept
{
    return a.fNormalizeSafe();
}
template <class tVec>
s32 fIsZero(const tVec& a, f32 eps) noexcept
{
    // The index arrives as a compile-time constant, which fAt needs as its template argument. The
    // test is made for each component and not on the length: with eps 0.01 the vector (0.009,
    // 0.009) counts as zero, although its length is about 0.0127.
    bool zero = true;
    tVec::fEach([&](auto i) { zero = zero && fInBounds(a.template fAt<i>(), -eps, eps); });
    return fTruth(zero);
}
template <class tVec>
tVec fClone(const tVec& a) noexcept
{
    // Squirrel variables share an instance when they are assigned, so a script needs this to get a
    // vector it can change independently.
    return a;
}
template <class tVec>
tVec fLerpOf(const tVec& a, const tVec& b, f32 t) noexcept
{
    return fLerp(a, b, t);
}

// Adds the shared members to a binder that already has the class's own fields, and returns the
// same binder so that the call can stand inside fBind.
template <class tVec>
tScriptClass<tVec>& fVectorMembers(tScriptClass<tVec>& c)
{
    // The underscore names are the operator metamethods. Squirrel looks for them on the left
    // operand, so `v * 2.0` works and `2.0 * v` does not.
    return c.fStaticFunc("Lerp", &fLerpOf<tVec>)
        .fFunc("_add", &fAdd<tVec>)
        .fFunc("_sub", &fSub<tVec>)
        .fFunc("_mul", &fMul<tVec>)
        .fFunc("_div", &fDiv<tVec>)
        .fFunc("_unm", &fNeg<tVec>)
        .fFunc("Length", &fLength<tVec>)
        .fFunc("LengthSquared", &fLengthSquared<tVec>)
        .fFunc("Dot", &fDot<tVec>)
        .fFunc("Normalize", &fNormalizeInPlace<tVec>)
        .fFunc("IsZero", &fIsZero<tVec>)
        .fFunc("Clone", &fClone<tVec>);
}

tVec2f fVec2(f32 x, f32 y) noexcept
{
    return tVec2f(x, y);
}
tVec3f fVec3(f32 x, f32 y, f32 z) noexcept
{
    return tVec3f(x, y, z);
}
tVec4f fVec4(f32 x, f32 y, f32 z, f32 w) noexcept
{
    return tVec4f(x, y, z, w);
}
f32 fAngle(const tVec2f& v) noexcept
{
    return v.fAngle();
}
tVec3f fCross(const tVec3f& a, const tVec3f& b) noexcept
{
    return a.fCross(b);
}

// Matrices -----------------------------------------------------------------------------------

template <class tMat>
tVec3f fGetTranslation(const tMat& m) noexcept
{
    return m.fTranslation();
}
template <class tMat>
void fSetTranslation(tMat& m, const tVec3f& p) noexcept
{
    m.fSetTranslation(p);
}
template <class tMat>
f32 fDeterminant(const tMat& m) noexcept
{
    return m.fDeterminant();
}
tMat3f* fIdentity3() noexcept
{
    return &gIdentity3;
}
tMat4f* fIdentity4() noexcept
{
    return &gIdentity4;
}
void fSetScale(tMat3f& m, f32 s) noexcept
{
    // The factor multiplies the diagonal as it stands and leaves the other elements alone. On the
    // identity, a call with 2 and then one with 3 leave 6 on the diagonal.
    m.mRow0.x *= s;
    m.mRow1.y *= s;
    m.mRow2.z *= s;
}
// Turns the frame so that its Y axis runs along the direction, which is made unit length in
// place; the X axis is the hint the frame keeps nearest.
void fOrientYAxis(tMat3f& m, tVec3f& direction) noexcept
{
    // This is fNormalize and not the fNormalizeSafe behind the script's "Normalize", so the
    // direction must not be a zero vector.
    direction.fNormalize();
    m.fSetOrientationYX(direction, tVec3f::cXAxis);
}

// Rectangles ---------------------------------------------------------------------------------

tRect fRect(const tVec2f& position, const tVec2f& size) noexcept
{
    return tRect(position, size);
}
tRect fRectEx(f32 left, f32 top, f32 width, f32 height) noexcept
{
    return tRect(left, top, width, height);
}
f32 fWidth(const tRect& r) noexcept
{
    return r.mRight - r.mLeft;
}
f32 fHeight(const tRect& r) noexcept
{
    // y grows downwards, so the bottom is the larger value: top 10 and bottom 40 give a height of
    // 30.
    return r.mBottom - r.mTop;
}
s32 fRectContains(const tRect& r, const tVec2f& p) noexcept
{
    return fTruth(fInBounds(p.x, r.mLeft, r.mRight) && fInBounds(p.y, r.mTop, r.mBottom));
}
tVec2f fWidthHeight(const tRect& r) noexcept
{
    return tVec2f(fWidth(r), fHeight(r));
}
tVec2f fBarycentric(const tRect& r, f32 u, f32 v) noexcept
{
    // (0, 0) is the top left corner and (1, 1) the bottom right. With left 10 and width 200, a u
    // of 0.25 gives x = 60. Nothing is clamped, so values outside 0 to 1 give points outside the
    // rectangle.
    return tVec2f(r.mLeft + fWidth(r) * u, r.mTop + fHeight(r) * v);
}
tVec2f fBarycentricOf(const tRect& r, const tVec2f& uv) noexcept
{
    return fBarycentric(r, uv.x, uv.y);
}
tVec2f fCenter(const tRect& r) noexcept
{
    return fBarycentric(r, 0.5f, 0.5f);
}
f32 fAspectRatio(const tRect& r) noexcept
{
    // The height must not be 0. A rectangle of 200 x 100 gives 2.
    return fWidth(r) / fHeight(r);
}
tVec2f fTopLeft(const tRect& r) noexcept
{
    return tVec2f(r.mLeft, r.mTop);
}
tVec2f fTopRight(const tRect& r) noexcept
{
    return tVec2f(r.mRight, r.mTop);
}
tVec2f fBottomLeft(const tRect& r) noexcept
{
    return tVec2f(r.mLeft, r.mBottom);
}
tVec2f fBottomRight(const tRect& r) noexcept
{
    return tVec2f(r.mRight, r.mBottom);
}
// The largest rectangle of the proportions w : h centred in this one; `down` never scales it
// above w x h.
tRect fFitted(const tRect& r, f32 w, f32 h, bool down) noexcept
{
    const f32 width = fWidth(r);
    const f32 height = fHeight(r);
    // The scale is the smaller of the two side ratios, so that both sides fit. Fitting 50 x 50
    // into 200 x 100 gives 200 / 50 = 4 and 100 / 50 = 2, and 2 is taken. Neither w nor h may be
    // 0.
    f32 s = width / w;
    if (!(height / h > s))
    {
        s = height / h;
    }
    // Here 50 x 50 in 200 x 100 keeps its size with s = 1, while 400 x 100 still shrinks, with s =
    // 0.5.
    if (down && s > 1.f)
    {
        s = 1.f;
    }
    tRect fitted;
    // Half of the space left over goes on either side. With s = 2 from the example above, the
    // result is 100 wide and starts 50 to the right of the old left edge, while its top stays
    // where it was.
    fitted.mLeft = r.mLeft + (width - s * w) * 0.5f;
    fitted.mTop = r.mTop + (height - s * h) * 0.5f;
    // The far edges are measured from the new left and top, so these have to be set first.
    fitted.mRight = fitted.mLeft + s * w;
    fitted.mBottom = fitted.mTop + s * h;
    return fitted;
}
tRect fFit(const tRect& r, f32 w, f32 h) noexcept
{
    return fFitted(r, w, h, false);
}
tRect fFitSize(const tRect& r, const tVec2f& size) noexcept
{
    return fFitted(r, size.x, size.y, false);
}
tRect fFitDown(const tRect& r, f32 w, f32 h) noexcept
{
    return fFitted(r, w, h, true);
}
tRect fFitDownSize(const tRect& r, const tVec2f& size) noexcept
{
    return fFitted(r, size.x, size.y, true);
}

// Shapes -------------------------------------------------------------------------------------

tSpheref fSphere(const tVec3f& center, f32 radius) noexcept
{
    return tSpheref(center, radius);
}
tAabbf fAabb(const tVec3f& min, const tVec3f& max) noexcept
{
    return tAabbf(min, max);
}
tVec3f fAabbCenter(const tAabbf& box) noexcept
{
    return box.fComputeCenter();
}
tVec3f fAabbDiagonal(const tAabbf& box) noexcept
{
    return box.fComputeDiagonal();
}
s32 fAabbContains(const tAabbf& box, const tVec3f& p) noexcept
{
    return fTruth(box.fContains(p));
}
tObbf fObb(const tAabbf& box, const tMat3f& m) noexcept
{
    return tObbf(box, m);
}
tAabbf fObbToAabb(const tObbf& box) noexcept
{
    return box.fToAabb();
}

// Namespace functions ------------------------------------------------------------------------

f32 fScriptMax(f32 a, f32 b) noexcept
{
    // A comparison with NaN is false and then b is returned: Max(NaN, 1) gives 1, but Max(1, NaN)
    // gives NaN. fScriptMin behaves the same way.
    return a > b ? a : b;
}
f32 fScriptMin(f32 a, f32 b) noexcept
{
    return a < b ? a : b;
}
f32 fScriptAbs(f32 x) noexcept
{
    return x < 0.f ? -x : x;
}
f32 fScriptClamp(f32 x, f32 lo, f32 hi) noexcept
{
    return fClamp(x, lo, hi);
}
f32 fScriptSin(f32 x) noexcept
{
    // Angles are in radians. The result is worked out in double precision and rounded to f32 once,
    // as in the other functions here that use the standard library in this way.
    return static_cast<f32>(std::sin(static_cast<f64>(x)));
}
f32 fScriptCos(f32 x) noexcept
{
    return static_cast<f32>(std::cos(static_cast<f64>(x)));
}
f32 fScriptTan(f32 x) noexcept
{
    return static_cast<f32>(std::tan(static_cast<f64>(x)));
}
f32 fScriptPow(f32 base, f32 exponent) noexcept
{
    // A negative base with a fractional exponent gives NaN.
    return static_cast<f32>(std::pow(static_cast<f64>(base), static_cast<f64>(exponent)));
}
f32 fScriptLerp(f32 a, f32 b, f32 t) noexcept
{
    return fLerp(a, b, t);
}
f32 fRemap(f32 lo, f32 hi, f32 x) noexcept
{
    // The inverse of a lerp, with the value as the last argument: Remap(10, 20, 15) gives 0.5. It
    // is not clamped, so 25 gives 1.5, and hi must differ from lo.
    return (x - lo) / (hi - lo);
}
f32 fRemapMinimum(f32 x, f32 lo) noexcept
{
    // Squeezes the range 0 to 1 into lo to 1. With lo = 0.2, an x of 0 gives 0.2, 0.5 gives 0.6
    // and 1 stays 1.
    return (1.f - lo) * x + lo;
}
f32 fRound(f32 x) noexcept
{
    // Halves go upwards for negative numbers too: 2.5 gives 3 and -2.5 gives -2, where std::round
    // would give -3.
    return std::floor(x + 0.5f);
}
f32 fRoundUp(f32 x) noexcept
{
    return std::ceil(x);
}
f32 fRoundDown(f32 x) noexcept
{
    return std::floor(x);
}
s32 fIsOdd(s32 n) noexcept
{
    // The lowest bit also answers for negative numbers: -3 gives 1, while -3 % 2 would be -1.
    return n & 1;
}
s32 fIsEven(s32 n) noexcept
{
    // Inverting the bits flips the lowest one, so 4 gives 1 and 3 gives 0.
    return ~n & 1;
}

// Reads its count itself, so that a count of 0 raises instead of dividing by zero.
SQInteger fScriptQuantizeCircle(HSQUIRRELVM vm)
{
    SQFloat angle = 0.f;
    SQInteger count = 0;
    // Slot 1 holds `this`, so the script's arguments start at slot 2. A value that cannot be read
    // as a number raises an error before anything is worked out.
    if (SQ_FAILED(sq_getfloat(vm, 2, &angle)) || SQ_FAILED(sq_getinteger(vm, 3, &count)))
    {
        return sq_throwerror(vm, "QuantizeCircle takes an angle and a count");
    }
    if (count == 0)
    {
        return sq_throwerror(vm, "QuantizeCircle needs a count of at least 1");
    }
    sq_pushinteger(vm, static_cast<SQInteger>(fQuantizeCircle(angle, static_cast<u32>(count))));
    return 1;
}
} // namespace

// Shifts x by whole multiples of the range until it lies between lo and hi. hi has to be greater
// than lo, since a range of 0 makes fmod give NaN. The upper end wraps to the lower one: 360 in 0
// to 360 gives 0.
f32 fWrap(f32 x, f32 lo, f32 hi) noexcept
{
    const f32 range = hi - lo;
    f32 r = std::fmod(x - lo, range);
    // fmod keeps the sign of its first argument, so a value below lo leaves a negative remainder.
    // Wrapping -30 into 0 to 360 leaves -30, and adding the range gives 330.
    if (r < 0.f)
    {
        r += range;
    }
    return lo + r;
}

// Gives the index of the nearest of `count` equally spaced directions, with index 0 at angle 0.
// The count must be at least 1, which the script wrapper checks before it calls this.
u32 fQuantizeCircle(f32 angle, u32 count) noexcept
{
    // Wrapping first removes whole turns and negative angles, so the quotient below can be
    // converted to an unsigned number.
    const f32 a = fWrap(angle, 0.f, c2Pi);
    const f32 step = c2Pi / static_cast<f32>(count);
    // The added half makes floor choose the nearest step. Just below a full turn this reaches
    // `count` itself, and the modulo takes it back to 0: with count 4 the step is about 1.571, an
    // angle of 6.2 gives 3.95 + 0.5, floor makes it 4, and 4 % 4 is 0.
    return fTruncateSaturated<u32>(std::floor(a / step + 0.5f)) % count;
}

void fExportScriptInterface(tScriptVm& vm)
{
    HSQUIRRELVM sq = vm.fVm();
    tScriptTable& math = vm.fNamespace("Math");

    tScriptClass<tVec2f> vec2(sq);
    // The fields are bound by member pointer, so a script that writes v.x changes the native
    // vector directly.
    vec2.fVar("x", &tVec2f::x).fVar("y", &tVec2f::y).fStaticFunc("Construct", &fVec2).fFunc("Angle", &fAngle);
    math.fBind("Vec2", fVectorMembers(vec2));

    tScriptClass<tVec3f> vec3(sq);
    vec3.fVar("x", &tVec3f::x)
        .fVar("y", &tVec3f::y)
        .fVar("z", &tVec3f::z)
        .fStaticFunc("Construct", &fVec3)
        .fFunc("Cross", &fCross);
    math.fBind("Vec3", fVectorMembers(vec3));

    tScriptClass<tVec4f> vec4(sq);
    vec4.fVar("x", &tVec4f::x)
        .fVar("y", &tVec4f::y)
        .fVar("z", &tVec4f::z)
        .fVar("w", &tVec4f::w)
        .fStaticFunc("Construct", &fVec4);
    math.fBind("Vec4", fVectorMembers(vec4));

    // Reading Translation gives a copy, so `m.Translation.x = 1.0` leaves the matrix alone; a
    // script has to assign a whole vector. Determinant is given a getter and no setter.
    math.fBind("Mat3", tScriptClass<tMat3f>(sq)
                           .fProp("Translation", &fGetTranslation<tMat3f>, &fSetTranslation<tMat3f>)
                           .fProp("Determinant", &fDeterminant<tMat3f>)
                           .fStaticFunc("Identity", &fIdentity3)
                           .fFunc("SetScale", &fSetScale)
                           .fFunc("OrientYAxis", &fOrientYAxis));
    math.fBind("Mat4", tScriptClass<tMat4f>(sq)
                           .fProp("Translation", &fGetTranslation<tMat4f>, &fSetTranslation<tMat4f>)
                           .fProp("Determinant", &fDeterminant<tMat4f>)
                           .fStaticFunc("Identity", &fIdentity4));

    // The number after an overload is its count of script arguments: one for a Vec2, two for
    // separate floats. The four edges are stored fields, while the properties are worked out from
    // them at each read and so follow their changes.
    math.fBind("Rect", tScriptClass<tRect>(sq)
                           .fVar("Top", &tRect::mTop)
                           .fVar("Left", &tRect::mLeft)
                           .fVar("Bottom", &tRect::mBottom)
                           .fVar("Right", &tRect::mRight)
                           .fStaticFunc("Construct", &fRect)
                           .fStaticFunc("ConstructEx", &fRectEx)
                           .fFunc("Contains", &fRectContains)
                           .fProp("Width", &fWidth)
                           .fProp("Height", &fHeight)
                           .fProp("WidthHeight", &fWidthHeight)
                           .fOverload("Barycentric", &fBarycentricOf, 1)
                           .fOverload("Barycentric", &fBarycentric, 2)
                           .fProp("Center", &fCenter)
                           .fProp("AspectRatio", &fAspectRatio)
                           .fProp("TopLeft", &fTopLeft)
                           .fProp("TopRight", &fTopRight)
                           .fProp("BottomLeft", &fBottomLeft)
                           .fProp("BottomRight", &fBottomRight)
                           .fOverload("MakeCenterFittedRect", &fFitSize, 1)
                           .fOverload("MakeCenterFittedRect", &fFit, 2)
                           .fOverload("MakeCenterFittedDownRect", &fFitDownSize, 1)
                           .fOverload("MakeCenterFittedDownRect", &fFitDown, 2));

    math.fBind("Sphere", tScriptClass<tSpheref>(sq).fStaticFunc("Construct", &fSphere));
    // The two "Compute" members are properties, so a script reads them without parentheses.
    math.fBind("Aabb", tScriptClass<tAabbf>(sq)
                           .fStaticFunc("Construct", &fAabb)
                           .fProp("ComputeCenter", &fAabbCenter)
                           .fProp("ComputeDiagonal", &fAabbDiagonal)
                           .fFunc("Contains", &fAabbContains));
    math.fBind("Obb", tScriptClass<tObbf>(sq).fStaticFunc("Construct", &fObb).fFunc("ToAabb", &fObbToAabb));

    // The vector lerps have names of their own here, one for each type, while the vector classes
    // offer the same functions as "Lerp".
    math.fFunc("Max", &fScriptMax)
        .fFunc("Min", &fScriptMin)
        .fFunc("Abs", &fScriptAbs)
        .fFunc("Clamp", &fScriptClamp)
        .fFunc("Wrap", &fWrap)
        .fFunc("Sin", &fScriptSin)
        .fFunc("Cos", &fScriptCos)
        .fFunc("Tan", &fScriptTan)
        .fSquirrelFunc("QuantizeCircle", &fScriptQuantizeCircle)
        .fFunc("Lerp", &fScriptLerp)
        .fFunc("Lerp2", &fLerpOf<tVec2f>)
        .fFunc("Lerp3", &fLerpOf<tVec3f>)
        .fFunc("Lerp4", &fLerpOf<tVec4f>)
        .fFunc("Remap", &fRemap)
        .fFunc("RemapMinimum", &fRemapMinimum)
        .fFunc("Round", &fRound)
        .fFunc("RoundUp", &fRoundUp)
        .fFunc("RoundDown", &fRoundDown)
        .fFunc("IsOdd", &fIsOdd)
        .fFunc("IsEven", &fIsEven)
        .fFunc("Pow", &fScriptPow);

    // These stand outside the "Math" namespace, so scripts write MATH_PI without a prefix.
    // MATH_INFINITY is a large finite number: a value above 1e10 compares as greater than it.
    vm.fConstTable()
        .fConst("MATH_INFINITY", 1e10f)
        .fConst("MATH_PI", cPi)
        .fConst("MATH_2_PI", c2Pi)
        .fConst("MATH_PI_OVER_2", cPiOver2)
        .fConst("MATH_PI_OVER_4", 0.785398185f)
        .fConst("MATH_PI_OVER_8", 0.392699093f)
        .fConst("MATH_3_PI_OVER_2", 4.71238899f);
}
} // namespace Ekr::Math
