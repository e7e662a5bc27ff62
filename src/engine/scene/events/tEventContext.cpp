/*
 * Describes the event context kinds to the reflection system, registers them during static
 * initialisation, and moves their values to and from a byte archive. The kinds that hold a value
 * share one template, which measures where the value lies and lets a small function describe it at
 * that offset. Saving and restoring share one routine per kind: the archive's direction, fixed
 * when it is constructed, decides whether a word is appended or consumed. The bytes carry no type
 * marks, so contexts must be read back in the order they were written.
 */
#include "engine/scene/events/tEventContext.hpp"

#include "engine/math/MathDescriptors.hpp"
#include "engine/resource/lip/lip.hpp"

namespace Ekr
{
namespace Rtti
{
namespace
{
// A kind's value lies after the counted base, where the compiler put it: the kinds are not
// standard-layout, so the offset is measured on an object.
template <typename tKind>
u32 fValueOffset()
{
    // The probe is default-constructed, so a kind without a default constructor can't be described
    // this way.
    const tKind probe;
    return static_cast<u32>(reinterpret_cast<const char*>(&probe.mValue) -
                            reinterpret_cast<const char*>(&probe));
}

// A kind: the base at offset 0, then its value.
template <typename tKind>
const tClassDescriptor& fDescribeEventContextKind(const char* name, tClassIdSource id,
                                                  tMemberDescriptor (*value)(u32 offset))
{
    // Each tKind has its own pair of static arrays, built on the first call, so the offset is
    // measured once per kind. The empty last entry ends each list.
    static const tBaseDescriptor cBases[] = {fDescribeBase<tEventContext>(0, "tEventContext"), {}};
    static const tMemberDescriptor cMembers[] = {value(fValueOffset<tKind>()), {}};
    return fBuildNativeClassDescriptor<tKind>(name, id, 1, cBases, cMembers);
}
} // namespace

// The root of the contexts: serialisable, counted, with no value.
template <>
const tClassDescriptor& tDescribe<tEventContext>::fDescriptor()
{
    static constexpr tBaseDescriptor cBases[] = {
        fUndescribedBase<tSerializableBaseClass>(0, "Rtti::tSerializableBaseClass"),
        fUndescribedBase<tRefCounter>(0, "tRefCounter"),
        {}};
    // With no value to describe, the list is just its end marker.
    static constexpr tMemberDescriptor cMembers[] = {{}};
    return fBuildNativeClassDescriptor<tEventContext>(
        "tEventContext", tClassIdSource::fFixed(tEventContext::cClassId), 1, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tStringEventContext>::fDescriptor()
{
    return fDescribeEventContextKind<tStringEventContext>(
        "tStringEventContext", tClassIdSource::fFixed(tStringEventContext::fKindClassId()),
        [](u32 offset) { return fDescribeMember<lip::Str>(offset, "tStringPtr", "mValue"); });
}

template <>
const tClassDescriptor& tDescribe<tIntEventContext>::fDescriptor()
{
    return fDescribeEventContextKind<tIntEventContext>(
        "tIntEventContext", tClassIdSource::fFixed(tIntEventContext::fKindClassId()),
        [](u32 offset) { return fDescribeMember<s32>(offset, "s32", "mValue"); });
}

// The bool is one byte, described as such.
template <>
const tClassDescriptor& tDescribe<tBoolEventContext>::fDescriptor()
{
    return fDescribeEventContextKind<tBoolEventContext>(
        "tBoolEventContext", tClassIdSource::fFixed(tBoolEventContext::fKindClassId()),
        [](u32 offset) { return fDescribeMember<u8>(offset, "bool", "mValue"); });
}

// A script object is a handle into the VM, not a described type.
template <>
const tClassDescriptor& tDescribe<tObjectEventContext>::fDescriptor()
{
    // The id isn't a constant here, so fKindClassId of this kind has to ask the reflection system
    // for it.
    return fDescribeEventContextKind<tObjectEventContext>(
        "tObjectEventContext", tClassIdSource::fRunTime(),
        [](u32 offset) { return fUndescribedMember<tScriptObject>(offset, "tScriptObject", "mValue"); });
}

template <>
const tClassDescriptor& tDescribe<tVec3fEventContext>::fDescriptor()
{
    return fDescribeEventContextKind<tVec3fEventContext>(
        "tVec3fEventContext", tClassIdSource::fRunTime(),
        [](u32 offset) { return fDescribeMember<Math::tVec3f>(offset, "Math::tVec3f", "mValue"); });
}

namespace
{
constexpr tDescriptorAccessor cEventContextsDescribed[] = {
    &fDescriptorOf<tEventContext>,       &fDescriptorOf<tStringEventContext>,
    &fDescriptorOf<tIntEventContext>,    &fDescriptorOf<tBoolEventContext>,
    &fDescriptorOf<tObjectEventContext>, &fDescriptorOf<tVec3fEventContext>,
};
// The constructor of this constant does the registering. A kind left out of the array above keeps
// its descriptor but isn't registered by this call.
const tRegistration cEventContextsRegistration(cEventContextsDescribed);
} // namespace
} // namespace Rtti

void tEventContextArchive::fWord(u32& word)
{
    if (!mReading)
    {
        // The low byte goes first whatever the host's byte order: 0xFFFFFFFE is stored as FE FF FF
        // FF.
        for (u32 shift = 0; shift < 32; shift += 8)
        {
            mBytes.push_back(static_cast<u8>(word >> shift));
        }
        return;
    }
    word = 0;
    // The size is tested first because size() - 4 is unsigned and would wrap for a block under
    // four bytes. A partial word is dropped and the position moves to the end, so later reads give
    // 0 too: with the bytes {1, 0} the word is 0 and mReadAt becomes 2.
    if (mBytes.size() < 4 || mReadAt > mBytes.size() - 4)
    {
        mReadAt = static_cast<u32>(mBytes.size());
        return;
    }
    for (u32 shift = 0; shift < 32; shift += 8)
    {
        word |= static_cast<u32>(mBytes[mReadAt++]) << shift;
    }
}

void tEventContextArchive::fString(tStringPtr& text)
{
    if (!mReading)
    {
        const std::string_view value = text.fView();
        u32 length = static_cast<u32>(value.size());
        fWord(length);
        mBytes.insert(mBytes.end(), value.begin(), value.end());
        return;
    }
    u32 length = 0;
    fWord(length);
    // fWord never leaves mReadAt beyond the size, so this can't wrap. A length prefix larger than
    // the rest is cut to it: a prefix of 10 with 4 bytes left gives a text of 4 characters, and an
    // exhausted block gives an empty one.
    const u32 available = static_cast<u32>(mBytes.size()) - mReadAt;
    length = length < available ? length : available;
    const char* begin = reinterpret_cast<const char*>(mBytes.data()) + mReadAt;
    text = tStringPtr(begin, begin + length);
    mReadAt += length;
}

void tIntEventContext::fSerialize(tEventContextArchive& archive)
{
    // The casts keep the bit pattern, so -2 travels as 0xFFFFFFFE and comes back as -2. When
    // writing, fWord leaves the word alone and the last assignment changes nothing.
    u32 word = static_cast<u32>(mValue);
    archive.fWord(word);
    mValue = static_cast<s32>(word);
}

void tBoolEventContext::fSerialize(tEventContextArchive& archive)
{
    u32 word = mValue ? 1u : 0u;
    archive.fWord(word);
    mValue = word != 0;
}

// Must be the id the descriptor reports, because fQueryDerived and fEventContextCast compare
// against it.
Rtti::tClassId tObjectEventContext::fKindClassId() noexcept
{
    return Rtti::fClassIdOf<tObjectEventContext>();
}

Rtti::tClassId tVec3fEventContext::fKindClassId() noexcept
{
    return Rtti::fClassIdOf<tVec3fEventContext>();
}
} // namespace Ekr
