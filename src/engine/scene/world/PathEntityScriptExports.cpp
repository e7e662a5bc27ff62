#include "engine/scene/world/PathEntityScriptExports.hpp"

#include "engine/scene/world/tPathEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr
{
namespace
{
// A "PathEntity" instance over the point, or null.
tScriptObject fPathObject(tPathEntity* point)
{
    HSQUIRRELVM vm = fCurrentScriptVm();
    return point != nullptr && vm != nullptr ? fMakeScriptInstance<tPathEntity>(vm, point) : tScriptObject();
}
// An index outside the list gives null.
tScriptObject fScriptNextPoint(tPathEntity& point, s32 index)
{
    return fPathObject(index < 0 ? nullptr : point.fNextPoint(static_cast<u32>(index)));
}
tScriptObject fScriptPrevPoint(tPathEntity& point, s32 index)
{
    return fPathObject(index < 0 ? nullptr : point.fPrevPoint(static_cast<u32>(index)));
}
s32 fScriptNextPointCount(tPathEntity& point)
{
    return static_cast<s32>(point.fNextPointCount());
}
s32 fScriptPrevPointCount(tPathEntity& point)
{
    return static_cast<s32>(point.fPrevPointCount());
}
tScriptObject fScriptAsPathEntity(tEntity* entity)
{
    return fPathObject(fLogicCast<tPathEntity>(entity));
}
// The function is called with each next point, in list order; "this" is the root table. The
// list is copied first, so that a call that changes the links does not upset the walk.
void fScriptForEachNextPt(tPathEntity& point, const tScriptObject& function)
{
    tGrowableArray<tRefCounterPtr<tPathEntity>> next;
    for (u32 i = 0; i < point.fNextPointCount(); ++i)
    {
        next.fPushBack(tRefCounterPtr<tPathEntity>(point.fNextPoint(i)));
    }
    tScriptVm& vm = tScriptVm::fInstance();
    const tScriptFunction call(vm.fVm(), vm.fRootTable().fGetObject(), function.fGetObject());
    for (u32 i = 0; i < next.fCount(); ++i)
    {
        call.fCall(fPathObject(next[i].fGetRawPtr()));
    }
}
} // namespace

void fExportPathEntity(tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "PathEntity", tScriptDerivedClass<tPathEntity, tEntity, tScriptCountedAlloc<tPathEntity>>(vm.fVm())
                          .fFunc("NextPointCount", &fScriptNextPointCount)
                          .fFunc("NextPoint", &fScriptNextPoint)
                          .fFunc("PrevPointCount", &fScriptPrevPointCount)
                          .fFunc("PrevPoint", &fScriptPrevPoint)
                          .fStaticFunc("AsPathEntity", &fScriptAsPathEntity)
                          .fFunc("ForEachNextPt", &fScriptForEachNextPt));
}
} // namespace Ekr
