/*
 * Builds the class descriptors of the vocabulary's plain records and registers the ones that
 * stored files use by name. Each specialisation lists its bases and members in constant arrays
 * that end in an empty entry, then hands them to fBuildClassDescriptor. The offsets and member
 * kinds must match the structs in the header, because the relocation walk finds the pointers of an
 * image through them.
 */
#include "engine/resource/lip/lip.hpp"

namespace Ekr::Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<tRefCounterCopyable>::fDescriptor()
{
    static constexpr tBaseDescriptor cBases[] = {{}};
    // Just the count at offset 4 is listed; the word at offset 0 stays out of the description.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(tRefCounterCopyable, mRefCount, "slen"),
                                                     {}};
    return fBuildClassDescriptor<tRefCounterCopyable>("tRefCounterCopyable", tClassIdSource::fRunTime(), 0,
                                                      cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tRefCounter>::fDescriptor()
{
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(tRefCounter, "tRefCounterCopyable"), {}};
    static constexpr tMemberDescriptor cMembers[] = {{}};
    return fBuildClassDescriptor<tRefCounter>("tRefCounter", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tSharedStringBase>::fDescriptor()
{
    // The struct keeps the count as two plain words instead of a `base` member, so this base is
    // named by hand at offset 0. The described characters start at offset 8, after those two
    // words.
    static constexpr tBaseDescriptor cBases[] = {
        fUndescribedBase<tThreadSafeRefCounter>(0, "tThreadSafeRefCounter"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(tSharedStringBase, mCharBuffer, "tDynamicArray<char>"), {}};
    return fBuildClassDescriptor<tSharedStringBase>("tSharedStringBase", tClassIdSource::fRunTime(), 0,
                                                    cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tStringPtrString>::fDescriptor()
{
    // Adds no fields of its own: the whole 16-byte record is reached through the base.
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(tStringPtrString, "tSharedStringBase"), {}};
    static constexpr tMemberDescriptor cMembers[] = {{}};
    return fBuildClassDescriptor<tStringPtrString>("tStringPtrString", tClassIdSource::fRunTime(), 0, cBases,
                                                   cMembers);
}

template <>
const tClassDescriptor& tDescribe<tFilePathPtrString>::fDescriptor()
{
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(tFilePathPtrString, "tSharedStringBase"), {}};
    static constexpr tMemberDescriptor cMembers[] = {{}};
    return fBuildClassDescriptor<tFilePathPtrString>("tFilePathPtrString", tClassIdSource::fRunTime(), 0,
                                                     cBases, cMembers);
}

// A string or path field is described as the original handle: one private pointer to its text
// record. The walk relocates that pointer; the loader then interns the text in its place.
template <>
const tClassDescriptor& tDescribe<Str>::fDescriptor()
{
    static constexpr tBaseDescriptor cBases[] = {{}};
    // Str declares a plain u32, so the member is written out by hand as a four-byte Ptr over the
    // same word at offset 0. That reading holds until the text is interned; afterwards the word is
    // an id and must not be followed as a pointer.
    static constexpr tMemberDescriptor cMembers[] = {
        fDescribeMember<Ptr<tStringPtrString>>(0, "tStringPtrString*", "mP", tMemberKind::cPointer,
                                               "private"),
        {}};
    return fBuildClassDescriptor<Str>("tStringPtr", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

// Built like Str but aimed at tFilePathPtrString, so paths and strings stay distinct classes
// although their records have the same layout.
template <>
const tClassDescriptor& tDescribe<Path>::fDescriptor()
{
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        fDescribeMember<Ptr<tFilePathPtrString>>(0, "tFilePathPtrString*", "mP", tMemberKind::cPointer,
                                                 "private"),
        {}};
    return fBuildClassDescriptor<Path>("tFilePathPtr", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

namespace
{
// tRefCounterCopyable and tSharedStringBase are not listed themselves; they appear as bases of
// listed classes.
constexpr tDescriptorAccessor cLipDescribed[] = {
    &fDescriptorOf<tRefCounter>,
    &fDescriptorOf<tStringPtrString>,
    &fDescriptorOf<tFilePathPtrString>,
    &fDescriptorOf<Str>,
    &fDescriptorOf<Path>,
};
// Runs during static initialisation. The list holds accessor functions, not built descriptors, so
// it is a compile-time constant and ready whenever this constructor runs.
const tRegistration cLipRegistration(cLipDescribed);
} // namespace
} // namespace Ekr::Rtti
