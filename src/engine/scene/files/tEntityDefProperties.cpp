/*
 * Applies the property block of a stored definition to a live entity and works out its visibility
 * sets. fApplyAndAttach shows the full course: creation flags, name, tags and enum values, then
 * the create script, the parent and the placed script. The overloads with an override let a second
 * block's name and script win, while the tags and enum values of both are applied. Bone attachment
 * goes through a hook set from outside, and the visibility functions prefer a run-time set over
 * the stored names.
 */
#include "engine/scene/files/tEntityDefProperties.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/lip/tHandleTable.hpp"
#include "engine/resource/lip/tScriptFile.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/ScriptFiles.hpp"
#include "engine/script/tScriptVm.hpp"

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

// The first name given stays: an entity that already has one keeps it, and a block without a name
// changes nothing.
void fGiveEntityDefName(tEntity& entity, const tLoadInPlaceStringPtr* name)
{
    if (name == nullptr || !entity.fGetNameStr().fEmpty())
    {
        return;
    }
    // The image's string table holds the reference; the entity takes one of its own.
    entity.fSetName(tStringPtr(tStringPtr::fShareId(name->fStringId())));
}

// Null until fSetBoneAttachHook is called; until then fAttachToBone does nothing.
tBoneAttachHook gBoneAttachHook = nullptr;

// The text of a stored string; a string without run-time text reads as "".
tStringPtr fEntityDefText(const tLoadInPlaceStringPtr& text)
{
    return tStringPtr(tStringPtr::fShareId(text.fStringId()));
}

// The loaded script file a block names, with the resource that keeps it; null when the block
// names none, the depot has no such file or it has not loaded.
const tScriptFile* fEntityDefScriptFile(const tEntityDefProperties& block, tResourcePtr& holder)
{
    const tLoadInPlaceResourcePtr* entry = block.mScriptFile.get();
    tResourceDepot* depot = fSceneDepot();
    if (entry == nullptr || depot == nullptr)
    {
        return nullptr;
    }
    // The resource may be found without its file being loaded, so the holder can be set while the
    // result is null. The file belongs to the resource, so the caller must keep the holder while
    // using it.
    holder =
        depot->fQuery({entry->base.mClassId, tFilePathPtr(tFilePathPtr::fShareId(entry->base.fPathId()))});
    return holder ? holder->fFileAs<tScriptFile>(holder->fId().mClassId) : nullptr;
}

void fCallDefScriptWithEntity(const tScriptFunction& function, tEntity& entity)
{
    if (!function.fIsNull())
    {
        function.fCall(fEntityScriptObject(&entity));
    }
}
} // namespace

void fSetBoneAttachHook(tBoneAttachHook hook) noexcept
{
    gBoneAttachHook = hook;
}

bool tEntityDefProperties::fHasTag(u32 tag) const noexcept
{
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
    // The first pair with the key decides. 0xFFFFFFFF reports an absent key, so a stored value of
    // that size would read the same as none.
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
        // Tags fold into 32 bits: tags 5 and 37 both give bit 5, the value 32. The modulo also
        // keeps the shift below the type's width, beyond which C++ leaves it undefined. fHasTag
        // compares full numbers and still tells the two apart.
        entity.fAddGameTags(1u << (mTagProperties[i] % 32));
    }
    for (u32 i = 0; i < mEnumProperties.fCount(); ++i)
    {
        const tEnumProperty& pair = mEnumProperties[i];
        entity.fSetEnumValue(static_cast<s32>(pair.mEnumKey), static_cast<s32>(pair.mEnumValue));
    }
}

void tEntityDefProperties::fApplyTo(tEntity& entity, const tSpawnContext& context) const
{
    entity.fApplyCreationFlags(context);
    fGiveEntityDefName(entity, fEntityDefName(*this));
    fApplyTagsAndEnums(entity);
}

// The name comes from the override if it has one, else from this block, and an entity already
// named keeps its own. The override's tags and enum values are applied second, so for a key in
// both blocks its value is the last one set.
void tEntityDefProperties::fApplyTo(tEntity& entity, const tEntityDefProperties& override,
                                    const tSpawnContext& context) const
{
    entity.fApplyCreationFlags(context);
    const tLoadInPlaceStringPtr* name = fEntityDefName(override);
    fGiveEntityDefName(entity, name != nullptr ? name : fEntityDefName(*this));
    fApplyTagsAndEnums(entity);
    override.fApplyTagsAndEnums(entity);
}

