#pragma once

// The description of one type: its size and alignment, class id, name, flags, direct bases
// and data members. Stored records (load-in-place files) are walked and checked through these
// descriptors; the descriptors themselves are native objects built once and never changed.
//
// Every live descriptor is listed in the process-wide registry. The descriptors of described
// types are built once (before the entry point by the start-up registrations, or on first use)
// and never destroyed, so a look-up from an exit handler still finds them registered. A
// descriptor that code builds itself registers on construction and leaves on destruction.

#include "engine/base/core/Types.hpp"
#include "engine/rtti/tClassId.hpp"

#include <atomic>

namespace Ekr::Rtti
{
class tClassDescriptor;

// Descriptors refer to each other through their accessors, so that a type can name itself
// (a node pointing to nodes) and types may be built in any order.
using tDescriptorAccessor = const tClassDescriptor& (*)();

// How the load-in-place walk treats a member of a stored record.
enum class tMemberKind : u32
{
    // Stored bytes: built-in values are left as read, records are walked in place.
    cValue = 0,
    // A stored pointer (0, or file offset + 4 with the owner bit), relocated.
    cPointer = 1,
    // A four-byte run-time handle (a side object, a platform handle, a run-time pointer): it
    // must be stored as 0, and stays 0 until the loader fills it.
    cSlot = 2,
    // Run-time bytes (object buffers, counters): zeroed at load whatever the file holds.
    cRuntime = 3,
};

// A direct base: the sub-object at mOffset, described by mTypeOf.
struct tBaseDescriptor
{
    u32 mOffset = 0;
    const char* mTypeName = nullptr;
    const char* mAccess = nullptr;
    tDescriptorAccessor mTypeOf = nullptr;

    // The base's descriptor; null for the record that ends a list.
    const tClassDescriptor* fType() const { return mTypeOf != nullptr ? &mTypeOf() : nullptr; }
};

// A data member. For a pointer member mTypeOf describes the pointee; for a fixed array the
// element, mCount elements. A pointer to a run whose length is another member of the same
// object names that member by mCountOffset and mCountWidth (1, 2, 4 or 8 bytes).
struct tMemberDescriptor
{
    // The record that ends a list: every word zero.
    constexpr tMemberDescriptor() noexcept = default;
    // The order in which generated member makers pass the words, which differs from the order in
    // which they are kept. A pointer member is relocated, any other member is stored bytes.
    constexpr tMemberDescriptor(u32 isBuiltIn, u32 isPointer, u32 count, u32 countOffset, u32 countWidth,
                                const char* name, u32 offset, const char* typeName, const char* access,
                                tDescriptorAccessor typeOf) noexcept
        : mOffset(offset), mTypeName(typeName), mAccess(access), mTypeOf(typeOf), mIsBuiltIn(isBuiltIn),
          mIsPointer(isPointer), mCount(count), mCountOffset(countOffset), mCountWidth(countWidth),
          mName(name), mKind(isPointer != 0 ? tMemberKind::cPointer : tMemberKind::cValue)
    {
    }

    u32 mOffset = 0;
    const char* mTypeName = nullptr;
    const char* mAccess = nullptr;
    tDescriptorAccessor mTypeOf = nullptr;
    u32 mIsBuiltIn = 0;
    u32 mIsPointer = 0;
    u32 mCount = 0;
    u32 mCountOffset = 0;
    u32 mCountWidth = 0;
    const char* mName = nullptr;
    tMemberKind mKind = tMemberKind::cValue;

    const tClassDescriptor* fType() const { return mTypeOf != nullptr ? &mTypeOf() : nullptr; }

    // The same member with its count taken from another member of the object.
    constexpr tMemberDescriptor fCountedBy(u32 countOffset, u32 countWidth) const
    {
        tMemberDescriptor counted = *this;
        counted.mCountOffset = countOffset;
        counted.mCountWidth = countWidth;
        return counted;
    }
};

// Where a descriptor's class id comes from.
struct tClassIdSource
{
    enum tKind : u8
    {
        cNone,      // the empty descriptor of an undescribed type: id 0
        cFixed,     // a fixed id, stored in files
        cRunTime,   // a fresh run-time id
        cSharedWith // the id of another descriptor ("byte" shares the id of "u8")
    };
    tKind mKind = cNone;
    tClassId mFixedId = 0;
    tDescriptorAccessor mShared = nullptr;

    static constexpr tClassIdSource fFixed(tClassId id) { return {cFixed, id, nullptr}; }
    static constexpr tClassIdSource fRunTime() { return {cRunTime, 0, nullptr}; }
    static constexpr tClassIdSource fSharedWith(tDescriptorAccessor other) { return {cSharedWith, 0, other}; }
};

class tClassDescriptor
{
public:
    // The empty descriptor: everything zero.
    tClassDescriptor() noexcept;
    tClassDescriptor(u32 size, u32 align, tClassIdSource id, const char* name, u32 isBuiltIn,
                     u32 isSerializable, const tBaseDescriptor* bases,
                     const tMemberDescriptor* members) noexcept;
    // A copy is a descriptor of its own with the same values, registered beside the original.
    tClassDescriptor(const tClassDescriptor& other) noexcept;
    tClassDescriptor& operator=(const tClassDescriptor&) = delete;
    ~tClassDescriptor();

    tClassId fClassId() const noexcept { return mClassId; }

    // Whether a stored object of this type must be walked after loading: it is serialisable,
    // or a base or member holds a pointer, a run-time slot or run-time bytes, or is of a type
    // that does. Bases are examined before members.
    bool fNeedsRelocation() const noexcept;

    // True when this is `other`, or derives from it through bases at offset 0.
    bool fIsA(const tClassDescriptor& other) const noexcept;

    // The lists up to their terminating record; empty when the descriptor has none.
    const tBaseDescriptor* fBasesBegin() const noexcept { return mBases; }
    const tMemberDescriptor* fMembersBegin() const noexcept { return mMembers; }

    u32 mSize = 0;
    u32 mAlign = 0;
    const char* mName = nullptr;
    u32 mIsBuiltIn = 0;
    u32 mIsSerializable = 0;
    const tBaseDescriptor* mBases = nullptr;
    const tMemberDescriptor* mMembers = nullptr;

private:
    bool fComputeNeedsRelocation() const noexcept;

    tClassId mClassId = 0;
    // 0 not yet known, 1 no, 2 yes.
    mutable std::atomic<u8> mNeedsRelocation{0};
};

// The registry: a set of the addresses of every live descriptor. Membership only; nothing is
// looked up by name or id through it.
class tDescriptorRegistry
{
public:
    bool fContains(const tClassDescriptor* descriptor) const noexcept;
    u32 fCount() const noexcept;
    // Calls visit(descriptor) for every registered descriptor, in no set order, under the
    // registry's lock: visit must not build descriptors.
    void fForEach(void (*visit)(const tClassDescriptor&, void*), void* context) const noexcept;

    void fInsert(const tClassDescriptor* descriptor) noexcept;
    // Removing an address that is not there does nothing.
    void fRemove(const tClassDescriptor* descriptor) noexcept;
};

// The registry, built on the first call and never destroyed.
tDescriptorRegistry& fDescriptorRegistry() noexcept;

// Builds every descriptor reachable from the given ones through bases and members, so that
// the registry lists them all. The start-up registrations call it before the entry point.
void fBuildReachable(const tDescriptorAccessor* roots, u32 count) noexcept;

// Lists every registered descriptor by name ("???" when it has none; of descriptors that share
// a name, the one met last) with its members, one log line each. Returns the number of names.
u32 fDumpDescriptors() noexcept;
} // namespace Ekr::Rtti
