#include "engine/resource/lip/tRelocator.hpp"

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/containers/tHashTable.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/lip/lip.hpp"
#include "engine/resource/lip/tConvexHull.hpp"
#include "engine/base/files/tInternMemo.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/rtti/tClassTable.hpp"
#include "engine/rtti/tDescribe.hpp"
#include "engine/rtti/tLoadInPlaceFactory.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>

namespace Ekr::lip
{
const char* fLoadResultName(tLoadResult result) noexcept
{
    switch (result)
    {
        case tLoadResult::cOk:
            return "ok";
        case tLoadResult::cTruncated:
            return "truncated";
        case tLoadResult::cMisalignedBlock:
            return "misaligned block";
        case tLoadResult::cBadHeader:
            return "bad header";
        case tLoadResult::cOutOfBounds:
            return "out of bounds";
        case tLoadResult::cMisaligned:
            return "misaligned";
        case tLoadResult::cBadClassId:
            return "bad class id";
        case tLoadResult::cWalkedTwice:
            return "walked twice";
        case tLoadResult::cNotWalked:
            return "not walked";
        case tLoadResult::cSelfPointer:
            return "self pointer";
        case tLoadResult::cNonZeroSlot:
            return "non-zero slot";
        case tLoadResult::cNullRun:
            return "null run";
        case tLoadResult::cBadText:
            return "bad text";
        case tLoadResult::cOutOfMemory:
            return "out of memory";
        case tLoadResult::cBadContents:
            return "bad contents";
        case tLoadResult::cOverRunTime:
            return "over run-time words";
    }
    return "?";
}

namespace
{
using Rtti::tBaseDescriptor;
using Rtti::tClassDescriptor;
using Rtti::tMemberDescriptor;
using Rtti::tMemberKind;

// Stored pointers hold 31 bits of offset + 4.
constexpr u64 cMaxImageSize = 0x7FFFFFFFu - 4;

enum tRole : u8
{
    // An element of a run reached through an owning pointer.
    cPointee,
    // A record embedded in another, or an element of a fixed array.
    cEmbedded,
    // A base sub-object of the record being walked.
    cBase,
};

struct tPlan;

// Walks a run of records of one type (its plan's), its size apart: `mSpan` holds the run's
// offset in its low 32 bits and its count in its high ones, written and read as one word so
// that the walk reads back a task just pushed from the store that wrote it.
struct tTask
{
    u64 mSpan;
    const tPlan* mPlan;
    tRole mRole;
    // Elements must be exactly of mType.
    u8 mExact;
};

struct tWalked
{
    u32 mOffset;
    const tClassDescriptor* mType;
};

struct tDeferredCheck
{
    u32 mOffset;
    u32 mCount;
    const tClassDescriptor* mType;
};

// A run of values (of a type the walk does not look into) that a pointer reaches: checked once
// the walk is done against the records walked and the other runs.
struct tValueRun
{
    u32 mOffset;
    u32 mBytes;
    bool mOwned;
};

// A record constructed in place once the image is sound, through its class id's entry of the
// load-in-place constructor table.
struct tConstructed
{
    u32 mOffset;
    Rtti::tLoadInPlaceConstructor mConstructor;
};

// The record types the walk treats apart, looked up once.
struct tTypesApart
{
    const tClassDescriptor* mHull;
    const tClassDescriptor* mString;
    const tClassDescriptor* mPath;
};

const tTypesApart& fTypesApart() noexcept
{
    static const tTypesApart types{&Rtti::fDescriptorOf<tConvexHull>(), &Rtti::fDescriptorOf<Str>(),
                                   &Rtti::fDescriptorOf<Path>()};
    return types;
}

// What the walk does with a record of one type, worked out once from its descriptor: the
// bases to walk and the members that need anything done (pointers, slots, run-time bytes,
// embedded records that need walking), in the descriptor's order. A member the walk would only
// look at (a built-in value, a record that needs no walking) is left out.
//
// Each base and member keeps the plan of its type once the walk has needed it, checked against
// the descriptor each time as a plan looked up is; a plan remade stays in memory until the
// thread's plans go, so that a kept one never dangles.
struct tPlanBase
{
    u32 mOffset;
    const tClassDescriptor* mType;
    // Written by the thread that owns the plan only.
    mutable const tPlan* mLink;
};

struct tPlanMember
{
    u32 mOffset;
    u32 mCount;
    u32 mCountOffset;
    // 1, 2, 4 or 8: the count is read from the record; 0: mCount holds.
    u32 mCountWidth;
    tMemberKind mKind;
    // The type's records need walking (what a pointer points to is then walked or checked).
    bool mTypeNeedsWalking;
    // An embedded record whose plan's members follow this one, shifted to its place (see
    // tPlan): mCount then counts them and mLink is that plan, never replaced.
    bool mInlined;
    const tClassDescriptor* mType;
    // As tPlanBase::mLink.
    mutable const tPlan* mLink;
};

// The bases and members follow the header in one block of whole cache lines, which only the
// thread that made it writes.
//
// A record whose one base that needs walking would be walked just after the record's own
// members (they push nothing: no pointers, no embedded records) has that base's plan folded
// into its own, shifted to the base's place: the base's bases, then the record's members and the
// base's. The walk takes one step for both, doing the same in the same order.
//
// A single embedded record of a type without a class id and without bases to walk (an array's
// sleeve, a fixed array of values) has its plan's members inlined after a member that stands
// for the record: the walk notes the record as walked there and goes on through its members
// without a step of its own. What it checks and writes is the same; only the order of the
// steps differs, and a plan of the record made since (its descriptor changed) is walked as a
// step again.
struct tPlan
{
    // Made for this descriptor from these lists; a descriptor met at the same place with other
    // lists is planned again.
    const tClassDescriptor* mType;
    const tBaseDescriptor* mBasesFrom;
    const tMemberDescriptor* mMembersFrom;
    u32 mBaseCount;
    u32 mMemberCount;
    // The base folded in and its lists; null when none is.
    const tClassDescriptor* mFolded;
    const tBaseDescriptor* mFoldedBasesFrom;
    const tMemberDescriptor* mFoldedMembersFrom;