// The result says whether this block names a create script, not whether one ran: an empty text or
// a file that is not loaded still gives true. The text override is looked at first, and when it
// exists the script file's create export is not run.
bool tEntityDefProperties::fRunCreateScript(tEntity& entity) const
{
    if (const tLoadInPlaceStringPtr* override = mOnEntityCreateOverride.get())
    {
        tScriptVm& vm = tScriptVm::fInstance();
        const tStringPtr text = fEntityDefText(*override);
        // Bit 0 says how to read the text: set, it is source to compile and run; clear, it is the
        // name of a function in the root table, called with the entity.
        if ((mCreationFlags.mCreateFlags & 1u) != 0)
        {
            // "self" is the entity for this run only: what the root table held before comes
            // back, so that no global is left naming an entity that may die.
            tScriptRootTable& root = vm.fRootTable();
            tScriptObject previous;
            // Remembers whether the slot existed at all, because a missing one has to be removed
            // afterwards and not bound to an empty object.
            const bool hadSelf = root.fGetOwnSlot("self", previous);
            root.fSetInstance("self", &entity, false);
            vm.fCompileAndRun(text.fView(), "");
            if (hadSelf)
            {
                root.fBind("self", previous);
            }
            else
            {
                root.fRemoveSlot("self");
            }
        }
        else if (!text.fEmpty())
        {
            // Copied first: the call may rebind the global it came from.
            const tScriptFunction function(vm.fRootTable(), text.fCStr());
            fCallDefScriptWithEntity(function, entity);
        }
        return true;
    }
    if (mScriptFile.get() != nullptr)
    {
        // Export 0 is the create script; the functions below use 1 for the placed script and 2 for
        // the second pass.
        fRunStandardExport(entity, 0);
        return true;
    }
    return false;
}

void tEntityDefProperties::fRunCreateScript(tEntity& entity, const tEntityDefProperties& override) const
{
    // This block's script is a fallback, run just when the override names none.
    if (!override.fRunCreateScript(entity))
    {
        fRunCreateScript(entity);
    }
}

void tEntityDefProperties::fRunStandardExport(tEntity& entity, u32 slot) const
{
    // Declared outside the condition so that the resource stays held while a function from its
    // file is looked up and called.
    tResourcePtr holder;
    if (const tScriptFile* file = fEntityDefScriptFile(*this, holder))
    {
        const tScriptFunction function = fStandardExport(*file, slot);
        fCallDefScriptWithEntity(function, entity);
    }
}

void tEntityDefProperties::fRunPlacedScript(tEntity& entity) const
{
    fRunStandardExport(entity, 1);
}

// The choice hangs on which block names a file, not on what is loaded. If the override's file is
// not loaded nothing runs; this block's script does not step in.
void tEntityDefProperties::fRunPlacedScript(tEntity& entity, const tEntityDefProperties& override) const
{
    (override.mScriptFile.get() != nullptr ? override : *this).fRunStandardExport(entity, 1);
}

void tEntityDefProperties::fRunSecondPassScript(tEntity& entity) const
{
    fRunStandardExport(entity, 2);
}

void tEntityDefProperties::fRunSecondPassScript(tEntity& entity, const tEntityDefProperties& override) const
{
    (override.mScriptFile.get() != nullptr ? override : *this).fRunStandardExport(entity, 2);
}

void tEntityDefProperties::fApplyAndAttach(tEntity& entity, tEntity& parent,
                                           const tSpawnContext& context) const
{
    // Scripts run in between and may drop other references, so this one keeps the entity alive
    // until the last step is done.
    const tRefCounterPtr<tEntity> keep(&entity);
    fApplyTo(entity, context);
    fRunCreateScript(entity);
    entity.fReparentDeferred(&parent);
    fRunPlacedScript(entity);
}

void tEntityDefProperties::fAttachToBone(tEntity& entity, tSceneSkeleton* skeleton) const
{
    const tLoadInPlaceStringPtr* bone = mBoneAttachment.get();
    if (bone == nullptr || skeleton == nullptr || gBoneAttachHook == nullptr)
    {
        return;
    }
    // Bit 3 of the create flags goes to the hook as a yes or no. It is read from this block alone,
    // not from flags combined with a spawn context.
    gBoneAttachHook(entity, *skeleton, fEntityDefText(*bone), (mCreationFlags.mCreateFlags & 8u) != 0);
}

namespace Runtime
{
// The side object of a stored collection's run-time slot: its counted shared set.
struct tVisibilitySetRef
{
    Gfx::tVisibilitySetRefPtr mSet;
};
} // namespace Runtime

