/*
 * Keeps one macro list of classes and expands it three times: into id constants, into size
 * constants and into an array that can be searched by id. Because all three come from the same
 * rows, a class added to the list appears in each of them with matching values. Compile-time
 * checks then walk the array and stop the build when two ids collide or an id falls into the range
 * kept for run-time ids. Record headers compare their sizeof with the size constants, and resource
 * code passes the id constants when it asks a file for its typed data.
 */
#pragma once

// The fixed class ids of the serialisable classes and their sizes in the stored (32-bit)
// layout. The ids are written into every compiled resource file and key the resource types,
// so they never change. Each record layout checks its size against this table.

#include "engine/rtti/tClassId.hpp"

namespace Ekr::Rtti
{
// X(class, class id, stored size)
#define EKR_FIXED_CLASS_IDS(X)                                                                               \
    X(t3dGridEntityDef, 0x784929c6, 188)                                                                     \
    X(tAniMapFile, 0xe3ddd58d, 112)                                                                          \
    X(tAnimatedLightDef, 0xbb7acd8e, 256)                                                                    \
    X(tAnimPackFile, 0xd246627f, 156)                                                                        \
    X(tAttachmentEntityDef, 0x4eb17202, 180)                                                                 \
    X(tBinaryF32Graph, 0x5b53f92a, 48)                                                                       \
    X(tBinaryFileBase, 0x418e645c, 20)                                                                       \
    X(tBinaryGraph, 0x683d6fcc, 32)                                                                          \
    X(tBinaryV2Graph, 0x8dbd85f6, 56)                                                                        \
    X(tBinaryV3Graph, 0x3c4f4a0b, 64)                                                                        \
    X(tBinaryV4Graph, 0x06c5803a, 72)                                                                        \
    X(tCameraEntityDef, 0x49ec69de, 180)                                                                     \
    X(tDataTableCellArray, 0x55b2830b, 16)                                                                   \
    X(tDataTableCellArrayBoolean, 0x6172c9c5, 28)                                                            \
    X(tDataTableCellArrayDateTime, 0xc53b3bd6, 28)                                                           \
    X(tDataTableCellArrayDoubleNumeric, 0x92e38071, 24)                                                      \
    X(tDataTableCellArrayFilePathPtr, 0x286fa4f9, 24)                                                        \
    X(tDataTableCellArrayForeignKey, 0xdde15b24, 24)                                                         \
    X(tDataTableCellArrayForeignKeyArray, 0xdf90a079, 24)                                                    \
    X(tDataTableCellArrayGameEnum, 0x9748f650, 28)                                                           \
    X(tDataTableCellArrayGameEnumArray, 0xbf4c7a94, 44)                                                      \
    X(tDataTableCellArrayJson, 0xd7dff99d, 32)                                                               \
    X(tDataTableCellArrayNumeric, 0xf7fea90a, 24)                                                            \
    X(tDataTableCellArrayNumericArray, 0xc5cdecc4, 24)                                                       \
    X(tDataTableCellArrayStringPtr, 0xfcbe93e4, 24)                                                          \
    X(tDataTableCellArrayStringPtrArray, 0x650a4900, 24)                                                     \
    X(tDataTableCellArrayTemplateArray, 0x00000000, 24)                                                      \
    X(tDataTableCellArrayUnicodeString, 0x26088ccc, 24)                                                      \
    X(tDataTableCellArrayVector4, 0xc0629d17, 24)                                                            \
    X(tDataTableFile, 0xa687305f, 104)                                                                       \
    X(tDecalMaterial, 0x8264297a, 88)                                                                        \
    X(tDefaultMaterial, 0xf204ff10, 32)                                                                      \
    X(tDeferredShadingMaterial, 0xd6f775dd, 1692)                                                            \
    X(tEffectRefEntityDef, 0x7cf40c88, 200)                                                                  \
    X(tEntityData, 0x0aace494, 12)                                                                           \
    X(tEntityDef, 0x3ac67d44, 176)                                                                           \
    X(tFilePackageFile, 0xf28e6f5e, 112)                                                                     \
    X(tFont, 0xb164c06c, 212)                                                                                \
    X(tFontMaterial, 0x1f0966f4, 44)                                                                         \
    X(tFullBrightMaterial, 0xb3656786, 60)                                                                   \
    X(tFxFile, 0x0d00a932, 136)                                                                              \
    X(tGeometryFile, 0xdd7f2370, 124)                                                                        \
    X(tGroundCoverMaterial, 0xa3b757a2, 80)                                                                  \
    X(tHeightFieldMaterial, 0xa3b757a1, 248)                                                                 \
    X(tHeightFieldMaterialBase, 0x78a86b6e, 240)                                                             \
    X(tHeightFieldMesh, 0xd86c030f, 268)                                                                     \
    X(tHeightFieldMeshEntityDef, 0xe36fc9a1, 292)                                                            \
    X(tHeightFieldTransitionMaterial, 0xe60b1d93, 248)                                                       \
    X(tLightEntityDef, 0x63ddf66f, 244)                                                                      \
    X(tLightProbeEntityDef, 0xa24be7ab, 320)                                                                 \
    X(tLoadInPlaceFileBase, 0xd03b7854, 96)                                                                  \
    X(tLocalizationFile, 0xd5cb5860, 208)                                                                    \
    X(tMaterial, 0x09efc373, 32)                                                                             \
    X(tMaterialFile, 0x26980d95, 224)                                                                        \
    X(tMaterialGlue, 0x1118a4fb, 12)                                                                         \
    X(tMeshEntityDef, 0xc1a483b7, 188)                                                                       \
    X(tMeshSystemDef, 0x02ae8074, 192)                                                                       \
    X(tMotionMapFile, 0xcb91a25f, 116)                                                                       \
    X(tNavGraphEntityDef, 0x7bc32a63, 180)                                                                   \
    X(tNavMeshEntityDef, 0xc22f32ba, 288)                                                                    \
    X(tParticleAttractorDef, 0x6d33c597, 228)                                                                \
    X(tParticleMaterial, 0x0e942d6a, 52)                                                                     \
    X(tParticleSystemDef, 0x2d7450a8, 272)                                                                   \
    X(tPathDecalEntityDef, 0xdfdbee33, 208)                                                                  \
    X(tPathEntityDef, 0x935dc54f, 188)                                                                       \
    X(tPhongMaterial, 0xcb723280, 192)                                                                       \
    X(tPluginMiniMapData, 0xbe6247bc, 28)                                                                    \
    X(tProjCursorMaterial, 0xb365ac53, 120)                                                                  \
    X(tPsGlueBackFacePlusShadowMapParams, 0x62e7f29a, 36)                                                    \
    X(tPsGlueDynamicVec4, 0xc634109a, 28)                                                                    \
    X(tPsGlueMaterialAtlasSampler, 0xdd14f1d0, 40)                                                           \
    X(tPsGlueMaterialSampler, 0x3e99972a, 28)                                                                \
    X(tPsGlueMaterialVector, 0x2c29afa1, 28)                                                                 \
    X(tPsGlueShadowMap, 0x18a96062, 24)                                                                      \
    X(tPsGlueTransitionDefaultId, 0x454037e3, 24)                                                            \
    X(tPsGlueTransitionEdgeColors, 0xedf34893, 24)                                                           \
    X(tPsGlueTransitionObjects, 0x79d7857e, 24)                                                              \
    X(tPsGlueWorldToLightSpaceArray, 0x42fc7c2e, 24)                                                         \
    X(tSceneGraphFile, 0x54eedb93, 304)                                                                      \
    X(tSceneRefEntityDef, 0xe3ad6419, 188)                                                                   \
    X(tScriptFile, 0x08139e89, 248)                                                                          \
    X(tShadeMaterial, 0xc4b4be0e, 80)                                                                        \
    X(tShapeEntityDef, 0x5714ab93, 192)                                                                      \
    X(tSkeletonFile, 0x2f5d3b8f, 336)                                                                        \
    X(tSolidColorMaterial, 0xeceae8b1, 32)                                                                   \
    X(tSwfFile, 0x65fdee83, 104)                                                                             \
    X(tTextureFile, 0x84e879be, 132)                                                                         \
    X(tTileCanvasEntityDef, 0x982d49bc, 188)                                                                 \
    X(tTileEntityDef, 0xd07a0032, 208)                                                                       \
    X(tTilePackage, 0x1b32c6e1, 116)                                                                         \
    X(tTtfFile, 0x7ce467f5, 104)                                                                             \
    X(tVsGlueLightParamsSeperated, 0xc7cfcf8d, 88)                                                           \
    X(tVsGlueModelNormalToWorld, 0xf260faa0, 36)                                                             \
    X(tVsGlueModelPosToWorld, 0x3602757a, 24)                                                                \
    X(tVsGlueSkinningPalette, 0x584dc626, 24)                                                                \
    X(tXmlFile, 0x806571e6, 104)

namespace FixedId
{
// Makes one constant per row, named exactly like the class, so the namespace is what keeps
// FixedId::tDataTableFile apart from the record type and from the size constant of the same name.
// The size argument is unused here but must stay, since the list passes three arguments to
// whatever macro it is given.
#define EKR_FIXED_ID(name, id, size) inline constexpr tClassId name = id;
// Among the results is FixedId::tDataTableFile with the value 0xa687305f, which the table views
// pass to fFileAs to get at a loaded file.
EKR_FIXED_CLASS_IDS(EKR_FIXED_ID)
#undef EKR_FIXED_ID
} // namespace FixedId

namespace FixedSize
{
// The same expansion with the id left out. The number is a byte count in the stored layout, where
// an Array takes 8 bytes: tDataTableCellArrayNumeric is the 16-byte column base plus one array,
// hence 24.
#define EKR_FIXED_SIZE(name, id, size) inline constexpr u32 name = size;
// A record whose members change must have its row changed too, or its static_assert fails. For
// example tDataTableCellArrayGameEnumArray adds up as 24 for its base, 4 for the enum type and
// twice 8 for the runtime objects, which is the 44 in its row.
EKR_FIXED_CLASS_IDS(EKR_FIXED_SIZE)
#undef EKR_FIXED_SIZE
} // namespace FixedSize

// One row of the list in a form that code can loop over. The member order matters, because the
// rows below are filled by position: name, id, size.
struct tFixedClass
{
    // Made by the preprocessor from the class name as written in the list, so it carries no
    // namespace: "tXmlFile". It is a string literal and needs no freeing.
    const char* mName;
    // Unique within the array. The value 0 occurs too, for tDataTableCellArrayTemplateArray, so a
    // 0 here does not mark an empty row.
    tClassId mClassId;
    // Bytes in the stored layout, the same number as the FixedSize constant of that class.
    u32 mSize;
};

// Keeps the order of the list, which is by name and not by id, so a search by id cannot halve the
// range. Being inline, it is one array for the whole program, and pointers to its rows are the
// same from every source file.
inline constexpr tFixedClass cFixedClasses[] = {
#define EKR_FIXED_ROW(name, id, size) {#name, id, size},
    EKR_FIXED_CLASS_IDS(EKR_FIXED_ROW)
#undef EKR_FIXED_ROW
};

// The table's entry for a class id, or null.
constexpr const tFixedClass* fFindFixedClass(tClassId id) noexcept
{
    // A plain walk from the first row to the last, usable at compile time as well as at run time.
    // The cost grows with the list, and an unknown id costs a full pass.
    for (const tFixedClass& row : cFixedClasses)
    {
        // The first match is the only one, since the checks below refuse duplicate ids. Looking up
        // 0xa687305f ends at the row of tDataTableFile with size 104. Looking up 0 also finds a
        // row, that of tDataTableCellArrayTemplateArray, so a caller using 0 for "no class" has to
        // test for it first.
        if (row.mClassId == id)
        {
            // Points into the constant array, so it stays valid for the whole run and is not owned
            // by the caller.
            return &row;
        }
    }
    return nullptr;
}

namespace Detail
{
// Compares every pair of rows once. Being consteval, it runs only in the compiler and adds nothing
// to the program, so the quadratic number of comparisons costs build time alone.
consteval bool fFixedIdsAreDistinct()
{
    // Taken from the array itself, so it follows the list when rows are added or removed.
    constexpr auto count = sizeof(cFixedClasses) / sizeof(cFixedClasses[0]);
    for (std::size_t i = 0; i < count; ++i)
    {
        // Starts one past i, because a row compared with itself would always match and fail the
        // check. Earlier rows need no second look: the pair (0, 1) was already compared when i was
        // 0. For the last row the inner loop does not run.
        for (std::size_t j = i + 1; j < count; ++j)
        {
            if (cFixedClasses[i].mClassId == cFixedClasses[j].mClassId)
            {
                return false;
            }
        }
    }
    return true;
}

// Ids handed out while the program runs must not meet a fixed one, or two types would answer to
// the same id. What counts as that range is decided by fIsRunTimeClassId alone.
consteval bool fFixedIdsAvoidRunTimeRange()
{
    for (const tFixedClass& row : cFixedClasses)
    {
        // The 0 of tDataTableCellArrayTemplateArray is tested like the others, so 0 has to stay
        // outside the run-time range for this header to compile.
        if (fIsRunTimeClassId(row.mClassId))
        {
            return false;
        }
    }
    return true;
}
} // namespace Detail

// Checked in every source file that includes this header. Near misses are allowed:
// tHeightFieldMaterial and tGroundCoverMaterial differ only in the last digit, 0xa3b757a1 and
// 0xa3b757a2.
static_assert(Detail::fFixedIdsAreDistinct(), "two classes share a fixed class id");
// This also guards changes made elsewhere: widening the run-time range until it covers a listed id
// breaks the build here, though the list itself is untouched.
static_assert(Detail::fFixedIdsAvoidRunTimeRange(), "a fixed class id lies in the run-time range");
} // namespace Ekr::Rtti
