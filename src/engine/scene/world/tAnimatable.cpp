#include "engine/scene/world/tAnimatable.hpp"

namespace Ekr
{
const tSkeletonFile* tAnimatable::fBindSkeleton(tEntity&, const tResourcePtr&, const Math::tMatrix3<f32>&,
                                                const Math::tMatrix3<f32>&)
{
    return nullptr;
}

void tAnimatable::fOnSkeletonBound(const tSkeletonFile*) {}
} // namespace Ekr
