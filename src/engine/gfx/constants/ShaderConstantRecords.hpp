#pragma once

// The stored forms of shader constants and of a shader family's constant requirements inside
// material files, laid out as the 32-bit original laid them out. The run-time classes
// (tShaderConstant, tShaderConstantRequirements) are built from them.

#include "engine/resource/lip/lip.hpp"

namespace Ekr::lip
{
// A named constant: the interned name, its id, the index of its type in the type table and its
// constant buffer (255 for none).
struct tShaderConstant
{
    Str mName;
    u32 mLocalId;
    u8 mType;
    u8 mCategory;
    u8 _pad[2];
};

// A constant with the stages that read it (bit 0 vertex, 1 pixel, 2 compute).
struct tShaderConstantRequirementsEntry
{
    tShaderConstant mConstant;
    u8 mReqs;
    u8 _pad[3];
};

// The map from constant id to entry is rebuilt at run time; its stored bytes are not read.
struct tShaderConstantRequirements
{
    RuntimeObject<void, 48> mConstantMap;
    Array<tShaderConstantRequirementsEntry> mConstantEntries;
};

static_assert(sizeof(tShaderConstant) == 12 && alignof(tShaderConstant) == 4);
static_assert(offsetof(tShaderConstant, mLocalId) == 4 && offsetof(tShaderConstant, mType) == 8 &&
              offsetof(tShaderConstant, mCategory) == 9 && offsetof(tShaderConstant, _pad) == 10);
static_assert(sizeof(tShaderConstantRequirementsEntry) == 16 &&
              alignof(tShaderConstantRequirementsEntry) == 4);
static_assert(offsetof(tShaderConstantRequirementsEntry, mReqs) == 12 &&
              offsetof(tShaderConstantRequirementsEntry, _pad) == 13);
static_assert(sizeof(tShaderConstantRequirements) == 56 && alignof(tShaderConstantRequirements) == 4);
static_assert(offsetof(tShaderConstantRequirements, mConstantEntries) == 48);
} // namespace Ekr::lip
