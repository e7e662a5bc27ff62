/*
 * Connects stored shape definitions to the run-time type system and to spawning. The two
 * descriptors list the fields of the record and of its visibility entries, and registration ties
 * the fixed class id to an operations table in which only the spawn slot is filled. A spawn
 * request therefore arrives at fShapeEntitySpawn, which merges creation flags, picks an entity
 * class by shape type and attaches the result to the parent. Other code gets from a general
 * definition to this one through fAsShapeEntityDef.
 */
#include "engine/scene/shapes/tShapeEntityDef.hpp"

#include "engine/rtti/tClassTable.hpp"
#include "engine/scene/files/tEntityDefProperties.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/shapes/tConvexHullEntity.hpp"
#include "engine/scene/shapes/tSphereEntity.hpp"
#include "engine/scene/world/tSpawnContext.hpp"

namespace Ekr
{
namespace Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<tShapeEntityDef::tPVSInformation>::fDescriptor()
{
    using T = tShapeEntityDef::tPVSInformation;
    // An empty entry ends each of these tables, so this one, holding nothing else, says the type
    // has no base.
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mSetName, "tLoadInPlaceStringPtr*"), EKR_RTTI_MEMBER(T, mInvert, "b32"), {}};
    return fBuildClassDescriptor<T>("tShapeEntityDef::tPVSInformation", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tShapeEntityDef>::fDescriptor()
{
    using T = tShapeEntityDef;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tEntityDef"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mShapeType, "tEnum<tShapeType,u8>"),
        EKR_RTTI_MEMBER(T, pad0, "u8"),
        EKR_RTTI_MEMBER(T, mStateMask, "u16"),
        fPointerWrapperMember(EKR_RTTI_MEMBER(T, mHull, "tLoadInPlacePtrWrapper<Math::tConvexHull>")),
        EKR_RTTI_MEMBER(T, mPotentialVisibility, "tDynamicArray<tPVSInformation>"),
        {}};
    return fBuildClassDescriptor<T>("tShapeEntityDef", tClassIdSource::fFixed(FixedId::tShapeEntityDef), 1,
                                    cBases, cMembers);
}

namespace
{
// Makes the entity of the definition's shape type, placed and flagged as the merged creation
// flags say, and hangs it below the parent.
void fShapeEntitySpawn(const tEntityDef& def, const tSpawnRequest& request)
{
    if (request.mParent == nullptr)
    {
        return;
    }
    const auto& shapeDef = reinterpret_cast<const tShapeEntityDef&>(def);
    const tSpawnContext none;
    // A request without a context is merged as if it carried a default-made one.
    const tSpawnContext combined =
        fCombine(request.mContext != nullptr ? *request.mContext : none, def.mProperties.mCreationFlags);
    // Flag 2 asks for a collision shape and flag 4 overrules it: 2 gives true, 6 gives false, 0
    // gives false.
    const bool makePhysics = (combined.mCreateFlags & 2u) != 0 && (combined.mCreateFlags & 4u) == 0;
    tRefCounterPtr<tShapeEntity> entity;
    switch (shapeDef.mShapeType)
    {
        case SHAPE_ENTITY_SPHERE:
            entity = tRefCounterPtr<tShapeEntity>(
                new tSphereEntity(shapeDef, def.mBounds, def.mObjectToLocal, makePhysics, request.mResource));
            break;
        case SHAPE_ENTITY_CONVEX_HULL:
            entity = tRefCounterPtr<tShapeEntity>(new tConvexHullEntity(
                shapeDef, def.mBounds, def.mObjectToLocal, makePhysics, request.mResource));
            break;
        // Boxes, cylinders, capsules and unknown values such as 9 all become a tBoxEntity.
        default:
            entity = tRefCounterPtr<tShapeEntity>(
                new tBoxEntity(shapeDef, def.mBounds, def.mObjectToLocal, makePhysics, request.mResource));
            break;
    }
    if (entity)
    {
        def.mProperties.fApplyAndAttach(*entity, *request.mParent, combined);
    }
}

constexpr tEntityDefOps cShapeEntityDefOps{nullptr, nullptr, nullptr, nullptr, &fShapeEntitySpawn,
                                           nullptr, nullptr, nullptr};

// Constructing the one static object registers the class during static initialisation, besides the
// explicit call at start-up.
struct tShapeDefRegister
{
    tShapeDefRegister() noexcept { fRegisterShapeEntityDef(); }
} const cShapeDefRegister;
} // namespace
} // namespace Rtti

void fRegisterShapeEntityDef() noexcept
{
    Rtti::fRegisterRecordClass(Rtti::FixedId::tShapeEntityDef,
                               fEntityDefRecordClass<lip::tShapeEntityDef>(&Rtti::cShapeEntityDefOps));
}

const lip::tShapeEntityDef* fAsShapeEntityDef(const lip::tEntityDef& def) noexcept
{
    // The class id is compared before the cast; the cast itself keeps the address, as the
    // tEntityDef is the first member of the record.
    return def.mClassId == Rtti::FixedId::tShapeEntityDef
               ? reinterpret_cast<const lip::tShapeEntityDef*>(&def)
               : nullptr;
}
} // namespace Ekr
