#pragma once

// The resources of a player's current hero, requested together so that they are loaded before
// the hero is played: each request is made at the batch's priority and starts loading at once;
// the batch holds them until it is released.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"

#include <vector>

namespace Gav
{
class tHeroResourceBatch : public Ekr::tRefCounter
{
public:
    static constexpr Ekr::u32 cPriority = 2;

    explicit tHeroResourceBatch(Ekr::tResourceDepot& depot) noexcept : mList(depot) {}

    // Requests the file (its kind from its extension); an empty path requests nothing.
    void fAdd(const Ekr::tFilePathPtr& path);
    // The files requested, in order, also those the depot does not have.
    const std::vector<Ekr::tFilePathPtr>& fPaths() const noexcept { return mPaths; }
    bool fIsDone() const noexcept { return mList.fIsDone(); }

private:
    Ekr::tResourceLoadList mList;
    std::vector<Ekr::tFilePathPtr> mPaths;
};
using tHeroResourceBatchPtr = Ekr::tRefCounterPtr<tHeroResourceBatch>;
} // namespace Gav
