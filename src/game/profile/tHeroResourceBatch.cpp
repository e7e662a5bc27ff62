/*
 * Records each non-empty path and requests its resource at the batch's one priority, in call
 * order.
 */
#include "game/profile/tHeroResourceBatch.hpp"

#include "engine/resource/depot/tResourceTypes.hpp"

namespace Gav
{
void tHeroResourceBatch::fAdd(const Ekr::tFilePathPtr& path)
{
    if (path.fEmpty())
    {
        return;
    }
    mPaths.push_back(path);
    mList.fAddAtPriority(Ekr::fResourceIdFromPath(path), cPriority);
}
} // namespace Gav
