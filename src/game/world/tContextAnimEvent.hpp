#pragma once

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/scene/events/tEventContext.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
// What a character's context animation plays and how it moves: the animations from the
// context-animation table's row, its filter tags and its switches.
class tContextAnimEvent : public Ekr::tEventContext
{
public:
    // Unique within the run; never stored.
    static Ekr::Rtti::tClassId fKindClassId() noexcept;

    Ekr::Rtti::tClassId fClassId() const noexcept override { return fKindClassId(); }
    Ekr::u32 fSize() const noexcept override { return sizeof(tContextAnimEvent); }
    tEventContext* fQueryDerived(Ekr::Rtti::tClassId id) noexcept override
    {
        return id == fKindClassId() || id == cClassId ? this : nullptr;
    }

    Ekr::tStringPtr mAnimBegin;
    Ekr::tStringPtr mAnimLoop;
    Ekr::tStringPtr mAnimEnd;
    Ekr::tStringPtr mAnimMoveTo;
    Ekr::tStringPtr mAnimAlignTo;
    Ekr::tGrowableArray<Ekr::tStringPtr> mFilterTags;
    Ekr::s32 mDisablePhysics = 0;
    Ekr::s32 mJumping = 0;
    Ekr::s32 mPathing = 0;
    Ekr::s32 mTeleport = 0;
    Ekr::f32 mRowScalar = 1.0f;
    Ekr::f32 mJumpVel = 1.0f;
    Ekr::f32 mHeight = 0.0f;
    Ekr::s32 mForceAlign = 0;

    // "ContextAnimEvent", derived from "EventContext", with its members and "Convert".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
};
} // namespace Gav
