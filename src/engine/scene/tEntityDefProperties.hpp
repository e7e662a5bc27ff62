#pragma once

// The block of properties every stored entity definition starts with, and that a scene file
// carries for its own root: the name, game tags, enum values and creation flags a definition
// gives each entity it spawns. Used where it lies in the loaded image.

#include "engine/resource/tLoadInPlaceReferences.hpp"

namespace Ekr
{
class tEntity;

namespace lip
{
namespace Runtime
{
struct tVisibilitySetRef;
} // namespace Runtime

// The visibility sets an entity belongs to: the names the tools wrote, and at run time the
// shared set they resolve to.
struct tEntityCreationVisibilitySets
{
    Array<Ptr<tLoadInPlaceStringPtr>> mSerializedVisibilitySets;
    RuntimeObject<Runtime::tVisibilitySetRef, 4> mVisibilitySet;
};

// What a spawn hands down the tree; bit 0 of the create flags marks the creation override as
// inline script text.
struct tEntityCreationFlags
{
    u16 mRenderFlags;
    u16 mCreateFlags;
    tEntityCreationVisibilitySets mVisibilitySet;
};

struct tEntityDefProperties
{
    struct tEnumProperty
    {
        u32 mEnumKey;
        u32 mEnumValue;
    };

    // True when a tag value equals the tag (the first match from the front).
    bool fHasTag(u32 tag) const noexcept;
    // The value of the first pair of the enum type; 0xFFFFFFFF when there is none.
    u32 fQueryEnumValue(u32 enumType) const noexcept;

    // Gives the entity the creation flags of the spawn, the name (only when it has none yet),
    // the game tags and the enum values of this block.
    void fApplyTo(tEntity& entity, const tEntityCreationFlags& context) const;
    // The same with an override block: its name wins when set, and its tags and enum values
    // come after this block's, so its value wins for an enum type both give.
    void fApplyTo(tEntity& entity, const tEntityDefProperties& override,
                  const tEntityCreationFlags& context) const;

    Ptr<tLoadInPlaceStringPtr> mName;
    Ptr<tLoadInPlaceResourcePtr> mScriptFile;
    Ptr<tLoadInPlaceStringPtr> mOnEntityCreateOverride;
    Ptr<tLoadInPlaceResourcePtr> mSkeletonFile;
    Ptr<tLoadInPlaceStringPtr> mBoneAttachment;
    tEntityCreationFlags mCreationFlags;
    Array<u32> mTagProperties;
    Array<tEnumProperty> mEnumProperties;

private:
    void fApplyTagsAndEnums(tEntity& entity) const;
};

static_assert(sizeof(tEntityCreationVisibilitySets) == 12 && alignof(tEntityCreationVisibilitySets) == 4 &&
              offsetof(tEntityCreationVisibilitySets, mVisibilitySet) == 8);
static_assert(sizeof(tEntityCreationFlags) == 16 && offsetof(tEntityCreationFlags, mCreateFlags) == 2 &&
              offsetof(tEntityCreationFlags, mVisibilitySet) == 4);
static_assert(sizeof(tEntityDefProperties) == 52 && alignof(tEntityDefProperties) == 4);
static_assert(offsetof(tEntityDefProperties, mScriptFile) == 4 &&
              offsetof(tEntityDefProperties, mOnEntityCreateOverride) == 8 &&
              offsetof(tEntityDefProperties, mSkeletonFile) == 12 &&
              offsetof(tEntityDefProperties, mBoneAttachment) == 16 &&
              offsetof(tEntityDefProperties, mCreationFlags) == 20 &&
              offsetof(tEntityDefProperties, mTagProperties) == 36 &&
              offsetof(tEntityDefProperties, mEnumProperties) == 44);
static_assert(sizeof(tEntityDefProperties::tEnumProperty) == 8);
} // namespace lip
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::lip::tEntityCreationVisibilitySets)
EKR_RTTI_DECLARE(Ekr::lip::tEntityCreationFlags)
EKR_RTTI_DECLARE(Ekr::lip::tEntityDefProperties)
EKR_RTTI_DECLARE(Ekr::lip::tEntityDefProperties::tEnumProperty)
