#pragma once

// What a spatial set files for each spatial entity: the owner, a copy of its world box as last
// handed to the set, and the set's bookkeeping (the set it is filed in, the tree node holding it
// and its place there, its place in the set's list of moved objects, its handle in the
// renderer's sphere list). Moves and removal go to the set it was filed in, also when the
// owner names another set by then.

#include "engine/base/core/Types.hpp"
#include "engine/math/tAabb.hpp"

namespace Ekr
{
class tSpatialEntity;
struct tDynamicQuadtreeNode;

struct tSpatialObject
{
    static constexpr u16 cNotMoved = 0xFFFF;
    // Bits of `mFlags`: the object lends its triangles to projected decals.
    static constexpr u32 cFlagDecalReceiver = 0x1;

    tSpatialEntity* mOwner = nullptr;
    Math::tAabbf mWorldBox;
    s32 mSetIndex = -1;
    tDynamicQuadtreeNode* mNode = nullptr;
    s32 mIndex = -1;
    u16 mMovedIndex = cNotMoved;
    u32 mSphereHandle = 0;
    // What the object takes part in, matched against the mask of a query (decals, ...).
    u32 mFlags = 0;

    bool fIsRegistered() const noexcept { return mNode != nullptr && mIndex != -1; }
};
} // namespace Ekr
