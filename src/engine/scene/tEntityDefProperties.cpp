/*
 * Describes four stored property structures to the reflection system and applies a definition's
 * block to a spawned entity. Both forms of fApplyTo work in the same order: the creation flags of
 * the spawn, then one name, then tags and enum values through fApplyTagsAndEnums. The block is
 * only read, so one definition can serve many entities.
 */
#include "engine/scene/tEntityDefProperties.hpp"

#include "engine/scene/tEntity.hpp"

namespace Ekr
{
namespace Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<tEntityCreationVisibilitySets>::fDescriptor()
{
    using T = tEntityCreationVisibilitySets;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // The member lists here end with an empty entry, and a structure without a base has just such
    // an entry in cBases. The quoted types need not match the C++ spelling: the Array field is
    // given as a tDynamicArray.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mSerializedVisibilitySets,
                        "tDynamicArray<tLoadInPlacePtrWrapper<tLoadInPlaceStringPtr> >"),
        EKR_RTTI_MEMBER(T, mVisibilitySet,
                        "tLoadInPlaceRuntimeObject<tRefCounterPtr<Gfx::tVisibilitySetRef> >"),
        {}};
    return fBuildClassDescriptor<T>("tEntityCreationVisibilitySets", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tEntityCreationFlags>::fDescriptor()
{
    using T = tEntityCreationFlags;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mRenderFlags, "u16"),
        EKR_RTTI_MEMBER(T, mCreateFlags, "u16"),
        EKR_RTTI_MEMBER(T, mVisibilitySet, "tEntityCreationVisibilitySets"),
        {}};
    return fBuildClassDescriptor<T>("tEntityCreationFlags", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tEntityDefProperties::tEnumProperty>::fDescriptor()
{
    using T = tEntityDefProperties::tEnumProperty;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mEnumKey, "u32"), EKR_RTTI_MEMBER(T, mEnumValue, "u32"), {}};
    return fBuildClassDescriptor<T>("tEntityDefProperties::tEnumProperty", tClassIdSource::fRunTime(), 0,
                                    cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tEntityDefProperties>::fDescriptor()
{
    using T = tEntityDefProperties;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // Kept by hand beside the struct in the header: a field added there needs an entry here, and
    // may shift the offsets its static_asserts check.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mName, "tLoadInPlaceStringPtr*"),
        EKR_RTTI_MEMBER(T, mScriptFile, "tLoadInPlaceResourcePtr*"),
        EKR_RTTI_MEMBER(T, mOnEntityCreateOverride, "tLoadInPlaceStringPtr*"),
        EKR_RTTI_MEMBER(T, mSkeletonFile, "tLoadInPlaceResourcePtr*"),
        EKR_RTTI_MEMBER(T, mBoneAttachment, "tLoadInPlaceStringPtr*"),
        EKR_RTTI_MEMBER(T, mCreationFlags, "tEntityCreationFlags"),
        EKR_RTTI_MEMBER(T, mTagProperties, "tTagPropertyList"),
        EKR_RTTI_MEMBER(T, mEnumProperties, "tEnumPropertyList"),
        {}};
    return fBuildClassDescriptor<T>("tEntityDefProperties", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}
} // namespace Rtti

namespace lip
{
namespace
{
// The stored name of a block, or null when the block names nothing.
const tLoadInPlaceStringPtr* fEntityDefName(const tEntityDefProperties& block) noexcept
{
    return block.mName.get();
}

// An entity that already has a name keeps it, so the caller must settle which name to pass before
// the call.
void fGiveEntityDefName(tEntity& entity, const tLoadInPlaceStringPtr* name)
{
    if (name == nullptr || !entity.fGetNameStr().fEmpty())
    {
        return;
    }
    // The image's string table holds the reference; the entity takes one of its own.
    entity.fSetName(tStringPtr(tStringPtr::fShareId(name->fStringId())));
}
} // namespace

bool tEntityDefProperties::fHasTag(u32 tag) const noexcept
{
    // Whole values are compared, so a block that lists only tag 37 does not have tag 5, although
    // both set the same bit on an entity.
    for (u32 i = 0; i < mTagProperties.fCount(); ++i)
    {
        if (mTagProperties[i] == tag)
        {
            return true;
        }
    }
    return false;
}

u32 tEntityDefProperties::fQueryEnumValue(u32 enumType) const noexcept
{
    for (u32 i = 0; i < mEnumProperties.fCount(); ++i)
    {
        if (mEnumProperties[i].mEnumKey == enumType)
        {
            return mEnumProperties[i].mEnumValue;
        }
    }
    return 0xFFFFFFFFu;
}

void tEntityDefProperties::fApplyTagsAndEnums(tEntity& entity) const
{
    for (u32 i = 0; i < mTagProperties.fCount(); ++i)
    {
        // The remainder keeps the shift below 32, past which it would be undefined. Tag 37 gives
        // 37 % 32 = 5 and so sets bit 5.
        entity.fAddGameTags(1u << (mTagProperties[i] % 32));
    }
    for (u32 i = 0; i < mEnumProperties.fCount(); ++i)
    {
        const tEnumProperty& pair = mEnumProperties[i];
        entity.fSetEnumValue(static_cast<s32>(pair.mEnumKey), static_cast<s32>(pair.mEnumValue));
    }
}

void tEntityDefProperties::fApplyTo(tEntity& entity, const tEntityCreationFlags& context) const
{
    // The flags come from the spawn's context, not from the block's own mCreationFlags, and only
    // the low eight bits pass: 0x0103 arrives as 0x03.
    entity.fApplyCreationFlags(static_cast<u8>(context.mRenderFlags));
    fGiveEntityDefName(entity, fEntityDefName(*this));
    fApplyTagsAndEnums(entity);
}

void tEntityDefProperties::fApplyTo(tEntity& entity, const tEntityDefProperties& override,
                                    const tEntityCreationFlags& context) const
{
    entity.fApplyCreationFlags(static_cast<u8>(context.mRenderFlags));
    const tLoadInPlaceStringPtr* name = fEntityDefName(override);
    // One name is chosen before any is given; giving this block's name first would shut out the
    // override's.
    fGiveEntityDefName(entity, name != nullptr ? name : fEntityDefName(*this));
    fApplyTagsAndEnums(entity);
    // Must come after this block's own values: enum type 3 set to 1 there and to 2 in the override
    // ends as 2.
    override.fApplyTagsAndEnums(entity);
}
} // namespace lip
} // namespace Ekr
