#pragma once

// How much of the game's content a streaming install has put in place, in percent. The
// content is complete at exactly 100; the game's own install is always complete, so a step
// held back for it never waits.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

namespace Gav
{
class tStreamingInstallStatus : public Ekr::tRefCounter
{
public:
    bool fIsComplete() const noexcept { return mPercentComplete == 100; }

    Ekr::s32 mPercentComplete = 100;
};
} // namespace Gav