    bool fMadeFrom(const tClassDescriptor& type) const noexcept
    {
        return mType == &type && mBasesFrom == type.mBases && mMembersFrom == type.mMembers &&
               (mFolded == nullptr ||
                (mFoldedBasesFrom == mFolded->mBases && mFoldedMembersFrom == mFolded->mMembers));
    }
    const tPlanBase* fBases() const noexcept { return reinterpret_cast<const tPlanBase*>(this + 1); }
    const tPlanMember* fMembers() const noexcept
    {
        return reinterpret_cast<const tPlanMember*>(fBases() + mBaseCount);
    }

    // Null when out of memory. `folded`, the plan of the type's base at `foldedAt`, is folded
    // in (see fFoldedBase); `inlined[i]`, when not null, is the plan inlined for the type's
    // member i (see fInlinedMember), for the first cInlineSlots members.
    static tPlan* fMake(const tClassDescriptor& type, const tPlan* folded, u32 foldedAt,
                        const tPlan* const* inlined) noexcept;
    static void fDelete(tPlan* plan) noexcept { ::operator delete(plan, cBlockAlign); }

    static constexpr std::align_val_t cBlockAlign{64};
    static constexpr u32 cInlineSlots = 16;
};
static_assert(sizeof(tPlan) % alignof(tPlanBase) == 0 && sizeof(tPlanBase) % alignof(tPlanMember) == 0);

// Whether the walk does anything with the member (see tPlan).
bool fNeedsWalking(const tMemberDescriptor& member) noexcept
{
    const tClassDescriptor* type = member.fType();
    return member.mKind != tMemberKind::cValue || (type->mIsBuiltIn == 0 && type->fNeedsRelocation());
}

// The base of a type whose plan can be folded into the type's (see tPlan): the only base that
// needs walking, not of a type the walk treats apart, with the type's own members pushing
// nothing. Null when there is none.
const tBaseDescriptor* fFoldedBase(const tClassDescriptor& type) noexcept
{
    const tBaseDescriptor* only = nullptr;
    for (const tBaseDescriptor* base = type.mBases; base != nullptr && base->mTypeOf != nullptr; ++base)
    {
        if (base->fType()->fNeedsRelocation())
        {
            if (only != nullptr)
            {
                return nullptr;
            }
            only = base;
        }
    }
    if (only == nullptr)
    {
        return nullptr;
    }
    const tClassDescriptor* baseType = only->fType();
    const tTypesApart& apart = fTypesApart();
    if (baseType == apart.mHull || baseType == apart.mString || baseType == apart.mPath)
    {
        return nullptr;
    }
    for (const tMemberDescriptor* member = type.mMembers; member != nullptr && member->mTypeOf != nullptr;
         ++member)
    {
        if (fNeedsWalking(*member) &&
            (member->mKind == tMemberKind::cPointer || member->mKind == tMemberKind::cValue))
        {
            return nullptr;
        }
    }
    return only;
}

// Whether the member is one embedded record whose plan may be inlined into its record's (see
// tPlan): not counted, of a type without a class id that is not treated apart. Its plan must
// also have no bases.
bool fInlinedMember(const tMemberDescriptor& member) noexcept
{
    if (member.mKind != tMemberKind::cValue || !fNeedsWalking(member) || member.mCount != 1 ||
        member.mCountWidth == 1 || member.mCountWidth == 2 || member.mCountWidth == 4 ||
        member.mCountWidth == 8)
    {
        return false;
    }
    const tClassDescriptor* type = member.fType();
    const tTypesApart& apart = fTypesApart();
    return type->mIsSerializable == 0 && type != apart.mHull && type != apart.mString && type != apart.mPath;
}

tPlan* tPlan::fMake(const tClassDescriptor& type, const tPlan* folded, u32 foldedAt,
                    const tPlan* const* inlined) noexcept
{
    u32 bases = 0;
    u32 members = 0;
    for (const tBaseDescriptor* base = type.mBases; base != nullptr && base->mTypeOf != nullptr; ++base)
    {
        bases += base->fType()->fNeedsRelocation() ? 1 : 0;
    }
    if (folded != nullptr)
    {
        // The folded base's bases stand for it.
        bases = bases - 1 + folded->mBaseCount;
        members += folded->mMemberCount;
    }
    u32 index = 0;
    for (const tMemberDescriptor* member = type.mMembers; member != nullptr && member->mTypeOf != nullptr;
         ++member, ++index)
    {
        if (fNeedsWalking(*member))
        {
            members +=
                1 + (index < cInlineSlots && inlined[index] != nullptr ? inlined[index]->mMemberCount : 0);
        }
    }
    constexpr std::size_t cLine = static_cast<std::size_t>(cBlockAlign);
    const std::size_t bytes = sizeof(tPlan) + bases * sizeof(tPlanBase) + members * sizeof(tPlanMember);
    void* block = ::operator new((bytes + cLine - 1) / cLine * cLine, cBlockAlign, std::nothrow);
    if (block == nullptr)
    {
        return nullptr;
    }
    auto* plan = new (block) tPlan{&type,
                                   type.mBases,
                                   type.mMembers,
                                   bases,
                                   members,
                                   folded != nullptr ? folded->mType : nullptr,
                                   folded != nullptr ? folded->mType->mBases : nullptr,
                                   folded != nullptr ? folded->mType->mMembers : nullptr};
    auto* base = reinterpret_cast<tPlanBase*>(plan + 1);
    if (folded != nullptr)
    {
        for (const tPlanBase* from = folded->fBases(); from != folded->fBases() + folded->mBaseCount; ++from)
        {
            new (base++) tPlanBase{foldedAt + from->mOffset, from->mType, from->mLink};
        }
    }
    else
    {
        for (const tBaseDescriptor* from = type.mBases; from != nullptr && from->mTypeOf != nullptr; ++from)
        {
            if (const tClassDescriptor* baseType = from->fType(); baseType->fNeedsRelocation())
            {
                new (base++) tPlanBase{from->mOffset, baseType, nullptr};
            }
        }
    }
    auto* member = reinterpret_cast<tPlanMember*>(base);
    const auto shift = [&member](const tPlan& from, u32 at)
    {
        for (const tPlanMember* each = from.fMembers(); each != from.fMembers() + from.mMemberCount; ++each)
        {
            tPlanMember shifted = *each;
            shifted.mOffset += at;
            shifted.mCountOffset += at;
            new (member++) tPlanMember(shifted);
        }
    };
    index = 0;
    for (const tMemberDescriptor* from = type.mMembers; from != nullptr && from->mTypeOf != nullptr;
         ++from, ++index)
    {
        if (!fNeedsWalking(*from))
        {
            continue;
        }
        if (const tPlan* inner = index < cInlineSlots ? inlined[index] : nullptr; inner != nullptr)
        {
            new (member++) tPlanMember{from->mOffset, inner->mMemberCount, 0,    0, tMemberKind::cValue, true,
                                       true,          from->fType(),       inner};
            shift(*inner, from->mOffset);
            continue;
        }
        const bool countFromMember = from->mCountWidth == 1 || from->mCountWidth == 2 ||
                                     from->mCountWidth == 4 || from->mCountWidth == 8;
        new (member++) tPlanMember{from->mOffset,
                                   from->mCount,
                                   from->mCountOffset,
                                   countFromMember ? from->mCountWidth : 0,
                                   from->mKind,
                                   from->fType()->fNeedsRelocation(),
                                   false,
                                   from->fType(),
                                   nullptr};
    }
    if (folded != nullptr)
    {
        shift(*folded, foldedAt);
    }
    return plan;
}

// The plans this thread made, by descriptor address.
class tPlans
{
public:
    tPlans() = default;
    ~tPlans()
    {
        for (const auto& [type, plan] : mByType.fMap())
        {
            tPlan::fDelete(plan);
        }
        for (tPlan* plan : mRetired)
        {
            tPlan::fDelete(plan);
        }
    }
    tPlans(const tPlans&) = delete;
    tPlans& operator=(const tPlans&) = delete;

