#pragma once

// Glue: what feeds one or a few of a shader's named constants. Each glue object knows its
// constants and, when a pass runs it, writes the current values into the material's constant
// block for the calling thread: once when a material is bound for a pass (shared glue) or
// before every draw (instance glue). Glue objects are counted and never change once made; the
// render threads share them.
//
// The fourteen named kinds below read the material's own values, the pass context and the
// object being drawn; the automatic glue of the shader globals (tAutoGlue) writes one global
// each. A material file stores glue as records; loading the file makes a native glue object
// from each record by its class id (fMakeGlueFromRecord).

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/gfx/constants/tShaderConstant.hpp"

namespace Ekr
{
class tDevice;
}

namespace Ekr::lip
{
struct tMaterialGlue;
}

namespace Ekr::Gfx
{
class tMaterial;
class tMaterialConstantBlock;
class tRenderInstance;
struct tPassContext;
struct tShaderGlobalRow;

// What a glue application reads and writes.
struct tGlueApply
{
    const tMaterial& mMaterial;
    tMaterialConstantBlock& mBlock;
    tDevice& mDevice;
    const tPassContext& mContext;
    // Null for shared glue.
    const tRenderInstance* mInstance = nullptr;
};

class tMaterialGlue : public tRefCounter
{
public:
    static constexpr u32 cClassId = 0x1118A4FBu;

    virtual u32 fClassId() const noexcept = 0;
    // The size of the kind's stored record.
    virtual u32 fSizeOf() const noexcept = 0;
    // A new object of the same kind with the same members; null when it cannot be made.
    virtual tMaterialGlue* fClone() const = 0;
    // False for the kinds that read the material's own glue values by index.
    virtual bool fIsAutomatic() const noexcept { return true; }
    // True for the kinds that run once per material bind.
    virtual bool fIsShared() const noexcept { return true; }
    virtual void fApplyShared(const tGlueApply& apply) const { (void)apply; }
    virtual void fApplyInstance(const tGlueApply& apply) const { (void)apply; }
};

// A kind whose members are up to six constants and one value word, in record order.
template <u32 tId, u32 tSize, u32 tConstantCount, bool tHasValue, bool tAutomatic, bool tShared>
class tGlueKind : public tMaterialGlue
{
public:
    static constexpr u32 cId = tId;
    static constexpr u32 cConstantCount = tConstantCount;

    u32 fClassId() const noexcept final { return tId; }
    u32 fSizeOf() const noexcept final { return tSize; }
    bool fIsAutomatic() const noexcept final { return tAutomatic; }
    bool fIsShared() const noexcept final { return tShared; }

