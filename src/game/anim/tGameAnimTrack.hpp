#pragma once

// What the game's own animation tracks share: each is a blend track whose children are key-frame
// tracks of the animations its description names, and whose step reads a game object (a vehicle,
// soldier, turret or weapon) and sets its children's blend scales before they advance. A
// description holds its animations and game object as plain pointers; a push builds an
// independent track from the description's settings at that moment.
//
// A push refuses (pushes nothing and says why) when the game object or an animation is missing;
// the script face turns the refusal into a script error.

#include "engine/anim/keyframe/tKeyFrameTrack.hpp"
#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"
#include "engine/anim/tracks/tBlendTrack.hpp"

#include <initializer_list>

namespace Gav::GameAnim
{
// Key-frame tracks of the animations in order, each from a copy of `settings` with the
// animation set; false, with `children` left empty, when an animation is missing.
bool fBuildChildren(std::initializer_list<const Ekr::lip::tKeyFrameAnimation*> animations,
                    const Ekr::Anim::tKeyFrameTrackDesc& settings, Ekr::Anim::tAnimTrackList& children);

// The children from default key-frame descriptions, the track built from them and the
// description, pushed on top of the skeleton. Null, with nothing pushed, when the game object or
// an animation is missing; else the pushed track.
template <class tTrack, class tDesc>
tTrack* fPushTrack(const tDesc& desc, Ekr::Anim::tAnimatedSkeleton& skeleton, const void* gameObject,
                   std::initializer_list<const Ekr::lip::tKeyFrameAnimation*> animations,
                   const Ekr::Anim::tKeyFrameTrackDesc& settings = Ekr::Anim::tKeyFrameTrackDesc())
{
    Ekr::Anim::tAnimTrackList children;
    if (gameObject == nullptr || !fBuildChildren(animations, settings, children))
    {
        return nullptr;
    }
    const Ekr::tRefCounterPtr<tTrack> track(new tTrack(children, desc));
    skeleton.fPushTrack(track.fGetRawPtr());
    return track.fGetRawPtr();
}
} // namespace Gav::GameAnim
