/*
 * Turns a list of animations into key-frame tracks in the same order, all or none: one missing
 * animation empties the list again, so a caller never sees a partly built set.
 */
#include "game/anim/tGameAnimTrack.hpp"

namespace Gav::GameAnim
{
bool fBuildChildren(std::initializer_list<const Ekr::lip::tKeyFrameAnimation*> animations,
                    const Ekr::Anim::tKeyFrameTrackDesc& settings, Ekr::Anim::tAnimTrackList& children)
{
    children.fSetCount(0);
    for (const Ekr::lip::tKeyFrameAnimation* animation : animations)
    {
        if (animation == nullptr)
        {
            children.fSetCount(0);
            return false;
        }
        Ekr::Anim::tKeyFrameTrackDesc desc = settings;
        desc.mAnimation = animation;
        children.fPushBack(Ekr::Anim::tAnimTrackPtr(new Ekr::Anim::tKeyFrameTrack(desc)));
    }
    return true;
}
} // namespace Gav::GameAnim