    tShaderConstant mConstants[tConstantCount];
    u32 mValue = 0;
};

// Model to world for positions (instance).
class tVsGlueModelPosToWorld final : public tGlueKind<0x3602757Au, 24, 1, false, true, false>
{
public:
    tVsGlueModelPosToWorld() = default;
    explicit tVsGlueModelPosToWorld(const tShaderConstant& position) { mConstants[0] = position; }
    tMaterialGlue* fClone() const override;
    void fApplyInstance(const tGlueApply& apply) const override;
};

// Model to world for positions and normals (instance).
class tVsGlueModelNormalToWorld final : public tGlueKind<0xF260FAA0u, 36, 2, false, true, false>
{
public:
    tVsGlueModelNormalToWorld() = default;
    tVsGlueModelNormalToWorld(const tShaderConstant& position, const tShaderConstant& normal)
    {
        mConstants[0] = position;
        mConstants[1] = normal;
    }
    tMaterialGlue* fClone() const override;
    void fApplyInstance(const tGlueApply& apply) const override;
};

// The drawn object's matrix palette (instance); an object without one leaves the register.
class tVsGlueSkinningPalette final : public tGlueKind<0x584DC626u, 24, 1, false, true, false>
{
public:
    tMaterialGlue* fClone() const override;
    void fApplyInstance(const tGlueApply& apply) const override;
};

// The first mValue lights of the pass as five arrays (shared); constants: direction, position,
// attenuation, angles (never written), ambient colour, front colour. At most six lights are
// read whatever the count asks.
class tVsGlueLightParamsSeperated final : public tGlueKind<0xC7CFCF8Du, 88, 6, true, true, true>
{
public:
    tMaterialGlue* fClone() const override;
    void fApplyShared(const tGlueApply& apply) const override;
};

// (back-face flip, first depth bias, shadow-map resolution, first shadow parameter) and the four
// depth biases (shared).
class tPsGlueBackFacePlusShadowMapParams final : public tGlueKind<0x62E7F29Au, 36, 2, false, true, true>
{
public:
    tMaterialGlue* fClone() const override;
    void fApplyShared(const tGlueApply& apply) const override;
};

// The pass's four light-space matrices (instance).
class tPsGlueWorldToLightSpaceArray final : public tGlueKind<0x42FC7C2Eu, 24, 1, false, true, false>
{
public:
    tMaterialGlue* fClone() const override;
    void fApplyInstance(const tGlueApply& apply) const override;
};

// The drawn object's dynamic vector named by the material's string mValue (instance).
class tPsGlueDynamicVec4 final : public tGlueKind<0xC634109Au, 28, 1, true, false, false>
{
public:
    tMaterialGlue* fClone() const override;
    void fApplyInstance(const tGlueApply& apply) const override;
};

// The pass's shadow map (shared).
class tPsGlueShadowMap final : public tGlueKind<0x18A96062u, 24, 1, false, true, true>
{
public:
    tMaterialGlue* fClone() const override;
    void fApplyShared(const tGlueApply& apply) const override;
};

// The material's vector mValue, or (1, 1, 1, 1) (shared).
class tPsGlueMaterialVector final : public tGlueKind<0x2C29AFA1u, 28, 1, true, false, true>
{
public:
    tMaterialGlue* fClone() const override;
    void fApplyShared(const tGlueApply& apply) const override;
};

// The material's sampler mValue by its texture source (shared).
class tPsGlueMaterialSampler final : public tGlueKind<0x3E99972Au, 28, 1, true, false, true>
{
public:
    tMaterialGlue* fClone() const override;
    void fApplyShared(const tGlueApply& apply) const override;
};

// The material's atlas sampler mValue and its vector (shared); constants: sampler, vector.
class tPsGlueMaterialAtlasSampler final : public tGlueKind<0xDD14F1D0u, 40, 2, true, false, true>
{
public:
    tMaterialGlue* fClone() const override;
    void fApplyShared(const tGlueApply& apply) const override;
};

class tPsGlueTransitionDefaultId final : public tGlueKind<0x454037E3u, 24, 1, false, true, true>
{
public:
    tMaterialGlue* fClone() const override;
    void fApplyShared(const tGlueApply& apply) const override;
};

class tPsGlueTransitionEdgeColors final : public tGlueKind<0xEDF34893u, 24, 1, false, true, true>
{
public:
    tMaterialGlue* fClone() const override;
    void fApplyShared(const tGlueApply& apply) const override;
};

class tPsGlueTransitionObjects final : public tGlueKind<0x79D7857Eu, 24, 1, false, true, false>
{
public:
    tMaterialGlue* fClone() const override;
    void fApplyInstance(const tGlueApply& apply) const override;
};

// The automatic glue of one shader global: its class id is the global's id.
class tAutoGlue final : public tMaterialGlue
{
public:
    // Null when the id names no global with automatic glue.
    static tAutoGlue* fCreate(u32 globalId, const tShaderConstant& constant);

    u32 fClassId() const noexcept override;
    u32 fSizeOf() const noexcept override { return 24; }
    tMaterialGlue* fClone() const override;
    bool fIsShared() const noexcept override;
    void fApplyShared(const tGlueApply& apply) const override;
    void fApplyInstance(const tGlueApply& apply) const override;

    const tShaderConstant& fConstant() const noexcept { return mConstant; }

private:
    tAutoGlue(const tShaderGlobalRow& row, const tShaderConstant& constant) : mRow(&row), mConstant(constant)
    {
    }

    const tShaderGlobalRow* mRow;
    tShaderConstant mConstant;
};

// The native glue of a stored record by its class id; null for an unknown id or when memory
// runs out. The caller owns the new object (count 0).
tMaterialGlue* fMakeGlueFromRecord(const lip::tMaterialGlue& record);

// Registers the record classes of every glue kind and every automatic glue, once; material
// files can be placed from then on.
void fRegisterMaterialGlueClasses() noexcept;
} // namespace Ekr::Gfx
