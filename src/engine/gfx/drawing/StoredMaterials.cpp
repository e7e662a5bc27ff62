/*
 * Builds live materials from stored material records. The class id of a record selects the kind to
 * create, the kind's own fields are copied, and the state common to all kinds is filled in last.
 * Textures and material files are looked up in the depot by class and path. A ground cover record
 * leads to another record, so building is recursive with a depth limit, and a failure inside the
 * chain makes the whole result null.
 */
#include "engine/gfx/drawing/StoredMaterials.hpp"

#include "engine/gfx/drawing/MaterialKinds.hpp"
#include "engine/gfx/drawing/tFontMaterial.hpp"
#include "engine/gfx/drawing/tGroundCoverMaterial.hpp"
#include "engine/gfx/drawing/tProjCursorMaterial.hpp"
#include "engine/gfx/materials/MaterialRecords.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"

#include <algorithm>

namespace Ekr::Gfx
{
namespace
{
namespace Id = Rtti::FixedId;

// Ground cover wraps another material; a chain longer than this is refused rather than followed
// round a loop of non-owning pointers.
constexpr u32 cMaxNesting = 4;

// Gives an empty pointer when there is no entry, no depot or a path id of 0, so callers can pass
// optional references without testing them. Materials can therefore be made without a depot and
// simply have no resources.
tResourcePtr fQueryResource(const lip::tLoadInPlaceResourcePtr* entry, tResourceDepot* depot)
{
    if (entry == nullptr || depot == nullptr || entry->base.fPathId() == 0)
    {
        return {};
    }
    return depot->fQuery({entry->base.mClassId, tFilePathPtr(tFilePathPtr::fShareId(entry->base.fPathId()))});
}

// A lookup that finds nothing passes null on, so the reference is set in either case.
void fSetTexture(tTextureReference& texture, const lip::tLoadInPlaceResourcePtr* entry, tResourceDepot* depot)
{
    const tResourcePtr resource = fQueryResource(entry, depot);
    texture.fSetResource(resource.fGetRawPtr());
}

// Lets the code below use one name for both stored forms: a bare resource entry, and a reference
// that also carries filter and address modes.
void fSetTexture(tTextureReference& texture, const lip::tTextureReference& record, tResourceDepot* depot)
{
    fSetStoredTexture(texture, record, depot);
}

// Works for every kind, because it touches only members of the common base. It runs after the
// kind's own fields are filled, so its values win over anything set for these members before.
void fCopyBase(tMaterial& material, const lip::tMaterial& record, tResourceDepot* depot)
{
    material.mFlags = record.mMaterialFlags;
    const lip::tRenderState& state = record.mRenderState;
    material.mRenderState = tRenderState{state.mFlags, state.mCutOutThreshold, state.mSrcDstBlend,
                                         state.mDepthBias, state.mSlopeScaleBias};
    // The filing flags and blend mode are the render state's.
    material.mPassFlags = state.mFlags;
    material.mBlendMode = state.mSrcDstBlend;
    const tResourcePtr file = fQueryResource(record.mMaterialFile.get(), depot);
    material.fSetMaterialFileResource(file.fGetRawPtr());
}

void fCopyShadeValues(tShadeMaterial& material, const lip::tShadeMaterial& record, tResourceDepot* depot)
{
    material.mBaseFeatures.assign(record.mBaseFeatureValues.begin(), record.mBaseFeatureValues.end());
    material.mVertexFormat = tVertexFormat(record.mVertexFormat);
    const lip::tShadeMaterialGlueValues& values = record.mGlueValues;
    tShadeMaterialGlueValues& out = material.mValues;
    // Sized before the loop so that each sampler can be filled in place by its index; the order of
    // the record is kept.
    out.mSamplers.resize(values.mSamplers.fCount());
    for (u32 i = 0; i < values.mSamplers.fCount(); ++i)
    {
        out.mSamplers[i].mTexSrc = values.mSamplers[i].mTexSrc;
        fSetTexture(out.mSamplers[i].mTexRef, values.mSamplers[i].mTexRef, depot);
        out.mSamplers[i].mInfo = values.mSamplers[i].mInfo;
    }
    out.mVectors.assign(values.mVectors.begin(), values.mVectors.end());
    // The strings are appended one at a time, unlike the vectors, which assign replaces, so the
    // old ones have to be cleared first.
    out.mStrings.clear();
    for (const lip::Str& text : values.mStrings)
    {
        out.mStrings.push_back(tStringPtr(tStringPtr::fShareId(text.fId())));
    }
    out.mBackFaceFlip = values.mBackFaceFlip;
    out.mUseDynamicConstants = values.mUseDynamicConstants;
}

// Returns null for an unknown class id or a chain that is too deep. The depth is that of this
// record, 0 for the outermost. Each new object goes straight into result, which owns it, while the
// typed raw pointer is used only to fill its fields.
tRefCounterPtr<tMaterial> fMake(const lip::tMaterial& record, tResourceDepot* depot, u32 depth)
{
    tRefCounterPtr<tMaterial> result;
    // The class id is the only evidence of what the record really is. Each reinterpret_cast below
    // relies on it, so a case must cast to the record type that belongs to its id.
    switch (record.mClassId)
    {
        case Id::tSolidColorMaterial:
            result = new tSolidColorMaterial();
            break;
        case Id::tDefaultMaterial:
        // Drawn with the first pair of their file until their kinds draw more.
        case Id::tDecalMaterial:
        case Id::tDeferredShadingMaterial:
            result = new tDefaultMaterial();
            break;
        case Id::tProjCursorMaterial:
        {
            const auto& stored = reinterpret_cast<const lip::tProjCursorMaterial&>(record);
            auto* material = new tProjCursorMaterial();
            result = material;
            fSetTexture(material->mColorMap, stored.mColorMap, depot);
            fSetTexture(material->mDepthBuffer, stored.mDepthMap, depot);
            // The range and both limit axes are handed over in one call, after the two textures.
            material->fSetConstants(stored.mRange, stored.mLimitAxis[0], stored.mLimitAxis[1]);
            break;
        }
        case Id::tParticleMaterial:
        {
            auto* material = new tParticleMaterial();
            result = material;
            fSetTexture(material->mTexture,
                        reinterpret_cast<const lip::tParticleMaterial&>(record).mEmissiveMap, depot);
            break;
        }
        case Id::tFullBrightMaterial:
        {
            const auto& stored = reinterpret_cast<const lip::tFullBrightMaterial&>(record);
            auto* material = new tFullBrightMaterial();
            result = material;
            fSetTexture(material->mColorMap, stored.mColorMap, depot);
            // The slots are narrowed to eight bits, so a stored value above 255 would lose its
            // upper part.
            material->mShaderSlotVS = static_cast<u8>(stored.mShaderSlotVS);
            material->mShaderSlotPS = static_cast<u8>(stored.mShaderSlotPS);
            break;
        }
        case Id::tPhongMaterial:
        {
            const auto& stored = reinterpret_cast<const lip::tPhongMaterial&>(record);
            auto* material = new tPhongMaterial();
            result = material;
            // Each pair is vertex slot first, then pixel slot, narrowed to eight bits like the
            // others.
            material->mLighting = {static_cast<u8>(stored.mLightingPass.mVS),
                                   static_cast<u8>(stored.mLightingPass.mPS)};
            material->mShadow = {static_cast<u8>(stored.mShadowMapPass.mVS),
                                 static_cast<u8>(stored.mShadowMapPass.mPS)};
            // These maps are plain resource entries reached through pointers, so the overload
            // without sampler modes is chosen and a null entry means no map.
            fSetTexture(material->mDiffuseMap, stored.mDiffuseMap.get(), depot);
            fSetTexture(material->mSpecColorMap, stored.mSpecColorMap.get(), depot);
            fSetTexture(material->mEmissiveMap, stored.mEmissiveMap.get(), depot);
            fSetTexture(material->mNormalMap, stored.mNormalMap.get(), depot);
            material->mSurface = stored.mBumpDepth_SpecSize_Opacity_BackFaceFlip;
            material->mDiffuseColor = stored.mDiffuseColor;
            material->mEmissiveColor = stored.mEmissiveColor;
            break;
        }
        case Id::tHeightFieldMaterial:
        {
            const auto& stored = reinterpret_cast<const lip::tHeightFieldMaterial&>(record);
            auto* material = new tHeightFieldMaterial();
            result = material;
            const lip::tHeightFieldMaterialBase& terrain = stored.base;
            // The stored number becomes a bool: any value but 0 turns it on.
            material->mUseCompressedVerts = terrain.mUseCompressedVerts != 0;
            material->mAtlasCount = terrain.mAtlasCount;
            fSetTexture(material->mMaskMap, terrain.mMaskMap, depot);
            fSetTexture(material->mMtlIdsMap, terrain.mMtlIdsMap, depot);
            fSetTexture(material->mMtlUVMap, terrain.mMtlUVMap, depot);
            fSetTexture(material->mMtlColorMap, terrain.mMtlColorMap, depot);
            fSetTexture(material->mDiffuseMap, terrain.mDiffuseMap, depot);
            fSetTexture(material->mNormalMap, terrain.mNormalMap, depot);
            fSetTexture(material->mBlendMap, terrain.mBlendMap, depot);
            material->mDamageLayerIndex = terrain.mDamageLayerIndex;
            material->mWorldSpaceDims = terrain.mWorldSpaceDims;
            material->mIDsRectDims = terrain.mIDsRectDims;
            material->mSubDiffuseRectDims = terrain.mSubDiffuseRectDims;
            material->mSubNormalRectDims = terrain.mSubNormalRectDims;
            material->mSubBlendRectDims = terrain.mSubBlendRectDims;
            // The values are matched by position, so this order must follow the fields of the
            // target struct; exchanging two of the same type would still compile.
            for (const lip::tTerrainMaterialProperties& props : terrain.mMaterialProps)
            {
                material->mMaterialProps.push_back({props.mAngleTop, props.mAngleBottom, props.mTileFactor,
                                                    props.mIndirection, props.mBlendSlope, props.mPullFactor,
                                                    props.mPullResponse, props.mOrder});
            }
            break;
        }
        case Id::tFontMaterial:
        {
            const auto& stored = reinterpret_cast<const lip::tFontMaterial&>(record);
            auto* material = new tFontMaterial();
            result = material;
            fSetTexture(material->mFontMap, stored.mFontMap.get(), depot);
            material->mVsSlot = static_cast<u8>(stored.mVsSlot);
            material->mPsSlot = static_cast<u8>(stored.mPsSlot);
            break;
        }
        case Id::tGroundCoverMaterial:
        {
            const auto& stored = reinterpret_cast<const lip::tGroundCoverMaterial&>(record);
            const lip::tMaterial* base = stored.mBaseMaterial.get();
            // The inner material is built before the cover, so that a failure can return before a
            // cover has been created.
            tRefCounterPtr<tMaterial> wrapped;
            if (base != nullptr)
            {
                // With a limit of 4, depths 0 to 3 are allowed. Three covers around a plain
                // material end at depth 3 and pass; a fourth cover would put that material at
                // depth 4 and is refused. This also ends a record that leads back to itself.
                if (depth + 1 >= cMaxNesting)
                {
                    return {};
                }
                wrapped = fMake(*base, depot, depth + 1);
                // An inner record that cannot be built fails the cover too, and through each level
                // of the recursion the outermost call.
                if (!wrapped)
                {
                    return {};
                }
            }
            auto* material = new tGroundCoverMaterial();
            result = material;
            fSetTexture(material->mColorMap, stored.mMtlColorMap, depot);
            // The stored position and size are two-dimensional and lie in the ground plane, so
            // their y becomes the world's z and the depth.
            material->mCentreX = stored.mColorMapWorldPos.x;
            material->mCentreZ = stored.mColorMapWorldPos.y;
            material->mWidth = stored.mColorMapWorldSize.x;
            material->mDepth = stored.mColorMapWorldSize.y;
            material->mColorFactor = stored.mColorFactor;
            material->mWindParameter = stored.mBendFactor;
            // Only a tFileMaterial can be wrapped. For another kind the cast gives null and the
            // cover is made without a wrapped material.
            material->mWrapped = dynamic_cast<tFileMaterial*>(wrapped.fGetRawPtr());
            break;
        }
        case Id::tShadeMaterial:
        {
            auto* material = new tShadeMaterial();
            result = material;
            // The record's remaining fields are lists of varying length, so they have a copy
            // function of their own.
            fCopyShadeValues(*material, reinterpret_cast<const lip::tShadeMaterial&>(record), depot);
            break;
        }
        case Id::tMaterial:
        case Id::tHeightFieldMaterialBase:
        case Id::tHeightFieldTransitionMaterial:
            // Drawn through the first pass of their material file.
            result = new tFileMaterial();
            break;
        default:
            // Leaving here keeps result non-null for the call below, which dereferences it.
            return {};
    }
    fCopyBase(*result, record, depot);
    return result;
}
} // namespace

void fSetStoredTexture(tTextureReference& texture, const lip::tTextureReference& record,
                       tResourceDepot* depot)
{
    // The overload for entries is chosen here. The one for references calls this function, so
    // passing the whole record would recurse without end.
    fSetTexture(texture, record.mLip.get(), depot);
    texture.fSetSampler(record.mFilterMode, record.mAddressModeU);
    // fSetSampler takes only the U mode, so the modes of all three axes are set after it; V and W
    // may differ from U.
    texture.fSetAddressModes(record.mAddressModeU, record.mAddressModeV, record.mAddressModeW);
}

tRefCounterPtr<tMaterial> fMakeMaterial(const lip::tMaterial& record, tResourceDepot* depot)
{
    // Done on each call, before the record is read, so callers need no setup step of their own.
    fRegisterMaterialRecordClasses();
    // The depth starts at 0 here and stays out of the public signature, so a caller cannot begin
    // partway to the limit.
    return fMake(record, depot, 0);
}
} // namespace Ekr::Gfx
