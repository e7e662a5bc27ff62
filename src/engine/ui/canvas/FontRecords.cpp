/*
 * Builds the run-time class descriptors of the stored font records and registers the font file as
 * a class and as a resource type that loads in place. Each descriptor pairs a base list with a
 * member list, both ended by an empty entry, that must follow the structs of the header.
 * Registration enters the material classes first, then the font's record class, then its
 * load-in-place type; a once-flag lets any number of callers ask for it.
 */
#include "engine/ui/canvas/FontRecords.hpp"

#include "engine/ui/canvas/tFont.hpp"
#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"

#include <mutex>

namespace Ekr::Rtti
{
template <>
const tClassDescriptor& tDescribe<lip::tFontDesc>::fDescriptor()
{
    using T = lip::tFontDesc;
    // The record has no base, so the list holds just its closing empty entry.
    static constexpr tBaseDescriptor cBases[] = {{}};
    // The type names are typed in by hand, so a field changed in the header has to be changed here
    // too. The pad bytes are listed as well: five u16 and ten single bytes make up the 20 bytes
    // that the header asserts.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mLineHeight, "u16"), EKR_RTTI_MEMBER(T, mBase, "u16"),
        EKR_RTTI_MEMBER(T, mScaleW, "u16"),     EKR_RTTI_MEMBER(T, mScaleH, "u16"),
        EKR_RTTI_MEMBER(T, mPages, "u16"),      EKR_RTTI_MEMBER(T, mPacked, "b8"),
        EKR_RTTI_MEMBER(T, mBold, "b8"),        EKR_RTTI_MEMBER(T, mItalic, "b8"),
        EKR_RTTI_MEMBER(T, mOutline, "b8"),     EKR_RTTI_MEMBER(T, mAlphaChnl, "byte"),
        EKR_RTTI_MEMBER(T, mRedChnl, "byte"),   EKR_RTTI_MEMBER(T, mGreenChnl, "byte"),
        EKR_RTTI_MEMBER(T, mBlueChnl, "byte"),  EKR_RTTI_MEMBER(T, pad1, "byte"),
        EKR_RTTI_MEMBER(T, pad2, "byte"),       {}};
    return fBuildClassDescriptor<T>("tFontDesc", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tFontGlyphKerning>::fDescriptor()
{
    using T = lip::tFontGlyphKerning;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // Two fields of two bytes each fill the 4-byte record; the amount is signed, so a pair can be
    // drawn closer or further apart.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mSecond, "u16"), EKR_RTTI_MEMBER(T, mAmount, "s16"), {}};
    return fBuildClassDescriptor<T>("tFontGlyphKerning", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tFontGlyph>::fDescriptor()
{
    using T = lip::tFontGlyph;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // The ten two-byte fields fill bytes 0 to 19, and the kerning array takes the rest, from
    // offset 20 to the record's end at 28.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mId, "u16"),
                                                     EKR_RTTI_MEMBER(T, mX, "u16"),
                                                     EKR_RTTI_MEMBER(T, mY, "u16"),
                                                     EKR_RTTI_MEMBER(T, mWidth, "u16"),
                                                     EKR_RTTI_MEMBER(T, mHeight, "u16"),
                                                     EKR_RTTI_MEMBER(T, mXOffset, "s16"),
                                                     EKR_RTTI_MEMBER(T, mYOffset, "s16"),
                                                     EKR_RTTI_MEMBER(T, mXAdvance, "s16"),
                                                     EKR_RTTI_MEMBER(T, mPage, "u16"),
                                                     EKR_RTTI_MEMBER(T, mChannel, "u16"),
                                                     EKR_RTTI_MEMBER(T, mKernPairs, "tKernPairs"),
                                                     {}};
    return fBuildClassDescriptor<T>("tFontGlyph", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tFontPage>::fDescriptor()
{
    using T = lip::tFontPage;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // This pointer is why the material classes are registered before the font's.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mMaterial, "tLoadInPlacePtrWrapper<Gfx::tFontMaterial>"), {}};
    return fBuildClassDescriptor<T>("tFontPage", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tFont>::fDescriptor()
{
    using T = lip::tFont;
    // Unlike the records above, the font has a base: the file header in its first 96 bytes, after
    // which mDesc begins.
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tLoadInPlaceFileBase"), {}};
    // The glyph map is listed as plain storage: 48 bytes from offset 128 up to the default glyph
    // at 176.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mDesc, "tFontDesc"),
                                                     EKR_RTTI_MEMBER(T, mFaceName, "tLoadInPlaceStringPtr*"),
                                                     EKR_RTTI_MEMBER(T, mRawGlyphs, "tGlyphArray"),
                                                     EKR_RTTI_MEMBER(T, mGlyphMap, "tGlyphMapStorage"),
                                                     EKR_RTTI_MEMBER(T, mDefaultGlyph, "tFontGlyph"),
                                                     EKR_RTTI_MEMBER(T, mPages, "tDynamicArray<tFontPage>"),
                                                     {}};
    // The id is the fixed one under which fRegisterFontClassesOnce enters the class; the records
    // above take theirs at run time.
    return fBuildClassDescriptor<T>("tFont", tClassIdSource::fFixed(FixedId::tFont), 1, cBases, cMembers);
}
} // namespace Ekr::Rtti

namespace Ekr::Gui
{
namespace
{
void fRegisterFontClassesOnce() noexcept
{
    // The pages hold font materials.
    Gfx::fRegisterMaterialRecordClasses();
    Rtti::fRegisterRecordClass(Rtti::FixedId::tFont, fFileRecordClass<lip::tFont>(&fFontFileOps()));
    // Both version arguments are the one version that files are written with, so raising the
    // constant moves them together. The descriptor is passed as a function's address and is not
    // built by this line.
    fRegisterLoadInPlaceResourceType(Rtti::FixedId::tFont,
                                     {Rtti::FixedId::tFont, lip::cFontFileVersion, lip::cFontFileVersion,
                                      &Rtti::fDescriptorOf<lip::tFont>});
}
} // namespace

// When several threads call at once, std::call_once makes the others wait for the first, so the
// classes are registered by the time any call returns.
void fRegisterFontClasses() noexcept
{
    static std::once_flag once;
    std::call_once(once, &fRegisterFontClassesOnce);
}
} // namespace Ekr::Gui
