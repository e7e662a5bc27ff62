#pragma once

// The block of properties every stored entity definition starts with, and that a scene file
// carries for its own root: the name, game tags, enum values and creation flags a definition
// gives each entity it spawns. Used where it lies in the loaded image.

#include "engine/resource/lip/tLoadInPlaceReferences.hpp"
#include "engine/scene/render/tVisibilitySetRef.hpp"
#include "engine/scene/world/tSpawnContext.hpp"

namespace Ekr
{
class tEntity;
class tSceneSkeleton;

namespace lip
{
namespace Runtime
{
struct tVisibilitySetRef;
} // namespace Runtime

// The visibility sets an entity belongs to: the names the tools wrote, and at run time the
// shared set they resolve to (a side object holding one count on it).
struct tEntityCreationVisibilitySets
{
    Array<Ptr<tLoadInPlaceStringPtr>> mSerializedVisibilitySets;
    Slot<Runtime::tVisibilitySetRef> mVisibilitySet;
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
    void fApplyTo(tEntity& entity, const tSpawnContext& context) const;
    // The same with an override block: its name wins when set, and its tags and enum values
    // come after this block's, so its value wins for an enum type both give.
    void fApplyTo(tEntity& entity, const tEntityDefProperties& override, const tSpawnContext& context) const;

    // Runs the creation override (a global function's name, or inline text that sees the
    // entity as "self") or else the script file's creation function. True when the block
    // names either, whether or not anything ran.
    bool fRunCreateScript(tEntity& entity) const;
    // The override block's creation script, and this block's only when the override names none.
    void fRunCreateScript(tEntity& entity, const tEntityDefProperties& override) const;
    // The script file's placement and second-pass functions; the two-block forms take the
    // override's script file when it names one.
    void fRunPlacedScript(tEntity& entity) const;
    void fRunPlacedScript(tEntity& entity, const tEntityDefProperties& override) const;
    void fRunSecondPassScript(tEntity& entity) const;
    void fRunSecondPassScript(tEntity& entity, const tEntityDefProperties& override) const;
    // How every plain definition's spawn ends: properties, creation script, attachment below
    // the parent (deferred in a scene graph), placement script.
    void fApplyAndAttach(tEntity& entity, tEntity& parent, const tSpawnContext& context) const;
    // Hangs the entity on the named bone of the skeleton, through the animation system's hook.
    void fAttachToBone(tEntity& entity, tSceneSkeleton* skeleton) const;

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
    void fRunStandardExport(tEntity& entity, u32 slot) const;
};

// The shared set a stored collection holds at run time, or null (the state after loading).
Gfx::tVisibilitySetRef* fHeldVisibilitySet(const tEntityCreationVisibilitySets& sets) noexcept;
// Makes the collection hold the set (one count); nothing happens when it holds that set
// already, and null releases the one it holds.
void fSetVisibilitySet(tEntityCreationVisibilitySets& sets, Gfx::tVisibilitySetRef* set);
// Releases the held set. The stored names belong to the image and stay.
void fClear(tEntityCreationVisibilitySets& sets) noexcept;
// The names of a stored collection (those of its held set when it holds one), appended to
// the list where it does not hold them yet.
void fAppendNames(const tEntityCreationVisibilitySets& sets, tGrowableArray<tStringPtr>& names);
// The set a stored collection holds, else the one it names (from the registry, which keeps it
// alive).
Gfx::tVisibilitySetRef* fVisibilitySet(const tEntityCreationVisibilitySets& sets);
// A spawn's collection merged with a stored one, as a collection that holds a set and no
// names: the spawn's set when the stored collection holds and names nothing, the stored one's
// set when the spawn's holds and names nothing, else the registry's set of the spawn's names
// followed by the stored ones (each name once).
Gfx::tVisibilitySetCollection fMerge(const Gfx::tVisibilitySetCollection& context,
                                     const tEntityCreationVisibilitySets& other);
// A definition's flags combined with the context it was spawned with: flags ORed, bit 0 of the
// create flags cleared, visibility sets merged.
tSpawnContext fCombine(const tSpawnContext& context, const tEntityCreationFlags& own);

// What attaching an entity to a bone does; the animation system installs it. Without one,
// bone attachments are ignored.
using tBoneAttachHook = void (*)(tEntity& entity, tSceneSkeleton& skeleton, const tStringPtr& bone,
                                 bool attachMode);
void fSetBoneAttachHook(tBoneAttachHook hook) noexcept;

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
