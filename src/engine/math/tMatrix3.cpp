#include "engine/math/tMatrix3.hpp"

#include "engine/math/tPRSXform.hpp"

namespace Ekr::Math
{
template <class t>
tMatrix3<t>::tMatrix3(const tQuaternion<t>& rotation, const tVector3<t>& position) noexcept
{
    rotation.fToMatrix(*this);
    this->fSetTranslation(position);
}

template <class t>
tMatrix3<t>::tMatrix3(const tPRSXform<t>& xform) noexcept
{
    xform.fToMatrix(*this);
}

template <class t>
tMatrix3<t> tMatrix3<t>::fInverse() const noexcept
{
    const t det = fDeterminant();
    if (fAbs(det) <= static_cast<t>(1e-4f))
        return tMatrix3(t(0), t(0), t(0), t(0), t(0), t(0), t(0), t(0), t(0), t(0), t(0), t(0));

    const t inv = t(1) / det;
    const tVector4<t>& a = mRow0;
    const tVector4<t>& b = mRow1;
    const tVector4<t>& c = mRow2;
    tMatrix3 r((b.y * c.z - b.z * c.y) * inv, (a.z * c.y - a.y * c.z) * inv, (a.y * b.z - a.z * b.y) * inv,
               t(0), (b.z * c.x - b.x * c.z) * inv, (a.x * c.z - a.z * c.x) * inv,
               (a.z * b.x - a.x * b.z) * inv, t(0), (b.x * c.y - b.y * c.x) * inv,
               (a.y * c.x - a.x * c.y) * inv, (a.x * b.y - a.y * b.x) * inv, t(0));
    r.fSetTranslation(-r.fXformVector(this->fTranslation()));
    return r;
}

template <class t>
void tMatrix3<t>::fSetOrientation(const tVector3<t>& direction, const tVector3<t>& hint) noexcept
{
    const tVector3<t> x = hint.fCross(direction).fNormalizeSafe(tVector3<t>::cXAxis);
    this->fSetZAxis(direction);
    this->fSetXAxis(x);
    this->fSetYAxis(direction.fCross(x));
}

template <class t>
void tMatrix3<t>::fSetOrientationZX(const tVector3<t>& direction, const tVector3<t>& hint) noexcept
{
    const tVector3<t> y = direction.fCross(hint).fNormalizeSafe(tVector3<t>::cYAxis);
    this->fSetZAxis(direction);
    this->fSetYAxis(y);
    this->fSetXAxis(y.fCross(direction));
}

template <class t>
void tMatrix3<t>::fSetOrientationXY(const tVector3<t>& direction, const tVector3<t>& hint) noexcept
{
    const tVector3<t> z = direction.fCross(hint).fNormalizeSafe(tVector3<t>::cZAxis);
    this->fSetXAxis(direction);
    this->fSetZAxis(z);
    this->fSetYAxis(z.fCross(direction));
}

template <class t>
void tMatrix3<t>::fSetOrientationXZ(const tVector3<t>& direction, const tVector3<t>& hint) noexcept
{
    const tVector3<t> y = hint.fCross(direction).fNormalizeSafe(tVector3<t>::cYAxis);
    this->fSetXAxis(direction);
    this->fSetYAxis(y);
    this->fSetZAxis(direction.fCross(y));
}

template <class t>
void tMatrix3<t>::fSetOrientationYX(const tVector3<t>& direction, const tVector3<t>& hint) noexcept
{
    const tVector3<t> z = hint.fCross(direction).fNormalizeSafe(tVector3<t>::cZAxis);
    this->fSetYAxis(direction);
    this->fSetZAxis(z);
    this->fSetXAxis(direction.fCross(z));
}

template <class t>
void tMatrix3<t>::fSetOrientationYZ(const tVector3<t>& direction, const tVector3<t>& hint) noexcept
{
    const tVector3<t> x = direction.fCross(hint).fNormalizeSafe(tVector3<t>::cXAxis);
    this->fSetYAxis(direction);
    this->fSetXAxis(x);
    this->fSetZAxis(x.fCross(direction));
}

template <class t>
void tMatrix3<t>::fNormalizeBasis() noexcept
{
    for (int i = 0; i < 3; ++i)
    {
        const tVector3<t> axis = this->fColumn(i);
        this->fSetColumn(i, axis * (t(1) / axis.fLength()));
    }
}

template <class t>
void tMatrix3<t>::fOrthonormalize(f32 epsilon) noexcept
{
    tVector3<t> axes[3] = {this->fXAxis(), this->fYAxis(), this->fZAxis()};
    t lengths[3];
    bool degenerate[3];
    int degenerateCount = 0;
    for (int i = 0; i < 3; ++i)
    {
        lengths[i] = axes[i].fLength();
        degenerate[i] = fWithin(lengths[i], t(0), epsilon);
        degenerateCount += degenerate[i] ? 1 : 0;
    }

    if (degenerateCount == 3)
    {
        this->fSetXAxis(tVector3<t>::cXAxis);
        this->fSetYAxis(tVector3<t>::cYAxis);
        this->fSetZAxis(tVector3<t>::cZAxis);
        return;
    }

    if (degenerateCount == 2)
    {
        // Rebuild the two lost axes around the survivor g, keeping the frame right-handed: the
        // next axis gets a = normalise(g × e) with e the world axis of g's smallest component,
        // the one after it g × a.
        const int survivor = !degenerate[0] ? 0 : (!degenerate[1] ? 1 : 2);
        const tVector3<t> g = axes[survivor] * (t(1) / lengths[survivor]);
        tVector3<t> e = tVector3<t>::cZeroVector;
        e[g.fMinAbsComponentIndex()] = t(1);
        const tVector3<t> a = g.fCross(e).fNormalize();
        this->fSetColumn(survivor, g);
        this->fSetColumn((survivor + 1) % 3, a);
        this->fSetColumn((survivor + 2) % 3, g.fCross(a));
        return;
    }

    for (int i = 0; i < 3; ++i)
    {
        if (degenerate[i])
        {
            // In right-handed order: X = Y × Z, Y = Z × X, Z = X × Y, from the axes as they were.
            const int j = (i + 1) % 3;
            const int k = (i + 2) % 3;
            this->fSetColumn(i, axes[j].fCross(axes[k]) / (lengths[j] * lengths[k]));
        }
        else
        {
            this->fSetColumn(i, axes[i] * (t(1) / lengths[i]));
        }
    }
}

template <class t>
bool tMatrix3<t>::fTurnTowards(const tVector3<t>& target, t scale, t rate) noexcept
{
    const t fraction = fMin(rate / static_cast<t>(1.f / 60.f) * scale, t(1));
    tVector3<t> z = this->fZAxis();
    z.fNormalizeSafe(tVector3<t>::cZAxis);
    tVector3<t> y = this->fYAxis();
    y.fNormalizeSafe(tVector3<t>::cYAxis);

    const tAxisAngle<t> turn(z, target, y);
    const t step = turn.mAngle * fraction;
    if (fWithin(step, t(0), 0.001f))
        return false;

    tQuaternion<t> rotation;
    rotation.fFromAxisAngle(turn.mAxis, step);
    fSetOrientation(rotation.fRotate(z), tVector3<t>::cYAxis);
    return true;
}

template struct tMatrix3<f32>;
template struct tMatrix3<f64>;
} // namespace Ekr::Math
