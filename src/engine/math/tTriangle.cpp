/*
 * Finds the triangle point nearest to a query. The minimum over the whole plane is sorted by
 * region; inside the triangle it is used directly, elsewhere the search moves to one edge and
 * clamps there.
 */
#include "engine/math/tTriangle.hpp"

namespace Ekr::Math
{
template <class t>
tVector3<t> tTriangle<t>::fClosestPoint(const tVector3<t>& query) const noexcept
{
    // Minimise |mA + s·E0 + t·E1 − query|² over the triangle s, t ≥ 0, s + t ≤ 1; s and t are
    // kept unnormalised (times det) until the region is known.
    const tVector3<t> e0 = mB - mA;
    const tVector3<t> e1 = mC - mA;
    const tVector3<t> diff = mA - query;
    const t a = e0.fDot(e0), b = e0.fDot(e1), c = e1.fDot(e1);
    const t d = diff.fDot(e0), e = diff.fDot(e1);
    const t det = a * c - b * b;
    // s and u are the weights of mB and mC; u is the t of the formula above.
    t s = b * e - c * d;
    t u = b * d - a * e;

    // The minimum along s + u = 1, as the weight of mB.
    auto edgeBC = [&] { return fClamp((c + e - b - d) / (a - t(2) * b + c), t(0), t(1)); };
    if (s + u < det)
    {
        // Both weights are negative, so the query is beyond mA; a negative d means the distance
        // falls along E0, so edge AB is searched.
        if (s < t(0) && u < t(0) && d < t(0))
        {
            u = t(0);
            s = fClamp(-d / a, t(0), t(1));
        }
        else if (s < t(0))
        {
            s = t(0);
            u = fClamp(-e / c, t(0), t(1));
        }
        else if (u < t(0))
        {
            u = t(0);
            s = fClamp(-d / a, t(0), t(1));
        }
        else
        {
            // Here s and u are not negative and their sum is below det, so det is positive.
            s /= det;
            u /= det;
        }
    }
    else if (s < t(0))
    {
        // The numerator of edgeBC is positive, so the nearest point on BC lies away from mC;
        // otherwise edge AC is searched.
        if (c + e > b + d)
        {
            s = edgeBC();
            u = t(1) - s;
        }
        else
        {
            s = t(0);
            u = fClamp(-e / c, t(0), t(1));
        }
    }
    else if (u < t(0))
    {
        if (a + d > b + e)
        {
            s = edgeBC();
            u = t(1) - s;
        }
        else
        {
            u = t(0);
            s = fClamp(-d / a, t(0), t(1));
        }
    }
    else
    {
        s = edgeBC();
        u = t(1) - s;
    }
    return mA + e0 * s + e1 * u;
}

template struct tTriangle<f32>;
template struct tTriangle<f64>;
} // namespace Ekr::Math
