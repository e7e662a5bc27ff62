#include "game/online/Orvia.hpp"

namespace Gav::Online
{
namespace
{
// Main thread only.
tOrviaRecord gRecord;
bool gRunning = false;
} // namespace

bool fOrviaIsRunning() noexcept
{
    return gRunning;
}

void fUpdateOrviaEvents(float) noexcept
{
    ++gRecord.mPumps;
}

void fOrviaQuit() noexcept
{
    ++gRecord.mQuits;
    gRunning = false;
}

tOrviaRecord fOrviaRecord() noexcept
{
    return gRecord;
}

void fResetOrviaRecord() noexcept
{
    gRecord = tOrviaRecord();
}
} // namespace Gav::Online
