#include "game/player/tPlayerContentUpdate.hpp"

#include "game/player/tPlayer.hpp"

namespace Gav
{
void tPlayerContentUpdate::fRetry()
{
    if (mState == cIdle || mState == cFailed)
    {
        mPlayer.fStartContentPackageUpdate();
    }
}

void tPlayerContentUpdate::fConfirm(bool confirm)
{
    if (mState != cConfirming)
    {
        return;
    }
    mState = cWorking;
    if (!mJob || mJob->fState() != Client::tContentUpdate::cStateManifestRead)
    {
        return;
    }
    if (confirm)
    {
        mJob->fSetMinState(Client::tContentUpdate::cStateFinished);
        return;
    }
    mJob->fCancel();
    mJob.fRelease();
    mState = cFailed;
}

void tPlayerContentUpdate::fCancel()
{
    if (mJob)
    {
        mJob->fCancel();
        mJob.fRelease();
    }
    mState = cIdle;
}
} // namespace Gav