    // The plan of the type; null when out of memory.
    const tPlan* fOf(const tClassDescriptor& type) noexcept
    {
        if (mLast != nullptr && mLast->fMadeFrom(type))
        {
            return mLast;
        }
        tPlan* const* found = mByType.fFind(&type);
        mLast = found != nullptr && (*found)->fMadeFrom(type) ? *found : fMake(type);
        return mLast;
    }
    // The plan of the type a base or member is of, kept in its link; null when out of memory.
    const tPlan* fOf(const tClassDescriptor& type, const tPlan*& link) noexcept
    {
        if (link != nullptr && link->fMadeFrom(type))
        {
            return link;
        }
        link = fOf(type);
        return link;
    }

private:
    // Plans the type, replacing a stale plan of it.
    tPlan* fMake(const tClassDescriptor& type) noexcept
    {
        // Only a plan without a folded base of its own is folded in, so that fMadeFrom sees
        // every list it was made from.
        const tBaseDescriptor* foldedBase = fFoldedBase(type);
        const tPlan* folded = nullptr;
        if (foldedBase != nullptr)
        {
            folded = fOf(*foldedBase->fType());
            if (folded == nullptr)
            {
                return nullptr;
            }
            if (folded->mFolded != nullptr)
            {
                folded = nullptr;
            }
        }
        const tPlan* inlined[tPlan::cInlineSlots] = {};
        u32 index = 0;
        for (const tMemberDescriptor* member = type.mMembers;
             member != nullptr && member->mTypeOf != nullptr && index < tPlan::cInlineSlots;
             ++member, ++index)
        {
            if (fInlinedMember(*member))
            {
                const tPlan* memberPlan = fOf(*member->fType());
                if (memberPlan == nullptr)
                {
                    return nullptr;
                }
                inlined[index] = memberPlan->mBaseCount == 0 ? memberPlan : nullptr;
            }
        }
        // A stale plan stays until the table goes: a walk's tasks and other plans' links may
        // still point to it.
        if (!mRetired.fReserve(mRetired.fCount() + 1))
        {
            return nullptr;
        }
        tPlan* plan = tPlan::fMake(type, folded, folded != nullptr ? foldedBase->mOffset : 0, inlined);
        if (plan == nullptr)
        {
            return nullptr;
        }
        tPlan** slot = nullptr;
        try
        {
            slot = mByType.fFindOrAdd(&type);
        }
        catch (const std::bad_alloc&)
        {
            tPlan::fDelete(plan);
            return nullptr;
        }
        if (*slot != nullptr)
        {
            mRetired.fEmplaceBack(*slot);
        }
        *slot = plan;
        return plan;
    }

