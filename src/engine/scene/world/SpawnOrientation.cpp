/*
 * Builds three rotation frames from two placement directions and walks an entity tree, giving each
 * entity the frame the installed query names for it. fOrientSpawned loads the query once, so one
 * walk uses the same query throughout, and it does nothing while none is installed. Children are
 * visited even when their parent takes no frame.
 */
#include "engine/scene/world/SpawnOrientation.hpp"

#include "engine/math/Math.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <atomic>

namespace Ekr
{
namespace
{
std::atomic<tSurfaceOrientationQuery> gQuery{nullptr};

Math::tVec3f fUnitOr(const Math::tVec3f& v, const Math::tVec3f& fallback) noexcept
{
    const f32 length = v.fLength();
    return Math::fAbs(length) <= 0.000001f ? fallback : v / length;
}

// The rotation whose Y axis is y, Z the normalised r x y (or +Z) and X = Y x Z.
Math::tMat3f fOrient(const Math::tVec3f& y, const Math::tVec3f& r) noexcept
{
    // When y lies along r the cross product is zero and +Z stands in. For y = r = (1, 0, 0) that
    // is still perpendicular to y, so X = Y x Z = (0, -1, 0) has unit length.
    const Math::tVec3f z = fUnitOr(r.fCross(y), Math::tVec3f(0.0f, 0.0f, 1.0f));
    Math::tMat3f m = Math::tMat3f::cIdentity;
    m.fSetXAxis(y.fCross(z));
    m.fSetYAxis(y);
    m.fSetZAxis(z);
    return m;
}

void fOrient(tEntity& entity, const tSpawnFrames& frames, tSurfaceOrientationQuery query)
{
    const u32 kind = query(entity);
    if (kind == 1)
    {
        entity.fMoveToXForm(frames.mFrames[1]);
    }
    else if (kind == 2 || kind == 3)
    {
        Math::tMat3f m = frames.mFrames[kind];
        m.fSetTranslation(entity.fGetMatrix().fTranslation());
        entity.fMoveToXForm(m);
    }
    for (u32 i = 0; i < entity.fChildCount(); ++i)
    {
        fOrient(*entity.fChild(i), frames, query);
    }
}
} // namespace

void fSetSurfaceOrientationQuery(tSurfaceOrientationQuery query) noexcept
{
    gQuery.store(query);
}

tSpawnFrames fSpawnFrames(const Math::tVec3f& a, const Math::tVec3f& b) noexcept
{
    const Math::tVec3f xAxis(1.0f, 0.0f, 0.0f);
    const Math::tVec3f fallback(0.0f, 1.0f, 0.0f);
    tSpawnFrames frames;
    frames.mFrames[0] = Math::tMat3f::cIdentity;
    frames.mFrames[2] = fOrient(fUnitOr(-a, fallback), xAxis);
    frames.mFrames[3] = fOrient(fUnitOr(b, fallback), xAxis);
    // Frame 3 has to be built by now, since its X axis gives frame 1 its heading.
    frames.mFrames[1] = fOrient(Math::tVec3f(0.0f, 1.0f, 0.0f), frames.mFrames[3].fXAxis());
    return frames;
}

void fOrientSpawned(tEntity& root, const Math::tVec3f& a, const Math::tVec3f& b)
{
    const tSurfaceOrientationQuery query = gQuery.load();
    if (query == nullptr)
    {
        return;
    }
    fOrient(root, fSpawnFrames(a, b), query);
}
} // namespace Ekr
