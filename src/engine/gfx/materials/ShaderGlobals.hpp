#pragma once

// The shader globals: the 116 constants every engine shader names the same way (view and
// object matrices, viewport and time, post-effect, fog and material parameters, lights and
// shadows, the skinning palette, textures), with the constant buffer each must be declared in,
// its type and its fixed id, and the two reserved constants "Invalid" and "Null" before them.
// For 61 of them the engine knows where the value comes from: 59 have automatic glue (shared or
// per draw), the model-to-world pair the model-transform glue.
//
// The constants are made on first use and listed with the start-up constants; the table and
// its order are part of the shader-source contract (the material compiler declares the globals
// from it).

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/gfx/constants/tShaderConstant.hpp"

#include <string>
#include <unordered_map>

namespace Ekr::Gfx
{
class tMaterialGlue;
class tShaderConstantRequirements;
struct tGlueApply;

enum class tGlobalGlue : u8
{
    cNone,
    cShared,
    cInstance,
    // Served by the model-transform glue.
    cModel,
};

struct tShaderGlobalRow
{
    const char* mName;
    u8 mBuffer;
    u8 mTypeIndex;
    u32 mId;
    tGlobalGlue mGlue;
    // Writes the value of a global with automatic glue.
    void (*mWrite)(const tGlueApply& apply, const tShaderConstant& constant);
};

// The two reserved rows, then the 116 globals in the table's order.
inline constexpr u32 cReservedGlobalCount = 2;
inline constexpr u32 cShaderGlobalCount = 116;
inline constexpr u32 cMtlDamageMapId = 0xE7FA89BCu;

const tShaderGlobalRow* fShaderGlobalRows() noexcept;
// The constant of row `index` (0 and 1 the reserved ones).
const tShaderConstant& fShaderGlobal(u32 index) noexcept;
// The row of a global by name or by id (the reserved rows included); null when none.
const tShaderGlobalRow* fFindShaderGlobal(std::string_view name) noexcept;
const tShaderGlobalRow* fFindShaderGlobalById(u32 id) noexcept;
const tShaderConstant& fShaderGlobalConstant(const tShaderGlobalRow& row) noexcept;
// The constant of the global of that name, which the table must hold.
const tShaderConstant& fShaderGlobalNamed(std::string_view name) noexcept;

// A shader's constants by interned name id, each with its glue slot.
using tGlueSlots = std::unordered_map<u32, tRefCounterPtr<tMaterialGlue>>;
// Where a compiled shader declares each constant: interned name id to constant buffer.
using tDeclaredBuffers = std::unordered_map<u32, s32>;

// Fills the empty slots of the globals the shader names with their glue (the model transforms
// first: one normal-matrix glue when the shader names "gModelNormalToWorld", else one position
// glue for "gModelPosToWorld"), and checks that each global with a buffer is declared in it;
// one line per misplaced global is appended to `errors`, in table order. True without a
// misplaced global.
bool fBindShaderGlobals(tGlueSlots& slots, const tDeclaredBuffers* declared, std::string& errors);
void fReportGlobalPlacement(const tStringPtr& name, s64 declared, s64 registered, std::string& errors);
// Marks the stage (0 vertex, 1 pixel, 2 compute) of every global the slots name.
void fMarkShaderGlobalsUsed(u32 stage, const tGlueSlots& slots, tShaderConstantRequirements& requirements);
// Marks every stage of every global of buffer 0.
void fMarkViewGlobalsForAllStages(tShaderConstantRequirements& requirements);
} // namespace Ekr::Gfx
