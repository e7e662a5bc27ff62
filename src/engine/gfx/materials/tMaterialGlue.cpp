/*
 * Turns the glue records of a material file into native glue objects, and lets those objects write
 * values into a constant block. Registration ties each class id to a record descriptor and a
 * function that makes the native glue; fMakeGlueFromRecord makes sure registration has run, then
 * picks the function by the record's class id. Named kinds copy their registers and one value word
 * out of the record, while automatic glue finds its writer in the table of shader globals. When
 * applied, shared glue takes its values from the pass context and the material, and instance glue
 * may also use the drawn instance, which can be null. Applying only sets the block; sending it to
 * the device is a separate step.
 */
#include "engine/gfx/materials/tMaterialGlue.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/gfx/constants/TransitionConstants.hpp"
#include "engine/gfx/constants/tMaterialConstantBlock.hpp"
#include "engine/gfx/materials/MaterialFileRecords.hpp"
#include "engine/gfx/materials/ShaderGlobals.hpp"
#include "engine/rtti/tClassTable.hpp"
#include "engine/rtti/tLoadInPlaceFactory.hpp"
#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/render/tPassContext.hpp"
#include "engine/scene/render/tRenderInstance.hpp"
#include "engine/scene/render/tShadeMaterialGlueValues.hpp"

#include <algorithm>
#include <mutex>
#include <new>
#include <utility>

