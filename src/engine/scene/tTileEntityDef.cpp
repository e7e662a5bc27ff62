/*
 * Describes two load-in-place tile records to the runtime type information and enters both in the
 * record class table during static initialisation. The same fixed ids run through descriptors,
 * registration and the two cast functions, so they have to stay in step: a cast compares the id
 * stored in a record with the one registered here.
 */
#include "engine/scene/tTileEntityDef.hpp"

#include "engine/rtti/tClassTable.hpp"

namespace Ekr
{
namespace Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<tTileEntityDef>::fDescriptor()
{
    using T = tTileEntityDef;
    // Both tables are static because the descriptor may refer to them long after this call
    // returns. Each ends in an empty entry, and new entries belong before it.
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tSceneRefEntityDef"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mTileScripts, "tDynamicArray<tLoadInPlacePtrWrapper<tLoadInPlaceResourcePtr> >"),
        EKR_RTTI_MEMBER(T, mTileType, "u32"),
        EKR_RTTI_MEMBER(T, mIdString, "tLoadInPlaceStringPtr*"),
        EKR_RTTI_MEMBER(T, mTileSet, "tLoadInPlaceRuntimePtr<tTilePackage>"),
        {}};
    return fBuildClassDescriptor<T>("tTileEntityDef", tClassIdSource::fFixed(FixedId::tTileEntityDef), 1, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tTileCanvasEntityDef>::fDescriptor()
{
    using T = tTileCanvasEntityDef;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tEntityDef"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mTileDefs, "tDynamicArray<tLoadInPlacePtrWrapper<tTileEntityDef> >"),
        EKR_RTTI_MEMBER(T, mTileSetGuid, "u32"),
        {}};
    return fBuildClassDescriptor<T>("tTileCanvasEntityDef", tClassIdSource::fFixed(FixedId::tTileCanvasEntityDef),
                                    1, cBases, cMembers);
}

namespace
{
struct tTileDefRegister
{
    // Passes the descriptor functions by address, so no descriptor is built at this point of
    // start-up.
    tTileDefRegister() noexcept
    {
        fRegisterRecordClass(FixedId::tTileEntityDef,
                             {&fDescriptorOf<tTileEntityDef>, nullptr, &fDescriptorOf<tEntityDef>, nullptr});
        fRegisterRecordClass(FixedId::tTileCanvasEntityDef,
                             {&fDescriptorOf<tTileCanvasEntityDef>, nullptr, &fDescriptorOf<tEntityDef>, nullptr});
    }
} const cTileDefRegister;
} // namespace
} // namespace Rtti

// The id has to match exactly, so a record of a class derived from tTileEntityDef would give null.
// The cast moves no pointer and relies on the tEntityDef part lying at the start of the record.
// The result points into the caller's record and lives as long as it does.
const lip::tTileEntityDef* fAsTileEntityDef(const lip::tEntityDef& def) noexcept
{
    return def.mClassId == Rtti::FixedId::tTileEntityDef ? reinterpret_cast<const lip::tTileEntityDef*>(&def)
                                                          : nullptr;
}

const lip::tTileCanvasEntityDef* fAsTileCanvasEntityDef(const lip::tEntityDef& def) noexcept
{
    return def.mClassId == Rtti::FixedId::tTileCanvasEntityDef
               ? reinterpret_cast<const lip::tTileCanvasEntityDef*>(&def)
               : nullptr;
}
} // namespace Ekr
