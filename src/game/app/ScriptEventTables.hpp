#pragma once

// The event records scripts build and read: the lobby's client-state message, the level-select
// status message, and the context a character's context animation is raised with.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/scene/events/tEventContext.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
struct tClientStateChange
{
    static constexpr Ekr::s32 cMessageType = 7;
    enum : Ekr::s32
    {
        cDropped = 0,
        cReadyRequest = 1,
        cReady = 2,
        cUnreadyRequest = 3,
        cAllowUnready = 4,
        cMenuStateRequest = 5,
        cQuit = 6,
    };

    Ekr::s32 mType = cMessageType;
    Ekr::s32 mState = 0;

    // "ClientStateChange" with "Set" and "State", and the "CLIENTSTATE_" constants.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
};

struct tLevelSelectStatus
{
    static constexpr Ekr::s32 cMessageType = 8;

    Ekr::s32 mType = cMessageType;
    Ekr::s32 mSelectedLevel = 0;
    Ekr::s32 mSelectingMode = 0;
    Ekr::s32 mSelectedMode = 0;
    Ekr::s32 mCurrentDlc = 0;

    static void fExportScriptInterface(Ekr::tScriptVm& vm);
};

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
