#pragma once

// Timed events that animations carry, and that tracks post into their skeleton's event list
// while the skeleton advances on a run-list worker. At the end of the skeleton's second step, on
// the main thread, every posted event reaches every logic that listens to the skeleton as a
// logic event whose context (script "Anim.KeyFrameEventContext") holds the event. Contexts come
// from a pool of their own: every listener gets one per event per frame.

#include "engine/base/core/Types.hpp"
#include "engine/base/memory/tPooledObject.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/scene/events/tEventContext.hpp"

namespace Ekr
{
namespace Anim
{
struct tKeyFrameEvent
{
    // The key time on the posting track, and that track's weight when it posted.
    f32 mTime = 0.0f;
    f32 mWeight = 0.0f;
    // The logic-event id under which the event is delivered.
    s32 mEventId = -1;
    // The event's name; empty for events without one.
    tStringPtr mTag;
    u32 mType = 0;
};

// The event type scripts see as ANIM_REACHED_END_ONE_SHOT.
inline constexpr u32 cReachedEndOneShotEventType = 0x80001;

// The logic-event id of animation events: -1 until the game's start-up sets it (to 1).
s32 fKeyFrameEventId() noexcept;
void fSetKeyFrameEventId(s32 id) noexcept;
} // namespace Anim

class tKeyFrameEventContext;
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::tKeyFrameEventContext)

namespace Ekr
{
class tKeyFrameEventContext : public tEventContextOf<tKeyFrameEventContext, Anim::tKeyFrameEvent>,
                              public tPooledObject<tKeyFrameEventContext, 64, 1>
{
public:
    static constexpr const char* cPoolName = "tKeyFrameEventContext";
    static constexpr Rtti::tClassId cKindClassId = 0xE1152238;
    static Rtti::tClassId fKindClassId() noexcept { return cKindClassId; }

    using tEventContextOf::tEventContextOf;
    using tPooledObject::operator new;
    using tPooledObject::operator delete;
};
} // namespace Ekr