Gfx::tVisibilitySetRef* fHeldVisibilitySet(const tEntityCreationVisibilitySets& sets) noexcept
{
    const Runtime::tVisibilitySetRef* held = sets.mVisibilitySet.fGet();
    return held != nullptr ? held->mSet.fGetRawPtr() : nullptr;
}

void fSetVisibilitySet(tEntityCreationVisibilitySets& sets, Gfx::tVisibilitySetRef* set)
{
    // Setting the same set again, or null where none is held, ends here without touching the slot.
    if (fHeldVisibilitySet(sets) == set)
    {
        return;
    }
    if (set == nullptr)
    {
        fClear(sets);
        return;
    }
    if (Runtime::tVisibilitySetRef* held = sets.mVisibilitySet.fCreate())
    {
        held->mSet = set;
    }
}

void fClear(tEntityCreationVisibilitySets& sets) noexcept
{
    // The stored names are left alone, so fVisibilitySet goes back to them after a clear.
    if (sets.mVisibilitySet.fGet() != nullptr)
    {
        sets.mVisibilitySet.fDestroy();
    }
}

void fAppendNames(const tEntityCreationVisibilitySets& sets, tGrowableArray<tStringPtr>& names)
{
    // A held set stands in for the stored names outright; the two are not mixed.
    if (const Gfx::tVisibilitySetRef* held = fHeldVisibilitySet(sets))
    {
        Gfx::fAppendVisibilityNames(held->fNames(), names);
        return;
    }
    for (u32 i = 0; i < sets.mSerializedVisibilitySets.fCount(); ++i)
    {
        const tLoadInPlaceStringPtr* name = sets.mSerializedVisibilitySets[i].get();
        if (name == nullptr)
        {
            continue;
        }
        const tStringPtr text = fEntityDefText(*name);
        bool held = false;
        // The list may come in with entries of its own, as it does from fMerge, so each text is
        // checked against all of it. Stored names A, B, A added to a list holding B leave B, A.
        for (const tStringPtr& present : names)
        {
            held = held || present == text;
        }
        if (!held)
        {
            names.fPushBack(text);
        }
    }
}

Gfx::tVisibilitySetRef* fVisibilitySet(const tEntityCreationVisibilitySets& sets)
{
    if (Gfx::tVisibilitySetRef* held = fHeldVisibilitySet(sets))
    {
        return held;
    }
    tGrowableArray<tStringPtr> names;
    fAppendNames(sets, names);
    // The set found is returned without being written to the slot, so the next call looks it up
    // again.
    return Gfx::fFindOrCreateVisibilitySet(names);
}

// When one side holds a set and the other is empty, that set is shared and no names are gathered.
// Otherwise the names of both sides go into one list: a context with A, B and stored names B, C
// give A, B, C. Two empty sides also go this way, with an empty list.
Gfx::tVisibilitySetCollection fMerge(const Gfx::tVisibilitySetCollection& context,
                                     const tEntityCreationVisibilitySets& other)
{
    Gfx::tVisibilitySetCollection merged;
    Gfx::tVisibilitySetRef* otherSet = fHeldVisibilitySet(other);
    const bool otherEmpty = otherSet == nullptr && other.mSerializedVisibilitySets.fCount() == 0;
    if (context.fHeldSet() != nullptr && otherEmpty)
    {
        merged.fSetVisibilitySet(context.fHeldSet());
    }
    else if (context.fIsEmpty() && otherSet != nullptr)
    {
        merged.fSetVisibilitySet(otherSet);
    }
    else
    {
        tGrowableArray<tStringPtr> names;
        context.fAppendNames(names);
        fAppendNames(other, names);
        merged.fSetVisibilitySet(Gfx::fFindOrCreateVisibilitySet(names));
    }
    return merged;
}

tSpawnContext fCombine(const tSpawnContext& context, const tEntityCreationFlags& own)
{
    tSpawnContext combined;
    // Flags add up on the way down: a definition can set bits but not clear those its context has.
    combined.mRenderFlags = static_cast<u16>(context.mRenderFlags | own.mRenderFlags);
    // Bit 0 describes the create text of one block, and fRunCreateScript reads it from that block,
    // so it is not handed down. A context of 0x9 with own flags 0x2 gives 0xB, and then 0xA.
    combined.mCreateFlags = static_cast<u16>((context.mCreateFlags | own.mCreateFlags) & ~1u);
    combined.mVisibilitySet = fMerge(context.mVisibilitySet, own.mVisibilitySet);
    return combined;
}
} // namespace lip
} // namespace Ekr