    tHashTable<const tClassDescriptor*, tPlan*> mByType;
    const tPlan* mLast = nullptr;
    tGrowableArray<tPlan*> mRetired;
};

thread_local tPlans tThreadPlans;

// The bits of the 4-byte words [offset / 4, (offset + bytes + 3) / 4) in a bitmap of one bit a
// word, a bitmap word at a time: `visit(bits, mask)` gets each bitmap word with the mask of the
// range's bits in it, and stops the walk by answering false.
template <typename tVisit>
void fEachBitmapWord(tGrowableArray<u32>& bitmap, u64 offset, u64 bytes, const tVisit& visit) noexcept
{
    u64 first = offset / 4;
    const u64 last = (offset + bytes + 3) / 4;
    while (first < last)
    {
        const u32 low = static_cast<u32>(first % 32);
        const u32 taken = static_cast<u32>(std::min<u64>(32 - low, last - first));
        const u32 mask = (taken == 32 ? ~0u : (1u << taken) - 1) << low;
        if (!visit(bitmap[static_cast<u32>(first / 32)], mask))
        {
            return;
        }
        first += taken;
    }
}

struct tWalkArrays
{
    // The stack of tasks: its elements are all made, the walk's own count tells how many are
    // in use, so that a push writes an element in place.
    tGrowableArray<tTask> mTasks;
    tGrowableArray<u32> mClaimed;
    tGrowableArray<u32> mRunTime;
    tGrowableArray<tValueRun> mValueRuns;
    tGrowableArray<tWalked> mWalked;
    tGrowableArray<tDeferredCheck> mDeferred;
    tGrowableArray<tConstructed> mConstructed;
    tGrowableArray<u32> mStringFields;
    tGrowableArray<u32> mPathFields;
    tGrowableArray<u32> mHulls;

    // Empties every array; the blocks of small ones are kept, large ones (a big image's
    // bitmap) given back. The task stack keeps its elements (a small one).
    void fEmpty() noexcept
    {
        if (mTasks.fCapacity() * sizeof(tTask) > cKeptBytes)
        {
            mTasks.fDeleteArray();
        }
        fEmpty(mClaimed);
        fEmpty(mRunTime);
        fEmpty(mValueRuns);
        fEmpty(mWalked);
        fEmpty(mDeferred);
        fEmpty(mConstructed);
        fEmpty(mStringFields);
        fEmpty(mPathFields);
        fEmpty(mHulls);
    }

    static constexpr u32 cKeptBytes = 16384;

    template <typename T>
    static void fEmpty(tGrowableArray<T>& array) noexcept
    {
        if (array.fCapacity() * sizeof(T) > cKeptBytes)
        {
            array.fDeleteArray();
        }
        else
        {
            array.fSetCount(0);
        }
    }
};

class tWalker
{
public:
    tWalker(u8* block, u64 size, tWalkArrays& arrays) noexcept
        : mBlock(block), mSize(size), mTasks(arrays.mTasks), mClaimed(arrays.mClaimed),
          mRunTime(arrays.mRunTime), mValueRuns(arrays.mValueRuns), mWalked(arrays.mWalked),
          mDeferred(arrays.mDeferred), mConstructed(arrays.mConstructed), mStringFields(arrays.mStringFields),
          mPathFields(arrays.mPathFields), mHulls(arrays.mHulls)
    {
    }
    tWalker(const tWalker&) = delete;
    tWalker& operator=(const tWalker&) = delete;

