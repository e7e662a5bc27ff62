#include "engine/scene/breakables/t3dGridEntity.hpp"

#include "engine/rtti/tClassTable.hpp"
#include "engine/scene/files/tEntityDefProperties.hpp"
#include "engine/scene/world/tSpawnContext.hpp"

namespace Ekr
{
namespace Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<t3dGridEntityDef>::fDescriptor()
{
    using T = t3dGridEntityDef;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tEntityDef"), {}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mCellCounts, "Math::tVec3u"), {}};
    return fBuildClassDescriptor<T>("t3dGridEntityDef", tClassIdSource::fFixed(FixedId::t3dGridEntityDef), 1,
                                    cBases, cMembers);
}

namespace
{
void fGridEntitySpawn(const tEntityDef& def, const tSpawnRequest& request)
{
    if (request.mParent == nullptr)
    {
        return;
    }
    const auto& gridDef = reinterpret_cast<const t3dGridEntityDef&>(def);
    const tSpawnContext none;
    const tSpawnContext combined =
        fCombine(request.mContext != nullptr ? *request.mContext : none, def.mProperties.mCreationFlags);
    const tRefCounterPtr<t3dGridEntity> entity(
        new t3dGridEntity(def.mBounds, def.mObjectToLocal, gridDef.mCellCounts, &gridDef));
    def.mProperties.fApplyAndAttach(*entity, *request.mParent, combined);
}

constexpr tEntityDefOps cGridEntityDefOps{nullptr,           nullptr, nullptr, nullptr,
                                          &fGridEntitySpawn, nullptr, nullptr, nullptr};

struct tGridDefRegister
{
    tGridDefRegister() noexcept
    {
        fRegisterRecordClass(FixedId::t3dGridEntityDef,
                             fEntityDefRecordClass<t3dGridEntityDef>(&cGridEntityDefOps));
    }
} const cGridDefRegister;
} // namespace
} // namespace Rtti

const tLogicClassToken t3dGridEntity::cClassToken{"t3dGridEntity"};

t3dGridEntity::t3dGridEntity(const Math::tAabbf& objectBox, const Math::tMat3f& matrix,
                             const Math::tVec3u& cellCounts, const lip::t3dGridEntityDef* def)
    : tSpatialEntity(objectBox, 0xFFFF), mDef(def), mCellCounts(cellCounts)
{
    fMoveToXForm(matrix);
    fComputeBox();
}

tLogic* t3dGridEntity::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tSpatialEntity::fQueryDerived(token);
}

void t3dGridEntity::fOnMoved(bool recomputeRelative)
{
    tSpatialEntity::fOnMoved(recomputeRelative);
    fComputeBox();
}

void t3dGridEntity::fComputeBox()
{
    const Math::tMat3f& w = fGetMatrix();
    mBox.mCenter = w.fTranslation();
    for (int i = 0; i < 3; ++i)
    {
        const Math::tVec3f column = w.fColumn(i);
        const f32 length = column.fLength();
        mBox.mAxes[i] = length > 0.000001f ? column / length : column;
        mBox.mExtents[i] = length;
    }
}
} // namespace Ekr
