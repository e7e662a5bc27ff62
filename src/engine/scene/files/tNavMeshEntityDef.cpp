/*
 * Describes the stored navigation mesh records to the class table and hands a definition's tiles
 * to the navigation mesh manager when its scene spawns. Data runs from the definition through the
 * spawn operation into fAddNavMeshSet, which gathers one list of tile views per tier and passes
 * them to the loader with the set header. The spawn makes no entity here and does not look at the
 * request's parent or context. Refusals travel back as text and end in a warning.
 */
#include "engine/scene/files/tNavMeshEntityDef.hpp"

#include "engine/nav/mesh/tNavMeshManager.hpp"
#include "engine/nav/mesh/tNavMeshTileSet.hpp"
#include "engine/resource/depot/LoadFailureReport.hpp"
#include "engine/rtti/tClassTable.hpp"

#include <string>

namespace Ekr
{
namespace Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<Pathfinding::tNavMeshSetHeader>::fDescriptor()
{
    using T = Pathfinding::tNavMeshSetHeader;
    // A C++ array cannot have zero elements, so a class without bases still lists one empty entry,
    // the same entry that closes each base and member table here.
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mMagic, "s32"),
        EKR_RTTI_MEMBER(T, mVersion, "s32"),
        EKR_RTTI_MEMBER(T, mNumTiles, "s32"),
        EKR_RTTI_FIXED_ARRAY_MEMBER(T, mOrig, "Math::tVec3f"),
        EKR_RTTI_MEMBER(T, mTileWidth, "u32"),
        EKR_RTTI_MEMBER(T, mTileHeight, "u32"),
        EKR_RTTI_MEMBER(T, mMaxTiles, "s32"),
        EKR_RTTI_MEMBER(T, mMaxPolys, "s32"),
        EKR_RTTI_MEMBER(T, mCellSize, "f32"),
        EKR_RTTI_MEMBER(T, mCellHeight, "f32"),
        EKR_RTTI_FIXED_ARRAY_MEMBER(T, mWalkableHeight, "tFixedArray<f32,cNumNavMeshTiers>"),
        EKR_RTTI_FIXED_ARRAY_MEMBER(T, mWalkableRadius, "tFixedArray<f32,cNumNavMeshTiers>"),
        EKR_RTTI_FIXED_ARRAY_MEMBER(T, mWalkableClimb, "tFixedArray<f32,cNumNavMeshTiers>"),
        EKR_RTTI_MEMBER(T, mMaxSimplificationError, "f32"),
        {}};
    // The nested records take run-time ids; tNavMeshEntityDef has a fixed one, which its
    // registration uses and fAsNavMeshEntityDef compares with a definition's mClassId, so the
    // three must agree.
    return fBuildClassDescriptor<T>("Pathfinding::tNavMeshSetHeader", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tNavMeshTileHeader>::fDescriptor()
{
    using T = tNavMeshTileHeader;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mTileRef, "u32"), EKR_RTTI_MEMBER(T, mDataSize, "s32"), {}};
    return fBuildClassDescriptor<T>("Pathfinding::tNavMeshTileHeader", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tNavMeshTile>::fDescriptor()
{
    using T = tNavMeshTile;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // A tile carries two sizes, the header's mDataSize and the array's own count; fAddNavMeshSet
    // passes both on rather than choosing one.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mTileHeader, "Pathfinding::tNavMeshTileHeader"),
        EKR_RTTI_MEMBER(T, mTileData, "tDynamicArray<b8>"),
        {}};
    return fBuildClassDescriptor<T>("Pathfinding::tNavMeshTile", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tNavMeshTierSerializeData>::fDescriptor()
{
    using T = tNavMeshTierSerializeData;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mTiles, "tDynamicArray<Pathfinding::tNavMeshTile>"), {}};
    return fBuildClassDescriptor<T>("tNavMeshEntityDef::tNavMeshTierSerializeData",
                                    tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tNavMeshEntityDef>::fDescriptor()
{
    using T = tNavMeshEntityDef;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tEntityDef"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mNavMeshSetHeader, "Pathfinding::tNavMeshSetHeader"),
        EKR_RTTI_FIXED_ARRAY_MEMBER(T, mNavMeshSerializeTierDatas,
                                    "tFixedArray<tNavMeshTierSerializeData,Pathfinding::cNumNavMeshTiers>"),
        {}};
    return fBuildClassDescriptor<T>("tNavMeshEntityDef", tClassIdSource::fFixed(FixedId::tNavMeshEntityDef),
                                    1, cBases, cMembers);
}

namespace
{
// The hand-over happens when the level's scene spawns its definitions; a refused set, or a tile
// left out of one, names its scene file.
void fNavMeshSpawn(const lip::tEntityDef& def, const tSpawnRequest& request)
{
    std::string refusal;
    Pathfinding::fAddNavMeshSet(reinterpret_cast<const tNavMeshEntityDef&>(def), &refusal);
    // The returned bool is ignored and the text decides, so a set that loads with some tiles left
    // out is reported too.
    if (!refusal.empty())
    {
        fWarnRefusedFile(request.mResource, "navigation", refusal.c_str());
    }
}

constexpr tEntityDefOps cNavMeshEntityDefOps{nullptr,        nullptr, nullptr, nullptr,
                                             &fNavMeshSpawn, nullptr, nullptr, nullptr};

struct tNavMeshDefRegister
{
    tNavMeshDefRegister() noexcept { fRegisterNavMeshEntityDef(); }
} const cNavMeshDefRegister;
} // namespace
} // namespace Rtti

void fRegisterNavMeshEntityDef() noexcept
{
    Rtti::fRegisterRecordClass(Rtti::FixedId::tNavMeshEntityDef,
                               fEntityDefRecordClass<lip::tNavMeshEntityDef>(&Rtti::cNavMeshEntityDefOps));
}

const lip::tNavMeshEntityDef* fAsNavMeshEntityDef(const lip::tEntityDef& def) noexcept
{
    // The class id is tested first because the cast itself checks nothing; the result points at
    // the same object and is no copy.
    return def.mClassId == Rtti::FixedId::tNavMeshEntityDef
               ? reinterpret_cast<const lip::tNavMeshEntityDef*>(&def)
               : nullptr;
}

bool Pathfinding::fAddNavMeshSet(const lip::tNavMeshEntityDef& def, std::string* refusal)
{
    // Indexed by tier: a tier with no tiles keeps its place as an empty list, so later tiers do
    // not shift down.
    std::vector<tNavMeshTileView> tiers[cNumNavMeshTiers];
    for (u32 t = 0; t < cNumNavMeshTiers; ++t)
    {
        for (const lip::tNavMeshTile& tile : def.mNavMeshSerializeTierDatas[t].mTiles)
        {
            // The view borrows the tile bytes where they lie in the definition. A tile with ref 5,
            // header size 96 and 96 stored bytes becomes {5, 96, start of the bytes, 96}; the two
            // sizes are not compared here.
            tiers[t].push_back({tile.mTileHeader.mTileRef, tile.mTileHeader.mDataSize,
                                tile.mTileData.fBegin(), tile.mTileData.fCount()});
        }
    }
    // The lists last only until this function returns, while the bytes they point to belong to the
    // definition. A null refusal is passed through as it is.
    return fLoadFromTiles(tNavMeshManager::fInstance(), def.mNavMeshSetHeader, tiers, refusal);
}
} // namespace Ekr