    tLoadResult fRun(const tClassDescriptor& root) noexcept;
    tLoadResult fIntern(tPinList& pins) noexcept;

private:
    tLoadResult fFixupObject(u32 offset, const tPlan* plan, tRole role, u8 exact) noexcept;
    tLoadResult fMembers(u32 offset, const tPlan& plan) noexcept;
    tLoadResult fFixupPointer(u32 field, const tPlanMember& member, u64 count, bool countFromMember) noexcept;
    tLoadResult fClaim(u32 offset, u64 bytes) noexcept;
    tLoadResult fCheckDeferred() noexcept;
    tLoadResult fCheckValueRuns() noexcept;
    // Marks the words of a run-time member or a string or path field: the loader writes them
    // after the walk, and its hooks and the program while the file lives.
    void fMarkRunTime(u64 offset, u64 bytes) noexcept;
    // Written in place: the stack's elements exist up to its count; it grows only when full.
    // The fields are stored one by one: a task made on the stack and copied whole would be
    // read back in one load over several smaller stores, which stalls.
    bool fPush(u32 offset, u32 count, const tPlan* plan, tRole role, u8 exact) noexcept
    {
        if (mTop == mTasks.fCount() && !fGrowTasks())
        {
            return false;
        }
        tTask& task = mTasks[mTop++];
        task.mSpan = offset | static_cast<u64>(count) << 32;
        task.mPlan = plan;
        task.mRole = role;
        task.mExact = exact;
        return true;
    }
    bool fGrowTasks() noexcept;
    u32 fReadCount(u64 offset, u32 width) const noexcept;
    bool fWasWalkedAs(u32 offset, const tClassDescriptor& type) const noexcept;
    // The record class of an id and its load-in-place constructor (empty when the id has no
    // factory), the last few found kept for the records of this image.
    const Rtti::tRecordClass* fRecordClass(u32 classId, Rtti::tLoadInPlaceConstructor& constructor) noexcept
    {
        for (u32 i = 0; i != std::min(mNextKnown, cKnownClasses); ++i)
        {
            const tKnownClass& known = mKnown.mItems[i];
            if (known.mId == classId)
            {
                constructor = known.mConstructor;
                return known.mClass;
            }
        }
        const Rtti::tRecordClass* record = Rtti::fFindRecordClass(classId);
        if (record != nullptr)
        {
            constructor = Rtti::fFindLoadInPlaceFactory(classId);
            new (&mKnown.mItems[mNextKnown++ % cKnownClasses]) tKnownClass{classId, record, constructor};
        }
        return record;
    }

    u32 fRead32(u64 offset) const noexcept
    {
        u32 value;
        std::memcpy(&value, mBlock + offset, 4);
        return value;
    }
    void fWrite32(u64 offset, u32 value) noexcept { std::memcpy(mBlock + offset, &value, 4); }
    // Whether [offset, offset + bytes) lies in the block, in 64 bits.
    bool fInside(u64 offset, u64 bytes) const noexcept { return offset <= mSize && bytes <= mSize - offset; }

    struct tKnownClass
    {
        u32 mId = 0;
        const Rtti::tRecordClass* mClass = nullptr;
        Rtti::tLoadInPlaceConstructor mConstructor;
    };
    static constexpr u32 cKnownClasses = 4;

