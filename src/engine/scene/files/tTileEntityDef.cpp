/*
 * Connects the stored tile and canvas definitions to the engine: descriptors list their members by
 * name and type, and record classes tie each class id to a table of operations. Registration
 * happens during static initialisation, through a file-level object. Spawning a canvas record then
 * passes through its table to tTileCanvasEntity, while the checked casts at the end let other code
 * recognise both definitions by class id.
 */
#include "engine/scene/files/tTileEntityDef.hpp"

#include "engine/rtti/tClassTable.hpp"
#include "engine/scene/files/tTileCanvasEntity.hpp"

namespace Ekr
{
namespace Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<tTileEntityDef>::fDescriptor()
{
    using T = tTileEntityDef;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tSceneRefEntityDef"), {}};
    // The empty last entry ends the list, so a new member goes before it; the base list above is
    // closed the same way.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mTileScripts, "tDynamicArray<tLoadInPlacePtrWrapper<tLoadInPlaceResourcePtr> >"),
        EKR_RTTI_MEMBER(T, mTileType, "u32"),
        EKR_RTTI_MEMBER(T, mIdString, "tLoadInPlaceStringPtr*"),
        EKR_RTTI_MEMBER(T, mTileSet, "tLoadInPlaceRuntimeObject<tTilePackage*>"),
        {}};
    return fBuildClassDescriptor<T>("tTileEntityDef", tClassIdSource::fFixed(FixedId::tTileEntityDef), 1,
                                    cBases, cMembers);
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
    return fBuildClassDescriptor<T>(
        "tTileCanvasEntityDef", tClassIdSource::fFixed(FixedId::tTileCanvasEntityDef), 1, cBases, cMembers);
}

namespace
{
// The downcast relies on this function being registered for the canvas class id alone, and on the
// common definition lying at the start of the canvas one. Without a parent nothing is spawned,
// because the canvas needs one to attach to.
void fTileCanvasSpawn(const tEntityDef& def, const tSpawnRequest& request)
{
    if (request.mParent != nullptr)
    {
        // Stands in for a missing context; it is passed by reference and lives until the call
        // returns.
        const tSpawnContext none;
        tTileCanvasEntity::fInstantiate(reinterpret_cast<const tTileCanvasEntityDef&>(def), *request.mParent,
                                        request.mContext != nullptr ? *request.mContext : none);
    }
}

// A tile spawns only through its canvas, which hands it the package: its own operations are
// the defaults.
constexpr tEntityDefOps cTileEntityDefOps{};
// Only the fifth slot, the spawn operation, is filled. The entries are positional, so a change in
// the order of tEntityDefOps must be followed here.
constexpr tEntityDefOps cTileCanvasEntityDefOps{nullptr,           nullptr, nullptr, nullptr,
                                                &fTileCanvasSpawn, nullptr, nullptr, nullptr};

struct tTileDefRegister
{
    // Runs before main with the other static initialisers. The operation tables are constexpr, so
    // they are ready by then whatever the order of initialisation.
    tTileDefRegister() noexcept { fRegisterTileEntityDefs(); }
} const cTileDefRegister;
} // namespace
} // namespace Rtti

void fRegisterTileEntityDefs() noexcept
{
    using namespace Rtti;
    // The tables are handed over by address, which stays valid because they have static storage.
    fRegisterRecordClass(FixedId::tTileEntityDef,
                         fEntityDefRecordClass<lip::tTileEntityDef>(&cTileEntityDefOps));
    fRegisterRecordClass(FixedId::tTileCanvasEntityDef,
                         fEntityDefRecordClass<lip::tTileCanvasEntityDef>(&cTileCanvasEntityDefOps));
}

const lip::tTileEntityDef* fAsTileEntityDef(const lip::tEntityDef& def) noexcept
{
    // The class id must match exactly: a definition with another id, even one built on this type,
    // gives null. The id is tested before the cast because the cast itself checks nothing.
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
