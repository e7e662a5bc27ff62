/*
 * Describes the path-point record for the class table and turns one into a live entity. The
 * registered spawn function combines the creation flags, has fMakePathEntity build the entity,
 * then applies the definition's properties and attaches it. The entity's source carries two
 * callbacks, through which bone binding and the second-pass script come back to those properties.
 */
#include "engine/scene/files/tPathEntityDef.hpp"

#include "engine/rtti/tClassTable.hpp"
#include "engine/scene/world/tPathEntity.hpp"
#include "engine/scene/world/tSpawnContext.hpp"

namespace Ekr
{
namespace Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<tPathEntityDef>::fDescriptor()
{
    using T = tPathEntityDef;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tEntityDef"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mGuid, "u32"), EKR_RTTI_MEMBER(T, mNextPoints, "tConnectionList"), {}};
    return fBuildClassDescriptor<T>("tPathEntityDef", tClassIdSource::fFixed(FixedId::tPathEntityDef), 1,
                                    cBases, cMembers);
}

namespace
{
void fPathEntitySpawn(const tEntityDef& def, const tSpawnRequest& request)
{
    // Without a parent there is nothing to attach to, so no entity is made.
    if (request.mParent == nullptr)
    {
        return;
    }
    // A request without a context is combined with a default one, so the definition's own creation
    // flags still count.
    const tSpawnContext none;
    const tSpawnContext combined =
        fCombine(request.mContext != nullptr ? *request.mContext : none, def.mProperties.mCreationFlags);
    // The cast is unchecked: it holds because this function is registered for the path class
    // alone. The local reference keeps the entity alive until it is attached.
    const tRefCounterPtr<tPathEntity> entity = fMakePathEntity(reinterpret_cast<const tPathEntityDef&>(def));
    def.mProperties.fApplyAndAttach(*entity, *request.mParent, combined);
}

// The slots are positional; spawning is the fifth.
constexpr tEntityDefOps cPathEntityDefOps{nullptr,           nullptr, nullptr, nullptr,
                                          &fPathEntitySpawn, nullptr, nullptr, nullptr};

struct tPathDefRegister
{
    tPathDefRegister() noexcept { fRegisterPathEntityDef(); }
} const cPathDefRegister;
} // namespace
} // namespace Rtti

namespace
{
void fBindPathToBone(tEntity& point, const lip::tEntityDef& def, tSceneSkeleton* skeleton)
{
    def.mProperties.fAttachToBone(point, skeleton);
}

void fAfterPathLinking(tEntity& point, const lip::tEntityDef& def)
{
    def.mProperties.fRunSecondPassScript(point);
}
} // namespace

void fRegisterPathEntityDef() noexcept
{
    Rtti::fRegisterRecordClass(Rtti::FixedId::tPathEntityDef,
                               fEntityDefRecordClass<lip::tPathEntityDef>(&Rtti::cPathEntityDefOps));
}

const lip::tPathEntityDef* fAsPathEntityDef(const lip::tEntityDef& def) noexcept
{
    return def.mClassId == Rtti::FixedId::tPathEntityDef ? reinterpret_cast<const lip::tPathEntityDef*>(&def)
                                                         : nullptr;
}

tRefCounterPtr<tPathEntity> fMakePathEntity(const lip::tPathEntityDef& def)
{
    tPathPointSource source;
    source.mDefinition = &def.base;
    source.mGuid = def.mGuid;
    source.mNextGuids = def.mNextPoints.fBegin();
    source.mNextGuidCount = def.mNextPoints.fCount();
    source.mBindToBone = &fBindPathToBone;
    source.mAfterLinking = &fAfterPathLinking;
    tRefCounterPtr<tPathEntity> entity(new tPathEntity(source));
    // Placed here, so callers receive an entity already standing at the stored transform.
    entity->fMoveToXForm(def.base.mObjectToLocal);
    return entity;
}
} // namespace Ekr