    u8* mBlock;
    u64 mSize;
    // This thread's plans, reached once per walk rather than once per record.
    tPlans& mPlans = tThreadPlans;
    // The record types the walk treats apart.
    const tClassDescriptor* mHullType = fTypesApart().mHull;
    const tClassDescriptor* mStringType = fTypesApart().mString;
    const tClassDescriptor* mPathType = fTypesApart().mPath;
    // Made as found: the first min(mNextKnown, cKnownClasses) entries (a walk of a small
    // image should not pay for clearing them all).
    union tKnownClasses
    {
        tKnownClasses() noexcept {}
        tKnownClass mItems[cKnownClasses];
    } mKnown;
    u32 mNextKnown = 0;
    tGrowableArray<tTask>& mTasks;
    // Tasks in use, from the bottom of mTasks.
    u32 mTop = 0;
    // One bit per word of the block: the word belongs to a walked record.
    tGrowableArray<u32>& mClaimed;
    // One bit per word of the block: the word is written after the walk (fMarkRunTime).
    tGrowableArray<u32>& mRunTime;
    tGrowableArray<tValueRun>& mValueRuns;
    tGrowableArray<tWalked>& mWalked;
    tGrowableArray<tDeferredCheck>& mDeferred;
    tGrowableArray<tConstructed>& mConstructed;
    tGrowableArray<u32>& mStringFields;
    tGrowableArray<u32>& mPathFields;
    tGrowableArray<u32>& mHulls;
};

// The arrays of the last walk on this thread, empty, with their blocks: loading many small
// images one after another then takes no block for them. A walk inside a walk (a record's
// construction loading another image) uses arrays of its own.
thread_local tWalkArrays tSpareArrays;
thread_local bool tSpareLent = false;

bool tWalker::fGrowTasks() noexcept
{
    const u32 count = mTasks.fCount();
    mTasks.fSetCount(count < 16 ? 32 : count * 2);
    return mTasks.fCount() > count;
}

u32 tWalker::fReadCount(u64 offset, u32 width) const noexcept
{
    // The low bytes of the stored count, little-endian: only the low 32 bits of an eight-byte
    // count are used.
    switch (width)
    {
        case 1:
            return mBlock[offset];
        case 2:
        {
            u16 value;
            std::memcpy(&value, mBlock + offset, 2);
            return value;
        }
        default:
            return fRead32(offset);
    }
}

tLoadResult tWalker::fRun(const tClassDescriptor& root) noexcept
{
    if (reinterpret_cast<std::uintptr_t>(mBlock) % 16 != 0)
    {
        return tLoadResult::cMisalignedBlock;
    }
    if (mSize < root.mSize || mSize > cMaxImageSize)
    {
        return tLoadResult::cTruncated;
    }
    const u32 words = static_cast<u32>((mSize + 3) / 4);
    mClaimed.fSetCount((words + 31) / 32, 0);
    mRunTime.fSetCount((words + 31) / 32, 0);
    if (mClaimed.fCount() != (words + 31) / 32 || mRunTime.fCount() != (words + 31) / 32)
    {
        return tLoadResult::cOutOfMemory;
    }

    // Room for what a small image needs, taken at once rather than grown a few items at a
    // time (a refused reservation only means the arrays grow as they fill).
    mWalked.fReserve(64);
    mStringFields.fReserve(16);
    mPathFields.fReserve(16);

    // The root is reached as if through the stored owning pointer 0x80000004.
    const tPlan* rootPlan = mPlans.fOf(root);
    if (rootPlan == nullptr || !fPush(0, 1, rootPlan, cPointee, 0))
    {
        return tLoadResult::cOutOfMemory;
    }
    while (mTop != 0)
    {
        // Read field by field, as fPush wrote it (see there).
        tTask& top = mTasks[mTop - 1];
        const u64 span = top.mSpan;
        const tPlan* plan = top.mPlan;
        const tRole role = top.mRole;
        const u8 exact = top.mExact;
        if (span >> 32 > 1)
        {
            // The rest of the run stays on the stack; this element is walked now.
            top.mSpan = span + plan->mType->mSize - (u64{1} << 32);
        }
        else
        {
            --mTop;
        }
        const tLoadResult result = fFixupObject(static_cast<u32>(span), plan, role, exact);
        if (result != tLoadResult::cOk)
        {
            return result;
        }
    }
    const tLoadResult deferred = fCheckDeferred();
    if (deferred != tLoadResult::cOk)
    {
        return deferred;
    }
    const tLoadResult values = fCheckValueRuns();
    if (values != tLoadResult::cOk)
    {
        return values;
    }
    for (const u32 offset : mHulls)
    {
        if (!reinterpret_cast<const tConvexHull*>(mBlock + offset)->fIsSound())
        {
            return tLoadResult::cBadContents;
        }
    }
    // Records are constructed, with the load-in-place constructor (their stored bytes kept),
    // only once the whole image is known to be sound. Each record's entry was found when it
    // was reached.
    for (const tConstructed& record : mConstructed)
    {
        record.mConstructor.fConstructAt(mBlock + record.mOffset, Rtti::cLoadInPlaceConstruction);
    }
    return tLoadResult::cOk;
}

tLoadResult tWalker::fFixupObject(u32 offset, const tPlan* plan, tRole role, u8 exact) noexcept
{
    const tClassDescriptor* type = plan->mType;

    // A base shares its record's class id, checked when the record was reached.
    if (role != cBase && type->mIsSerializable != 0)
    {
        const u32 classId = fRead32(offset);
        Rtti::tLoadInPlaceConstructor constructor;
        const Rtti::tRecordClass* record = classId != 0 ? fRecordClass(classId, constructor) : nullptr;
        if (record == nullptr)
        {
            return tLoadResult::cBadClassId;
        }
        const tClassDescriptor& actual = record->mDescribe();
        if (exact != 0 ? &actual != type : !actual.fIsA(*type))
        {
            return tLoadResult::cBadClassId;
        }
        if (&actual != type)
        {
            // A derived record behind a pointer to its base: its own size and alignment hold.
            if (!fInside(offset, actual.mSize))
            {
                return tLoadResult::cOutOfBounds;
            }
            if (offset % actual.mAlign != 0)
            {
                return tLoadResult::cMisaligned;
            }
        }
        // Only records whose class id has a factory doing more than keeping the stored bytes
        // are kept for the construction.
        const bool constructs =
            constructor && (!constructor.fIsRecordFactory() || record->mConstructAt != nullptr);
        if (constructs && mConstructed.fEmplaceBack(tConstructed{offset, constructor}) == nullptr)
        {
            return tLoadResult::cOutOfMemory;
        }
        if (&actual != type)
        {
            plan = mPlans.fOf(actual);
            if (plan == nullptr)
            {
                return tLoadResult::cOutOfMemory;
            }
            type = &actual;
        }
    }
    if (role == cPointee)
    {
        const tLoadResult claimed = fClaim(offset, type->mSize);
        if (claimed != tLoadResult::cOk)
        {
            return claimed;
        }
    }
    if (role != cBase && mWalked.fEmplaceBack(tWalked{offset, type}) == nullptr)
    {
        return tLoadResult::cOutOfMemory;
    }
    if (type == mHullType && mHulls.fEmplaceBack(offset) == nullptr)
    {
        return tLoadResult::cOutOfMemory;
    }
    if (type == mStringType || type == mPathType)
    {
        // Interned once the walk is done; its pointer to the text record is walked below.
        tGrowableArray<u32>& fields = type == mStringType ? mStringFields : mPathFields;
        if (fields.fEmplaceBack(offset) == nullptr)
        {
            return tLoadResult::cOutOfMemory;
        }
        fMarkRunTime(offset, 4);
    }

    for (const tPlanBase* base = plan->fBases(); base != plan->fBases() + plan->mBaseCount; ++base)
    {
        const tPlan* basePlan = mPlans.fOf(*base->mType, base->mLink);
        if (basePlan == nullptr || !fPush(offset + base->mOffset, 1, basePlan, cBase, 1))
        {
            return tLoadResult::cOutOfMemory;
        }
    }
    return fMembers(offset, *plan);
}

tLoadResult tWalker::fMembers(u32 offset, const tPlan& plan) noexcept
{
    const tPlanMember* end = plan.fMembers() + plan.mMemberCount;
    for (const tPlanMember* member = plan.fMembers(); member != end; ++member)
    {
        const tClassDescriptor& memberType = *member->mType;
        const u32 field = offset + member->mOffset;
        if (member->mInlined)
        {
            if (member->mLink->fMadeFrom(memberType))
            {
                if (mWalked.fEmplaceBack(tWalked{field, &memberType}) == nullptr)
                {
                    return tLoadResult::cOutOfMemory;
                }
                continue;
            }
            // Planned again since: walked as a step of its own with its new plan.
            const tPlan* valuePlan = mPlans.fOf(memberType);
            if (valuePlan == nullptr || !fPush(field, 1, valuePlan, cEmbedded, 1))
            {
                return tLoadResult::cOutOfMemory;
            }
            member += member->mCount;
            continue;
        }
        const bool countFromMember = member->mCountWidth != 0;
        const u64 count =
            countFromMember ? fReadCount(offset + member->mCountOffset, member->mCountWidth) : member->mCount;
        switch (member->mKind)
        {
            case tMemberKind::cPointer:
            {
                const tLoadResult result = fFixupPointer(field, *member, count, countFromMember);
                if (result != tLoadResult::cOk)
                {
                    return result;
                }
                break;
            }
            case tMemberKind::cSlot:
                for (u64 i = 0; i < count; ++i)
                {
                    if (fRead32(field + 4 * i) != 0)
                    {
                        return tLoadResult::cNonZeroSlot;
                    }
                }
                fMarkRunTime(field, count * 4);
                break;
            case tMemberKind::cRuntime:
                std::memset(mBlock + field, 0, count * memberType.mSize);
                fMarkRunTime(field, count * memberType.mSize);
                break;
            case tMemberKind::cValue:
                // The plan holds only the values of record types that need walking.
                if (count != 0)
                {
                    const tPlan* valuePlan = mPlans.fOf(memberType, member->mLink);
                    if (valuePlan == nullptr ||
                        !fPush(field, static_cast<u32>(count), valuePlan, cEmbedded, 1))
                    {
                        return tLoadResult::cOutOfMemory;
                    }
                }
                break;
        }
    }
    return tLoadResult::cOk;
}

tLoadResult tWalker::fFixupPointer(u32 field, const tPlanMember& member, u64 count,
                                   bool countFromMember) noexcept
{
    const tClassDescriptor& type = *member.mType;
    const u32 stored = fRead32(field);
    if (stored == 0)
    {
        return countFromMember && count != 0 ? tLoadResult::cNullRun : tLoadResult::cOk;
    }
    const bool owner = (stored & cOwnerBit) != 0;
    const u32 position = stored & ~cOwnerBit;
    if (position < 4)
    {
        return tLoadResult::cOutOfBounds;
    }
    const u32 target = position - 4;
    if (!fInside(target, count * type.mSize))
    {
        return tLoadResult::cOutOfBounds;
    }
    if (type.mAlign > 1 && target % type.mAlign != 0)
    {
        return tLoadResult::cMisaligned;
    }
    if (target == field)
    {
        return tLoadResult::cSelfPointer;
    }
    // Both lie below 2^31, so the difference fits.
    fWrite32(field, static_cast<u32>(static_cast<s32>(static_cast<s64>(target) - static_cast<s64>(field))));

    if (count == 0)
    {
        return tLoadResult::cOk;
    }
    if (!member.mTypeNeedsWalking)
    {
        return type.mSize == 0 || mValueRuns.fEmplaceBack(tValueRun{
                                      target, static_cast<u32>(count * type.mSize), owner}) != nullptr
                   ? tLoadResult::cOk
                   : tLoadResult::cOutOfMemory;
    }
    const u8 exact = count > 1 ? 1 : 0;
    if (owner)
    {
        const tPlan* plan = mPlans.fOf(type, member.mLink);
        return plan != nullptr && fPush(target, static_cast<u32>(count), plan, cPointee, exact)
                   ? tLoadResult::cOk
                   : tLoadResult::cOutOfMemory;
    }
    return mDeferred.fEmplaceBack(tDeferredCheck{target, static_cast<u32>(count), &type}) != nullptr
               ? tLoadResult::cOk
               : tLoadResult::cOutOfMemory;
}

tLoadResult tWalker::fClaim(u32 offset, u64 bytes) noexcept
{
    bool free = true;
    fEachBitmapWord(mClaimed, offset, bytes,
                    [&free](u32& bits, u32 mask)
                    {
                        free = (bits & mask) == 0;
                        bits |= free ? mask : 0u;
                        return free;
                    });
    return free ? tLoadResult::cOk : tLoadResult::cWalkedTwice;
}

void tWalker::fMarkRunTime(u64 offset, u64 bytes) noexcept
{
    fEachBitmapWord(mRunTime, offset, bytes,
                    [](u32& bits, u32 mask)
                    {
                        bits |= mask;
                        return true;
                    });
}

namespace
{
// Whether any word of [offset, offset + bytes) has its bit set.
bool fAnyWordMarked(tGrowableArray<u32>& bits, u64 offset, u64 bytes) noexcept
{
    bool marked = false;
    fEachBitmapWord(bits, offset, bytes,
                    [&marked](u32& word, u32 mask)
                    {
                        marked = (word & mask) != 0;
                        return !marked;
                    });
    return marked;
}
} // namespace

tLoadResult tWalker::fCheckValueRuns() noexcept
{
    // A run its pointer owns is the only thing in its bytes: no walked record, no other owned
    // run. A run reached without ownership lies in what another owns, but never over a word
    // the loader or the program writes later: a value checked at load could change under it.
    std::sort(mValueRuns.begin(), mValueRuns.end(),
              [](const tValueRun& a, const tValueRun& b) { return a.mOffset < b.mOffset; });
    u64 ownedEnd = 0;
    for (const tValueRun& run : mValueRuns)
    {
        if (run.mOwned)
        {
            if (run.mOffset < ownedEnd || fAnyWordMarked(mClaimed, run.mOffset, run.mBytes))
            {
                return tLoadResult::cWalkedTwice;
            }
            ownedEnd = static_cast<u64>(run.mOffset) + run.mBytes;
        }
        else if (fAnyWordMarked(mRunTime, run.mOffset, run.mBytes))
        {
            return tLoadResult::cOverRunTime;
        }
    }
    return tLoadResult::cOk;
}

bool tWalker::fWasWalkedAs(u32 offset, const tClassDescriptor& type) const noexcept
{
    const tWalked* found =
        std::lower_bound(mWalked.begin(), mWalked.end(), offset,
                         [](const tWalked& walked, u32 at) { return walked.mOffset < at; });
    for (; found != mWalked.end() && found->mOffset == offset; ++found)
    {
        if (found->mType->fIsA(type))
        {
            return true;
        }
    }
    return false;
}

tLoadResult tWalker::fCheckDeferred() noexcept
{
    if (mDeferred.fCount() == 0)
    {
        return tLoadResult::cOk;
    }
    std::sort(mWalked.begin(), mWalked.end(),
              [](const tWalked& a, const tWalked& b) { return a.mOffset < b.mOffset; });
    for (const tDeferredCheck& check : mDeferred)
    {
        for (u32 i = 0; i < check.mCount; ++i)
        {
            if (!fWasWalkedAs(check.mOffset + i * check.mType->mSize, *check.mType))
            {
                return tLoadResult::cNotWalked;
            }
        }
    }
    return tLoadResult::cOk;
}

// The text a relocated text record holds: its characters up to the zero byte, which must lie
// inside the record's run.
bool fRecordText(const tSharedStringBase& record, std::string_view& text) noexcept
{
    const char* chars = record.mCharBuffer.fBegin();
    const u32 count = record.mCharBuffer.fCount();
    if (chars == nullptr || count == 0)
    {
        text = {};
        return true;
    }
    const void* end = std::memchr(chars, 0, count);
    if (end == nullptr)
    {
        return false;
    }
    text = std::string_view(chars, static_cast<std::size_t>(static_cast<const char*>(end) - chars));
    return true;
}

template <typename tHandle, typename tRecord>
tLoadResult fFixUpLoaded(u8* block, const tGrowableArray<u32>& fields, tPinList& pins) noexcept
{
    for (const u32 offset : fields)
    {
        // After the walk the field holds the relocated pointer to its text record.
        const auto& field = *reinterpret_cast<const Ptr<tRecord>*>(block + offset);
        const tRecord* record = field.get();
        u32 id = 0;
        if (record != nullptr)
        {
            std::string_view text;
            if (!fRecordText(record->base, text))
            {
                return tLoadResult::cBadText;
            }
            if constexpr (std::is_same_v<tHandle, tFilePathPtr>)
            {
                tInternMemo* memo = tInternMemo::fActive();
                if (memo != nullptr)
                {
                    id = memo->fInternPath(text);
                    if (!pins.fPinPathId(id))
                    {
                        return tLoadResult::cOutOfMemory;
                    }
                    std::memcpy(block + offset, &id, 4);
                    continue;
                }
            }
            if (!pins.fPin(tHandle(text), id))
            {
                return tLoadResult::cOutOfMemory;
            }
        }
        std::memcpy(block + offset, &id, 4);
    }
    return tLoadResult::cOk;
}

tLoadResult tWalker::fIntern(tPinList& pins) noexcept
{
    const tLoadResult strings = fFixUpLoaded<tStringPtr, tStringPtrString>(mBlock, mStringFields, pins);
    return strings != tLoadResult::cOk
               ? strings
               : fFixUpLoaded<tFilePathPtr, tFilePathPtrString>(mBlock, mPathFields, pins);
}
} // namespace

namespace
{
tLoadResult fFixup(u8* block, u64 size, const Rtti::tClassDescriptor& root, tPinList& pins,
                   tWalkArrays& arrays) noexcept
{
    tWalker walker(block, size, arrays);
    tLoadResult result = walker.fRun(root);
    if (result == tLoadResult::cOk)
    {
        result = walker.fIntern(pins);
        if (result != tLoadResult::cOk)
        {
            pins.fReleaseAll();
        }
    }
    return result;
}
} // namespace

tLoadResult fFixupLoadInPlaceFile(u8* block, u64 size, const Rtti::tClassDescriptor& root,
                                  tPinList& pins) noexcept
{
    if (tSpareLent)
    {
        tWalkArrays own;
        return fFixup(block, size, root, pins, own);
    }
    tSpareLent = true;
    const tLoadResult result = fFixup(block, size, root, pins, tSpareArrays);
    tSpareArrays.fEmpty();
    tSpareLent = false;
    return result;
}
} // namespace Ekr::lip
