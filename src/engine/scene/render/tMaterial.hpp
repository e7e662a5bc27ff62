#pragma once

// What the scene's renderables read of a material: its pass flags (transparency, blending and
// the special kinds the render lists keep apart), its own flags, the texture it samples and the
// material file it takes its passes from. The glue of its material file asks it for the values
// it feeds shaders: the shading values by index, and the vectors and textures of the shader
// globals a material kind supplies (post-effect parameters, Phong colours, clear values, the
// font map); the base material supplies none.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/render/tRenderState.hpp"
#include "engine/scene/render/tTextureReference.hpp"

namespace Ekr
{
class tDevice;
} // namespace Ekr

namespace Ekr::Gfx
{
struct tShadeMaterialGlueValues;
struct tPassContext;
struct tRenderRecord;
class tRenderBatch;
class tVertexFormat;

class tMaterial : public tThreadSafeRefCounter
{
public:
    enum : u32
    {
        cPassBlend = 0x4,
        cPassTransparent = 0x8,
        cPassSpecialA = 0x800,
        cPassSpecialB = 0x2000,
    };
    // The blend mode that does not blend.
    static constexpr u8 cBlendNone = 0x10;
    // Material flags: bits 0-2 the billboard mode; batches of the material get a depth variant.
    static constexpr u32 cBillboardMask = 0x7;
    static constexpr u32 cDepthVariant = 0x10;

    bool fWantsOpaqueVariant() const noexcept { return (mFlags & cDepthVariant) != 0; }
    void fSetDepthVariant(bool on) noexcept
    {
        mFlags = on ? (mFlags | cDepthVariant) : (mFlags & ~cDepthVariant);
    }
    void fSetBillboardMode(bool a, bool b, bool c) noexcept
    {
        mFlags = (mFlags & ~cBillboardMask) | (a ? 1u : 0u) | (b ? 2u : 0u) | (c ? 4u : 0u);
    }
    u32 fBillboardMode() const noexcept { return mFlags & cBillboardMask; }

    // The normal matrix of a world matrix: each axis column divided by its squared length (a
    // zero column stays zero), the position kept; for rotation times scale the inverse
    // transpose of the 3 x 3 part.
    static Math::tMat3f fNormalMatrix(const Math::tMat3f& world) noexcept;
    // The world matrix of billboard mode 0-7 facing the camera (its camera-to-world matrix):
    // mode 0 unchanged; 5 upright (turns about the object's up axis towards the camera); the
    // others face the camera with its axes. The object's scales and position are kept.
    static Math::tMat3f fBillboardMatrix(u32 mode, const Math::tMat3f& world,
                                         const Math::tMat3f& cameraToWorld) noexcept;
    // The three kinds of billboard that the modes pick: unchanged (mode 0), the camera's axes
    // (modes 1-4, 6, 7), upright about the object's up axis (mode 5).
    static Math::tMat3f fBillboardIdentity(const Math::tMat3f& world,
                                           const Math::tMat3f& cameraToWorld) noexcept;
    static Math::tMat3f fBillboardFaceCamera(const Math::tMat3f& world,
                                             const Math::tMat3f& cameraToWorld) noexcept;
    static Math::tMat3f fBillboardUpright(const Math::tMat3f& world,
                                          const Math::tMat3f& cameraToWorld) noexcept;

    // What the render lists and batches ask of a material kind. The base material draws
    // nothing: the renderer's kinds apply their material file's pass and draw.
    virtual const tVertexFormat* fVertexFormat() const noexcept { return nullptr; }
    // Instances get light combos only when lit.
    virtual bool fIsLit() const noexcept { return false; }
    virtual bool fHasDepthPrepass() const noexcept { return false; }
    // Opaque instances also go to the shadow casters.
    virtual bool fCastsShadows() const noexcept { return false; }
    // Runs of like instances may be drawn as one instanced draw.
    virtual bool fSupportsInstancing() const noexcept { return false; }
    // Whether the kind draws in a pass: pass 9, the pass over the deferred light pass's result,
    // draws only kinds that have a pass for it (none of the engine's yet).
    static constexpr u32 cPassOverDeferredLighting = 9;
    // The shadow pass of a point light's halves (kind 1 is that of directional cascades).
    static constexpr u32 cPassPointShadow = 2;
    virtual bool fDrawsPass(u32 passKind) const noexcept { return passKind != cPassOverDeferredLighting; }
    // Binds the material's pass for the batch on the calling thread (once per run of batches
    // of this material).
    virtual void fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch)
    {
        (void)device;
        (void)pass;
        (void)batch;
    }
    // Sets the instance's values and draws the batch.
    virtual void fDrawInstance(tDevice& device, const tPassContext& pass, const tRenderBatch& batch,
                               const tRenderRecord& instance)
    {
        (void)device;
        (void)pass;
        (void)batch;
        (void)instance;
    }

    bool fIsTransparentOrBlending() const noexcept
    {
        return (mPassFlags & cPassTransparent) != 0 ||
               ((mPassFlags & cPassBlend) != 0 && mBlendMode != cBlendNone);
    }
    bool fIsSpecialKind() const noexcept { return (mPassFlags & (cPassSpecialA | cPassSpecialB)) != 0; }
    void fSetMaterialFileResource(tResource* file) noexcept { mMaterialFile = file; }

    // The values of a shading material; null for other kinds.
    virtual const tShadeMaterialGlueValues* fGlueValues() const noexcept { return nullptr; }
    // The vector the material gives the shader global of the id; false when it gives none.
    virtual bool fGlobalVector(u32 globalId, Math::tVec4f& value) const noexcept
    {
        (void)globalId;
        (void)value;
        return false;
    }
    // The texture the material gives the shader global of the id; null when it gives none.
    virtual const tTextureReference* fGlobalTexture(u32 globalId) const noexcept
    {
        (void)globalId;
        return nullptr;
    }

    u32 mPassFlags = 0;
    u8 mBlendMode = cBlendNone;
    u32 mFlags = 0;
    // The state of batches that do not override it; all ones until a kind sets its own.
    tRenderState mRenderState = tRenderState::fAllOnes();
    tTextureReference mTexture;
    tResourcePtr mMaterialFile;
};
} // namespace Ekr::Gfx
