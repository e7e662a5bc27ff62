#pragma once

// One fragment mesh of a breakable object, shared by the pieces whose cells it overlaps. The
// first piece that breaks launches the mesh as debris and lets go of it; the others then find
// the holder empty.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/scene/world/tEntity.hpp"

namespace Ekr
{
class tBreakableFragment : public tRefCounter
{
public:
    explicit tBreakableFragment(tEntity* mesh) noexcept : mMesh(mesh) {}

    tEntity* fMesh() const noexcept { return mMesh.fGetRawPtr(); }
    // The mesh, which the holder no longer keeps.
    tRefCounterPtr<tEntity> fTake() noexcept
    {
        tRefCounterPtr<tEntity> mesh = mMesh;
        mMesh.fRelease();
        return mesh;
    }

private:
    tRefCounterPtr<tEntity> mMesh;
};
using tBreakableFragmentPtr = tRefCounterPtr<tBreakableFragment>;
} // namespace Ekr
