#pragma once

// One obstacle that blocked a character proxy: a rigid body, kept with its shapes' local boxes
// so that it is tested where the body is at the time of the test, or a fixed box of static
// geometry in world space. The proxy keeps its newest obstacles in a ring.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tAabb.hpp"

namespace Ekr
{
class tBody;
class tRigidBody;

class tCharacterObstacle
{
public:
    enum eKind : s32
    {
        cKindBody = 0,
        cKindBox = 1,
    };

    // No body, no boxes.
    tCharacterObstacle() noexcept = default;
    explicit tCharacterObstacle(tRigidBody* body);
    explicit tCharacterObstacle(const Math::tAabbf& box) noexcept;

    // Whether a shape of the body, carried a quarter of its box's horizontal diagonal along the
    // direction and shrunk by a quarter of its smallest extent on every side, overlaps the
    // obstacle. Shapes outside a world are skipped.
    bool fBlocks(const tBody& body, const Math::tVec3f& direction) const noexcept;

    s32 fKind() const noexcept { return mKind; }
    tRigidBody* fBody() const noexcept { return mBody.fGetRawPtr(); }
    const Math::tAabbf& fBox() const noexcept { return mBox; }

private:
    s32 mKind = cKindBox;
    tRefCounterPtr<tRigidBody> mBody;
    // In the body's frame.
    tGrowableArray<Math::tAabbf> mBoxes;
    Math::tAabbf mBox{Math::tVec3f(0.f), Math::tVec3f(0.f)};
};
} // namespace Ekr
