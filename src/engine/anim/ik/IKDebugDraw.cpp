/*
 * Turns a solved chain into debug lines and axes, taking every frame from model space to world
 * space by multiplying with `world` on the left.
 */
#include "engine/anim/ik/IKDebugDraw.hpp"

#include "engine/scene/render/tDebugDraw.hpp"

namespace Ekr::IK
{
void fDrawChain(const tGrowableArray<tJoint>& joints, const Math::tMat3f& world, const Math::tMat3f& marked,
                const Math::tMat3f& parent, const Math::tMat3f& target, bool rgbLinks)
{
    tDebugDraw* geometry = tDebugDraw::fInstance();
    if (geometry == nullptr)
    {
        return;
    }
    geometry->fAddAxes(world * marked, 0.5f, 0.5f);
    geometry->fAddLine((world * parent).fTranslation(), (world * target).fTranslation(),
                       Math::tVec4f(1.0f, 1.0f, 0.0f, 0.5f));
    for (u32 i = 0; i < joints.fCount(); ++i)
    {
        const Math::tMat3f frame = world * joints[i].mModelMatrix;
        geometry->fAddAxes(frame, 0.25f, 1.0f);
        // The last joint has no successor, so n joints give n - 1 links.
        if (i + 1 < joints.fCount())
        {
            Math::tVec4f colour(1.0f, 1.0f, 1.0f, 0.5f);
            if (rgbLinks)
            {
                // Starts from opaque black and raises one channel: link 0 is red, 1 green, 2 blue
                // and 3 red again.
                colour = Math::tVec4f(0.0f, 0.0f, 0.0f, 1.0f);
                colour[static_cast<int>(i % 3)] = 1.0f;
            }
            geometry->fAddLine((world * joints[i + 1].mModelMatrix).fTranslation(), frame.fTranslation(),
                               colour);
        }
    }
}
} // namespace Ekr::IK
