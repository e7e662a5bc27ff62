// The light definition of scene files: its record's descriptor and the spawn of its light.

#include "engine/gfxscene/LightRecords.hpp"
#include "engine/gfxscene/tLightEntity.hpp"
#include "engine/rtti/tLoadInPlaceFactory.hpp"

#include <mutex>

namespace Ekr
{
namespace
{
// Builds the light from its record in three steps: construct it with placement, description and
// name, copy the shadow and flare settings, then let the record's common properties attach it
// below the requested parent.
void fLightSpawn(const lip::tEntityDef& def, const tSpawnRequest& request)
{
    // This function is reached through the operations registered for light records, so def is the
    // base at the start of a tLightEntityDef.
    const auto& lightDef = reinterpret_cast<const lip::tLightEntityDef&>(def);
    // Without a parent there is nothing to attach to, so the request ends before a light is
    // allocated.
    if (request.mParent == nullptr)
    {
        return;
    }
    const lip::tLoadInPlaceStringPtr* stored = def.mProperties.mName.get();
    // A record without a name gives an empty string, passed on as null below, so such a light
    // makes no dev variables.
    const tStringPtr name =
        stored != nullptr ? tStringPtr(tStringPtr::fShareId(stored->fStringId())) : tStringPtr();
    tRefCounterPtr<Gfx::tLightEntity> entity(new Gfx::tLightEntity(def.mObjectToLocal, lightDef.mLightDesc,
                                                                   name.fEmpty() ? nullptr : name.fCStr()));
    entity->fSetCastsShadows(lightDef.mCastsShadows != 0);
    entity->fSetShadowIntensity(lightDef.mShadowIntensity);
    entity->fSetShadowBlur(lightDef.mShadowBlur);
    // The key has to be set before the light is attached, because flares are made on spawn for a
    // light that has one.
    entity->fSetLenseFlareKey(lightDef.mLenseFlareKey);
    // Used when the request has no context, so that the record's creation flags can be combined in
    // either case.
    const tSpawnContext none;
    def.mProperties.fApplyAndAttach(
        *entity, *request.mParent,
        fCombine(request.mContext != nullptr ? *request.mContext : none, def.mProperties.mCreationFlags));
}

const tEntityDefOps cLightEntityDefOps = []
{
    tEntityDefOps ops;
    ops.mSpawn = &fLightSpawn;
    return ops;
}();

// Registers the record during static initialisation. It stands below cLightEntityDefOps so that
// the spawn operation is filled in first; explicit calls later are absorbed by the once flag.
struct tLightDefRegister
{
    tLightDefRegister() noexcept { fRegisterLightEntityDef(); }
} const cLightDefRegister;
} // namespace

void fRegisterLightEntityDef() noexcept
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       Gfx::tLightEntity::fLightSpatialSet();
                       Rtti::fRegisterRecordClass(
                           Rtti::FixedId::tLightEntityDef,
                           fEntityDefRecordClass<lip::tLightEntityDef>(&cLightEntityDefOps));
                       Rtti::fRegisterRecordFactory<lip::tLightEntityDef>();
                   });
}

// Compares the stored class id, with no dynamic type involved, and returns null for a record of
// another class.
const lip::tLightEntityDef* fAsLightEntityDef(const lip::tEntityDef& def) noexcept
{
    return def.mClassId == Rtti::FixedId::tLightEntityDef
               ? reinterpret_cast<const lip::tLightEntityDef*>(&def)
               : nullptr;
}

namespace Rtti
{
template <>
const tClassDescriptor& tDescribe<lip::tLightEntityDef>::fDescriptor()
{
    using T = lip::tLightEntityDef;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tEntityDef"), {}};
    // The padding bytes are listed too, so the members account for the four bytes between the
    // description and the 32-bit flare key.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mLightDesc, "tLight"),
                                                     EKR_RTTI_MEMBER(T, mCastsShadows, "b8"),
                                                     EKR_RTTI_MEMBER(T, pad0, "u8"),
                                                     EKR_RTTI_MEMBER(T, pad1, "b8"),
                                                     EKR_RTTI_MEMBER(T, pad2, "b8"),
                                                     EKR_RTTI_MEMBER(T, mLenseFlareKey, "u32"),
                                                     EKR_RTTI_MEMBER(T, mShadowIntensity, "f32"),
                                                     EKR_RTTI_MEMBER(T, mShadowBlur, "f32"),
                                                     {}};
    return fBuildClassDescriptor<T>("Gfx::tLightEntityDef", tClassIdSource::fFixed(FixedId::tLightEntityDef),
                                    1, cBases, cMembers);
}
} // namespace Rtti
} // namespace Ekr
