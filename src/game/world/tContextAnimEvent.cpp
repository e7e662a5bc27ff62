/*
 * Exposes the data of a context animation to scripts and lets them take their own copy of an
 * event. Animation names pass through a pair of template accessors that convert between
 * std::string and tStringPtr, while numbers and switches are bound straight to their members.
 * Convert tests the kind of the context it is given and returns a record by value, so later script
 * writes to that record leave the source event alone.
 */
#include "game/world/tContextAnimEvent.hpp"

#include "engine/scene/events/LogicEventScriptExports.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptTable.hpp"
#include "engine/script/tScriptVm.hpp"

#include <string>

namespace Gav
{
using Ekr::tScriptObject;
using Ekr::tStringPtr;

namespace
{
// A copy of the context when it is a context-animation event, else a record of defaults; the
// script owns the new record either way.
tContextAnimEvent fContextAnimConvert(const tScriptObject& context)
{
    if (const tContextAnimEvent* source =
            Ekr::fEventContextCast<tContextAnimEvent>(Ekr::fScriptEventContext(context)))
    {
        // The whole record is copied, including mRowScalar and mFilterTags, which have no script
        // property.
        return *source;
    }
    // The default record has JumpVel 1, Height 0 and its switches at 0, so a script cannot tell a
    // context of another kind from an event that holds just these values.
    return tContextAnimEvent();
}

// The animation names read as script strings; a script string written is interned.
template <tStringPtr tContextAnimEvent::*Member>
std::string fAnimGet(tContextAnimEvent& record)
{
    return std::string((record.*Member).fView());
}

// The member pointer is a template argument, so each instantiation is an ordinary function without
// state whose address can be given to fProp.
template <tStringPtr tContextAnimEvent::*Member>
void fAnimSet(tContextAnimEvent& record, const std::string& name)
{
    record.*Member = tStringPtr(name);
}
} // namespace

Ekr::Rtti::tClassId tContextAnimEvent::fKindClassId() noexcept
{
    // The function-local static asks for the id once, on the first call. fQueryDerived compares
    // against this value, so every call has to return the same one.
    static const Ekr::Rtti::tClassId id = Ekr::Rtti::fNewRunTimeClassId();
    return id;
}

void tContextAnimEvent::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    Ekr::tScriptDerivedClass<tContextAnimEvent, Ekr::tEventContext> binder(vm.fVm());
    // The quoted names are what scripts use, so changing one breaks the scripts that read it,
    // while the C++ members can be renamed freely.
    binder
        .fProp("AnimBegin", &fAnimGet<&tContextAnimEvent::mAnimBegin>,
               &fAnimSet<&tContextAnimEvent::mAnimBegin>)
        .fProp("AnimLoop", &fAnimGet<&tContextAnimEvent::mAnimLoop>, &fAnimSet<&tContextAnimEvent::mAnimLoop>)
        .fProp("AnimEnd", &fAnimGet<&tContextAnimEvent::mAnimEnd>, &fAnimSet<&tContextAnimEvent::mAnimEnd>)
        .fProp("AnimMoveTo", &fAnimGet<&tContextAnimEvent::mAnimMoveTo>,
               &fAnimSet<&tContextAnimEvent::mAnimMoveTo>)
        .fProp("AnimAlignTo", &fAnimGet<&tContextAnimEvent::mAnimAlignTo>,
               &fAnimSet<&tContextAnimEvent::mAnimAlignTo>)
        .fVar("DisablePhysics", &tContextAnimEvent::mDisablePhysics)
        .fVar("Jumping", &tContextAnimEvent::mJumping)
        .fVar("Pathing", &tContextAnimEvent::mPathing)
        .fVar("Teleport", &tContextAnimEvent::mTeleport)
        .fVar("JumpVel", &tContextAnimEvent::mJumpVel)
        .fVar("Height", &tContextAnimEvent::mHeight)
        .fVar("ForceAlign", &tContextAnimEvent::mForceAlign)
        .fStaticFunc("Convert", &fContextAnimConvert);
    vm.fRootTable().fBind("ContextAnimEvent", binder);
}
} // namespace Gav
