#pragma once

// The determinism-check recorder. While a recording runs, threads that take part log typed
// values with the place that logged them, and each frame's events are hashed so that two runs
// can be compared frame by frame. Gameplay code obtains the recorder at each of its sync points;
// until a recording is started nothing is logged, and this build starts none, so the recorder
// holds only its settings.

#include "engine/base/core/Types.hpp"

#include <string>

namespace Ekr
{
class tSync
{
public:
    // Made on the first call and kept for the whole run.
    static tSync& fInstance() noexcept;

    tSync(const tSync&) = delete;
    tSync& operator=(const tSync&) = delete;

    s32 fTag() const noexcept { return mTag; }
    const std::string& fTitle() const noexcept { return mTitle; }
    bool fIsRecording() const noexcept { return mRecording; }
    u32 fCategoryMask() const noexcept { return mCategoryMask; }

private:
    tSync() = default;

    // Written into a sync file's header.
    s32 mTag = -1;
    std::string mTitle = "NoTitle";
    bool mRecording = false;
    u32 mCategoryMask = 0xFFFFFFFFu;
};
} // namespace Ekr