namespace Ekr::Gfx
{
namespace
{
using Math::tMat3f;
using Math::tVec4f;

// Needs a kind that is default constructible and has both mConstants and mValue. Only these two
// are copied, so a kind that gains another field needs its own clone code. Returns null when
// memory runs out.
template <typename K>
tMaterialGlue* fCloneKind(const K& source)
{
    K* clone = new (std::nothrow) K;
    if (clone != nullptr)
    {
        std::copy(std::begin(source.mConstants), std::end(source.mConstants), std::begin(clone->mConstants));
        clone->mValue = source.mValue;
    }
    return clone;
}

// The world-matrix upload of a drawn instance: the model-to-world matrix into the position
// register and, when given, its rotation part into the normal register.
void fUploadWorldMatrix(const tGlueApply& apply, const tShaderConstant& position,
                        const tShaderConstant* normal)
{
    // Without an instance or a matrix nothing is written, and the registers keep what an earlier
    // draw put there.
    if (apply.mInstance == nullptr || apply.mInstance->mWorldMatrix == nullptr)
    {
        return;
    }
    const tMat3f& world = *apply.mInstance->mWorldMatrix;
    apply.mBlock.fSetMatrix3x4(position, world);
    if (normal != nullptr)
    {
        // The matrix belongs to the instance and is read-only here, so the translation is cleared
        // in a copy. It sits in the w of each row: a first row of (1, 0, 0, 5) becomes (1, 0, 0,
        // 0), and a normal is then not shifted by 5.
        tMat3f rotation = world;
        rotation.mRow0.w = 0.0f;
        rotation.mRow1.w = 0.0f;
        rotation.mRow2.w = 0.0f;
        apply.mBlock.fSetMatrix3x4(*normal, rotation);
    }
}
} // namespace

// The named kinds ------------------------------------------------------------------------------------

tMaterialGlue* tVsGlueModelPosToWorld::fClone() const
{
    return fCloneKind(*this);
}

void tVsGlueModelPosToWorld::fApplyInstance(const tGlueApply& apply) const
{
    fUploadWorldMatrix(apply, mConstants[0], nullptr);
}

tMaterialGlue* tVsGlueModelNormalToWorld::fClone() const
{
    return fCloneKind(*this);
}

void tVsGlueModelNormalToWorld::fApplyInstance(const tGlueApply& apply) const
{
    // Constant 0 is the position register and constant 1 the normal register, in the order
    // fRegisterGlueKinds lists them.
    fUploadWorldMatrix(apply, mConstants[0], &mConstants[1]);
}

tMaterialGlue* tVsGlueSkinningPalette::fClone() const
{
    return fCloneKind(*this);
}

void tVsGlueSkinningPalette::fApplyInstance(const tGlueApply& apply) const
{
    // The instance sets the count along with the palette it returns; it stays 0 when there is no
    // instance.
    u32 count = 0;
    const tMat3f* palette = apply.mInstance != nullptr ? apply.mInstance->fSkinningPalette(count) : nullptr;
    // An instance without a palette leaves the registers as they were.
    if (palette != nullptr)
    {
        apply.mBlock.fSetMatrix3x4Array(mConstants[0], palette, 0, count);
    }
}

tMaterialGlue* tVsGlueLightParamsSeperated::fClone() const
{
    return fCloneKind(*this);
}

void tVsGlueLightParamsSeperated::fApplyShared(const tGlueApply& apply) const
{
    // The light count comes from the file record, so it is capped before it is used as an index:
    // the local arrays and the loop over the context's lights rely on it being at most cMaxLights.
    const u32 count = std::min(mValue, tPassContext::cMaxLights);
    // The context stores one structure per light, but the shader reads one array per property, so
    // the fields are regrouped here before the upload.
    tVec4f direction[tPassContext::cMaxLights], position[tPassContext::cMaxLights],
        attenuation[tPassContext::cMaxLights], ambient[tPassContext::cMaxLights],
        front[tPassContext::cMaxLights];
    for (u32 i = 0; i < count; ++i)
    {
        const tLightParams& light = apply.mContext.mLights[i];
        direction[i] = light.mDirection;
        position[i] = light.mPosition;
        attenuation[i] = light.mAttenuation;
        ambient[i] = light.mColorAmbient;
        front[i] = light.mColorFront;
    }
    apply.mBlock.fSetVector4Array(mConstants[0], direction, 0, count);
    apply.mBlock.fSetVector4Array(mConstants[1], position, 0, count);
    apply.mBlock.fSetVector4Array(mConstants[2], attenuation, 0, count);
    // Indices follow the record order given in fRegisterGlueKinds, where mRegAngles takes index 3;
    // ambient and front colour are therefore 4 and 5.
    apply.mBlock.fSetVector4Array(mConstants[4], ambient, 0, count);
    apply.mBlock.fSetVector4Array(mConstants[5], front, 0, count);
}

tMaterialGlue* tPsGlueBackFacePlusShadowMapParams::fClone() const
{
    return fCloneKind(*this);
}

void tPsGlueBackFacePlusShadowMapParams::fApplyShared(const tGlueApply& apply) const
{
    const tShadeMaterialGlueValues* values = apply.mMaterial.fGlueValues();
    const tPassContext& context = apply.mContext;
    // Four unrelated scalars share one register: x is the back-face flip (0 when the material has
    // no glue values), y the first depth bias, z the shadow map resolution and w the first shadow
    // parameter. The first bias is sent again in the second register together with the other
    // three.
    apply.mBlock.fSetVector4(mConstants[0],
                             tVec4f(values != nullptr ? values->mBackFaceFlip : 0.0f, context.mDepthBiases[0],
                                    static_cast<f32>(context.mShadowMapResolution), context.mShadowParams.x));
    apply.mBlock.fSetVector4(mConstants[1], tVec4f(context.mDepthBiases[0], context.mDepthBiases[1],
                                                   context.mDepthBiases[2], context.mDepthBiases[3]));
}

tMaterialGlue* tPsGlueWorldToLightSpaceArray::fClone() const
{
    return fCloneKind(*this);
}

void tPsGlueWorldToLightSpaceArray::fApplyInstance(const tGlueApply& apply) const
{
    // This reads only the pass context, yet it is instance glue, so the matrices are written
    // before every draw. All cShadowLayers matrices go out, however many are in use.
    apply.mBlock.fSetMatrix4x4Array(mConstants[0], apply.mContext.mWorldToLight, 0,
                                    tPassContext::cShadowLayers);
}

tMaterialGlue* tPsGlueDynamicVec4::fClone() const
{
    return fCloneKind(*this);
}

void tPsGlueDynamicVec4::fApplyInstance(const tGlueApply& apply) const
{
    // The vector is asked of the instance, so without one there is no value and the register keeps
    // its last content.
    if (apply.mInstance == nullptr)
    {
        return;
    }
    const tShadeMaterialGlueValues* values = apply.mMaterial.fGlueValues();
    // The value word is the record's mNameIndex, an index into the strings of the material and not
    // a name itself.
    const tStringPtr name = values != nullptr ? values->fString(mValue) : tStringPtr("");
    // The instance answers through its non-const query (it may cache what it looks up).
    auto* instance = const_cast<tRenderInstance*>(apply.mInstance);
    apply.mBlock.fSetVector4(mConstants[0],
                             instance->fInstanceVector(name, apply.mContext.mDynamicQueryValue));
}

tMaterialGlue* tPsGlueShadowMap::fClone() const
{
    return fCloneKind(*this);
}

void tPsGlueShadowMap::fApplyShared(const tGlueApply& apply) const
{
    apply.mBlock.fSetSamplerState(mConstants[0], apply.mContext.mShadowMap);
}

tMaterialGlue* tPsGlueMaterialVector::fClone() const
{
    return fCloneKind(*this);
}

void tPsGlueMaterialVector::fApplyShared(const tGlueApply& apply) const
{
    const tShadeMaterialGlueValues* values = apply.mMaterial.fGlueValues();
    const tVec4f* vector = values != nullptr ? values->fVector(mValue) : nullptr;
    // A material without glue values, or without a vector at this index, gives ones, which leave
    // unchanged whatever the shader multiplies by them.
    apply.mBlock.fSetVector4(mConstants[0], vector != nullptr ? *vector : tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
}

tMaterialGlue* tPsGlueMaterialSampler::fClone() const
{
    return fCloneKind(*this);
}

void tPsGlueMaterialSampler::fApplyShared(const tGlueApply& apply) const
{
    const tShadeMaterialGlueValues* values = apply.mMaterial.fGlueValues();
    // The pass context goes along with the index, as the value stored in the material can depend
    // on the pass. A material without glue values shows the default texture.
    apply.mBlock.fSetSamplerState(mConstants[0], values != nullptr ? values->fSampler(mValue, apply.mContext)
                                                                   : apply.mContext.mDefaultTexture);
}

tMaterialGlue* tPsGlueMaterialAtlasSampler::fClone() const
{
    return fCloneKind(*this);
}

void tPsGlueMaterialAtlasSampler::fApplyShared(const tGlueApply& apply) const
{
    const tShadeMaterialGlueValues* values = apply.mMaterial.fGlueValues();
    tVec4f info(1.0f, 1.0f, 1.0f, 1.0f);
    // The reference is kept as a pointer and used until the end of the method, so fAtlasSampler
    // has to return something that outlives the call, not a temporary. It may also fill in the
    // atlas info.
    const tTextureReference* texture = values != nullptr
                                           ? &values->fAtlasSampler(mValue, apply.mContext, info)
                                           : &apply.mContext.mDefaultTexture;
    // A null reference falls back to the default texture. The info is reset with it, because
    // fAtlasSampler may already have written values for the texture that is not used.
    if (texture->fIsNull())
    {
        texture = &apply.mContext.mDefaultTexture;
        info = tVec4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    apply.mBlock.fSetSamplerState(mConstants[0], *texture);
    // When the texture has a file, its own atlas layout replaces the info gathered so far, for the
    // default texture too. So the file wins over the material, and the material over the ones set
    // at the start.
    if (const tTextureFile* file = texture->fTextureFile())
    {
        info = tVec4f(file->mSubTexCountX, file->mSubTexCountY, file->mSubTexWidth, file->mSubTexHeight);
    }
    apply.mBlock.fSetVector4(mConstants[1], info);
}

tMaterialGlue* tPsGlueTransitionDefaultId::fClone() const
{
    return fCloneKind(*this);
}

void tPsGlueTransitionDefaultId::fApplyShared(const tGlueApply& apply) const
{
    fSetTransitionDefaultIdConstant(mConstants[0], apply.mBlock);
}

tMaterialGlue* tPsGlueTransitionEdgeColors::fClone() const
{
    return fCloneKind(*this);
}

void tPsGlueTransitionEdgeColors::fApplyShared(const tGlueApply& apply) const
{
    fSetTransitionEdgeColorsConstant(mConstants[0], apply.mBlock);
}

tMaterialGlue* tPsGlueTransitionObjects::fClone() const
{
    return fCloneKind(*this);
}

void tPsGlueTransitionObjects::fApplyInstance(const tGlueApply& apply) const
{
    // Unlike the dynamic vector glue, this one also calls its setter when there is no instance,
    // passing a null drawable.
    fSetTransitionObjectsConstant(mConstants[0], apply.mBlock,
                                  apply.mInstance != nullptr ? apply.mInstance->fDrawable() : nullptr);
}

// The automatic glue ---------------------------------------------------------------------------------

tAutoGlue* tAutoGlue::fCreate(u32 globalId, const tShaderConstant& constant)
{
    // Null for an id with no row, for a row without a writer and when memory runs out. Since this
    // check comes before construction, the apply methods can call mWrite without testing it.
    const tShaderGlobalRow* row = fFindShaderGlobalById(globalId);
    if (row == nullptr || row->mWrite == nullptr)
    {
        return nullptr;
    }
    return new (std::nothrow) tAutoGlue(*row, constant);
}

u32 tAutoGlue::fClassId() const noexcept
{
    // The class id is that of the global, so objects of this one C++ type report different ids.
    return mRow->mId;
}

tMaterialGlue* tAutoGlue::fClone() const
{
    // The row was already checked when this object was made, so the clone skips the look-up in
    // fCreate and points at the same row.
    return new (std::nothrow) tAutoGlue(*mRow, mConstant);
}

bool tAutoGlue::fIsShared() const noexcept
{
    return mRow->mGlue == tGlobalGlue::cShared;
}

void tAutoGlue::fApplyShared(const tGlueApply& apply) const
{
    // A caller may run both apply methods on any automatic glue: the row's kind lets at most one
    // of them write, so a global is not written twice.
    if (mRow->mGlue == tGlobalGlue::cShared)
    {
        mRow->mWrite(apply, mConstant);
    }
}

void tAutoGlue::fApplyInstance(const tGlueApply& apply) const
{
    if (mRow->mGlue == tGlobalGlue::cInstance)
    {
        mRow->mWrite(apply, mConstant);
    }
}

// Construction from records --------------------------------------------------------------------------

namespace
{
// The family of glue records: each class makes its native glue from its record.
struct tMaterialGlueRecordOps
{
    // The base record's descriptor names the family, so one look-up by class id serves the named
    // kinds and the automatic glue alike.
    static const Rtti::tClassDescriptor& fFamily() { return Rtti::fDescriptorOf<lip::tMaterialGlue>(); }

    tMaterialGlue* (*mMakeNative)(const lip::tMaterialGlue& record) = nullptr;
};

// A kind from its record: the constants in record order, then the value word.
template <typename K, typename R, auto... tConstants>
tMaterialGlue* fMakeKind(const lip::tMaterialGlue& base)
{
    // The cast holds only if the record really is an R. The class id look-up ensures this, so an
    // id must be registered with the make function of its own record type.
    const R& record = reinterpret_cast<const R&>(base);
    K* glue = new (std::nothrow) K;
    if (glue != nullptr)
    {
        // The fold over the comma operator runs from left to right, so the order of the template
        // arguments sets the indices: for tVsGlueModelNormalToWorld, mPRegister goes to 0 and
        // mNRegister to 1. The list must not be longer than the kind's mConstants.
        u32 i = 0;
        ((glue->mConstants[i++] = tShaderConstant(record.*tConstants)), ...);
    }
    return glue;
}

// The member for the value word comes before the constants in the template arguments, though it is
// stored after them.
template <typename K, typename R, auto tValue, auto... tConstants>
tMaterialGlue* fMakeKindWithValue(const lip::tMaterialGlue& base)
{
    tMaterialGlue* glue = fMakeKind<K, R, tConstants...>(base);
    if (glue != nullptr)
    {
        // fMakeKind<K> has just made this object as a K, so the cast back down is exact.
        static_cast<K*>(glue)->mValue = reinterpret_cast<const R&>(base).*tValue;
    }
    return glue;
}

tMaterialGlue* fMakeAutoGlue(const lip::tMaterialGlue& base)
{
    const auto& record = reinterpret_cast<const lip::tAutoGlue&>(base);
    // The record's class id doubles as the id of the global; one without a row or a writer gives
    // no glue.
    return tAutoGlue::fCreate(record.base.mClassId, tShaderConstant(record.mConstant));
}

// Two entries are made under one id: the record class, whose operations make the native glue, and
// the factory for constructing the record in a loaded image.
template <typename R>
void fRegisterKind(Rtti::tClassId id, tMaterialGlue* (*make)(const lip::tMaterialGlue&))
{
    // One operations table per kind, never destroyed.
    auto* ops = new tMaterialGlueRecordOps{make};
    Rtti::fRegisterRecordClass(id, {&Rtti::fDescriptorOf<R>, nullptr, &tMaterialGlueRecordOps::fFamily, ops});
    Rtti::fRegisterLoadInPlaceConstructor(id, Rtti::fRecordFactory<R>());
}

// The descriptor of the automatic glue of row I: the same record "tAutoGlue" under the global's id.
template <u32 I>
const Rtti::tClassDescriptor& fAutoGlueDescriptor()
{
    using T = lip::tAutoGlue;
    static constexpr Rtti::tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterialGlue"), {}};
    static constexpr Rtti::tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mConstant, "tShaderConstant"),
                                                           {}};
    static tNeverDestroyed<Rtti::tClassDescriptor> sDescriptor(
        static_cast<u32>(sizeof(T)), static_cast<u32>(alignof(T)),
        Rtti::tClassIdSource::fFixed(fShaderGlobalRows()[I].mId), "tAutoGlue", 0, 1, cBases, cMembers);
    return sDescriptor.fGet();
}

// Goes through the whole table at compile-time indices, because the descriptor is a template on
// the row. Rows without a writer are skipped, matching the check in tAutoGlue::fCreate. One
// operations table is enough for all rows, as fMakeAutoGlue reads the id from the record.
template <u32... I>
void fRegisterAutoGlue(std::integer_sequence<u32, I...>)
{
    static const tMaterialGlueRecordOps cOps{&fMakeAutoGlue};
    const tShaderGlobalRow* rows = fShaderGlobalRows();
    ((rows[I].mWrite != nullptr
          ? (void)Rtti::fRegisterRecordClass(
                rows[I].mId, {&fAutoGlueDescriptor<I>, nullptr, &tMaterialGlueRecordOps::fFamily, &cOps})
          : (void)0),
     ...);
}

// The globals whose glue a compiled material may name by the global's id, in the order their
// factories are entered; each glue object is the automatic glue record under that id.
constexpr const char* cFactoryGlobals[] = {
    "gRenderTargetDims",
    "gViewportTLBR",
    "gViewportPixel",
    "gNearFarPlanes",
    "gWorldToProjection",
    "gProjectionToWorld",
    "gViewToProjection",
    "gProjectionToView",
    "gViewToWorld",
    "gPixelToCameraFactors",
    "gWorldEyePos",
    "gWorldEyeDir",
    "gTime",
    "gRgbaTint0",
    "gRgbaTint1",
    "gRgbaTint2",
    "gRgbaTint3",
    "gRgbaBlend",
    "gTargetDepthValues",
    "gHDRParams",
    "gToneMapParams",
    "gSaturation",
    "gFilmGrainFlicker",
    "gFilmGrainOffsets0",
    "gFilmGrainOffsets1",
    "gContrast",
    "gTransformAdd",
    "gTransformMul",
    "gBackFace",
    "gFogParams",
    "gFogColor",
    "gVerticalFogParams",
    "gVerticalFogColor",
    "gFlatParticleColor",
    "gDiffuseUvXform",
    "gSpecColorUvXform",
    "gEmissiveUvXform",
    "gNormalUvXform",
    "gDiffuseColor",
    "gSpecColor",
    "gEmissiveColor",
    "gModelToView",
    "gInstanceTint",
    "gFadeDistSq",
    "gRimLightParams",
    "gLightParams",
    "gWorldToLightArray",
    "gWorldToLight",
    "gViewToLight",
    "gShadowMapEpsilon",
    "gShadowMapTexelSize_Amount_NumLights",
    "gShadowMapSplits",
    "gShadowMapDepthRanges",
    "gPS4ClearColor",
    "gPS4ClearDepth",
    "gShadowMap3D",
    "gShadowMap2DA",
    "gShadowMap",
    "gFontMap",
};

void fRegisterGlobalGlueFactories()
{
    for (const char* name : cFactoryGlobals)
    {
        // A name without a row is skipped silently. The record class was entered by
        // fRegisterAutoGlue; only the factory is added here, so a global that is not in the list
        // above has no factory from this loop.
        if (const tShaderGlobalRow* row = fFindShaderGlobal(name))
        {
            Rtti::fRegisterLoadInPlaceConstructor(row->mId, Rtti::fRecordFactory<lip::tAutoGlue>());
        }
    }
}

void fRegisterGlueKinds()
{
    // In these registrations the order of the member pointers fixes which mConstants index each
    // register gets. The apply methods use those indices as plain numbers, so a change of order
    // here must be matched there.
    fRegisterKind<lip::tVsGlueModelPosToWorld>(
        Gfx::tVsGlueModelPosToWorld::cId, &fMakeKind<Gfx::tVsGlueModelPosToWorld, lip::tVsGlueModelPosToWorld,
                                                     &lip::tVsGlueModelPosToWorld::mPRegister>);
    fRegisterKind<lip::tVsGlueModelNormalToWorld>(
        Gfx::tVsGlueModelNormalToWorld::cId,
        &fMakeKind<Gfx::tVsGlueModelNormalToWorld, lip::tVsGlueModelNormalToWorld,
                   &lip::tVsGlueModelNormalToWorld::mPRegister, &lip::tVsGlueModelNormalToWorld::mNRegister>);
    fRegisterKind<lip::tVsGlueSkinningPalette>(
        Gfx::tVsGlueSkinningPalette::cId, &fMakeKind<Gfx::tVsGlueSkinningPalette, lip::tVsGlueSkinningPalette,
                                                     &lip::tVsGlueSkinningPalette::mRegister>);
    using tLights = lip::tVsGlueLightParamsSeperated;
    // The first member pointer, mNumLights, becomes the value word; the six registers after it
    // become constants 0 to 5.
    fRegisterKind<tLights>(
        Gfx::tVsGlueLightParamsSeperated::cId,
        &fMakeKindWithValue<Gfx::tVsGlueLightParamsSeperated, tLights, &tLights::mNumLights,
                            &tLights::mRegDirection, &tLights::mRegPosition, &tLights::mRegAttenuation,
                            &tLights::mRegAngles, &tLights::mRegColorAmbient, &tLights::mRegColorFront>);
    using tBackFace = lip::tPsGlueBackFacePlusShadowMapParams;
    fRegisterKind<tBackFace>(Gfx::tPsGlueBackFacePlusShadowMapParams::cId,
                             &fMakeKind<Gfx::tPsGlueBackFacePlusShadowMapParams, tBackFace,
                                        &tBackFace::mRegister, &tBackFace::mEpsRegister>);
    fRegisterKind<lip::tPsGlueWorldToLightSpaceArray>(
        Gfx::tPsGlueWorldToLightSpaceArray::cId,
        &fMakeKind<Gfx::tPsGlueWorldToLightSpaceArray, lip::tPsGlueWorldToLightSpaceArray,
                   &lip::tPsGlueWorldToLightSpaceArray::mRegister>);
    fRegisterKind<lip::tPsGlueDynamicVec4>(
        Gfx::tPsGlueDynamicVec4::cId,
        &fMakeKindWithValue<Gfx::tPsGlueDynamicVec4, lip::tPsGlueDynamicVec4,
                            &lip::tPsGlueDynamicVec4::mNameIndex, &lip::tPsGlueDynamicVec4::mRegister>);
    fRegisterKind<lip::tPsGlueShadowMap>(
        Gfx::tPsGlueShadowMap::cId,
        &fMakeKind<Gfx::tPsGlueShadowMap, lip::tPsGlueShadowMap, &lip::tPsGlueShadowMap::mTarget>);
    fRegisterKind<lip::tPsGlueMaterialVector>(
        Gfx::tPsGlueMaterialVector::cId,
        &fMakeKindWithValue<Gfx::tPsGlueMaterialVector, lip::tPsGlueMaterialVector,
                            &lip::tPsGlueMaterialVector::mVectorIndex,
                            &lip::tPsGlueMaterialVector::mRegister>);
    fRegisterKind<lip::tPsGlueMaterialSampler>(
        Gfx::tPsGlueMaterialSampler::cId,
        &fMakeKindWithValue<Gfx::tPsGlueMaterialSampler, lip::tPsGlueMaterialSampler,
                            &lip::tPsGlueMaterialSampler::mGlueIndex, &lip::tPsGlueMaterialSampler::mTarget>);
    using tAtlas = lip::tPsGlueMaterialAtlasSampler;
    // The sampler register becomes constant 0 and the info register constant 1, as the atlas
    // glue's fApplyShared expects.
    fRegisterKind<tAtlas>(
        Gfx::tPsGlueMaterialAtlasSampler::cId,
        &fMakeKindWithValue<Gfx::tPsGlueMaterialAtlasSampler, tAtlas, &tAtlas::mSamplerIndex,
                            &tAtlas::mSamplerRegister, &tAtlas::mVectorRegister>);
    fRegisterKind<lip::tPsGlueTransitionDefaultId>(
        Gfx::tPsGlueTransitionDefaultId::cId,
        &fMakeKind<Gfx::tPsGlueTransitionDefaultId, lip::tPsGlueTransitionDefaultId,
                   &lip::tPsGlueTransitionDefaultId::mRegisterIndex>);
    fRegisterKind<lip::tPsGlueTransitionEdgeColors>(
        Gfx::tPsGlueTransitionEdgeColors::cId,
        &fMakeKind<Gfx::tPsGlueTransitionEdgeColors, lip::tPsGlueTransitionEdgeColors,
                   &lip::tPsGlueTransitionEdgeColors::mRegisterIndex>);
    fRegisterKind<lip::tPsGlueTransitionObjects>(
        Gfx::tPsGlueTransitionObjects::cId,
        &fMakeKind<Gfx::tPsGlueTransitionObjects, lip::tPsGlueTransitionObjects,
                   &lip::tPsGlueTransitionObjects::mRegisterIndex>);
    // The table holds the reserved rows as well as the shader globals, so the sequence has to
    // cover the sum of both counts.
    fRegisterAutoGlue(std::make_integer_sequence<u32, cReservedGlobalCount + cShaderGlobalCount>());
    fRegisterGlobalGlueFactories();
}
} // namespace

tMaterialGlue* fMakeGlueFromRecord(const lip::tMaterialGlue& record)
{
    // Registering here means a caller need not have done it before; after the first time it costs
    // only the once check.
    fRegisterMaterialGlueClasses();
    const auto* ops = Rtti::fFamilyOps<tMaterialGlueRecordOps>(record.mClassId);
    // Null can mean an unknown class id, a global without a writer or a failed allocation, so the
    // caller has to handle it.
    return ops != nullptr && ops->mMakeNative != nullptr ? ops->mMakeNative(record) : nullptr;
}

void fRegisterMaterialGlueClasses() noexcept
{
    static std::once_flag once;
    // Threads that arrive during the first run wait until it is complete, so none of them sees
    // half-filled tables. The function is noexcept, so an exception while registering, such as a
    // failed allocation, ends the program.
    std::call_once(once, &fRegisterGlueKinds);
}
} // namespace Ekr::Gfx
