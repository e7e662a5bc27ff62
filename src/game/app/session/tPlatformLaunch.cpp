#include "game/app/session/tPlatformLaunch.hpp"

#include "engine/base/files/FileSystem.hpp"
#include "platform/steam/SteamApps.hpp"

#include <string>
#include <vector>

namespace Gav
{
void tPlatformLaunch::fStartContentQuery()
{
    mItems.fSetCount(0);
    mFolders.fSetCount(0);
    mPendingRequests = 0;
    mPhase = cWaitingForAnswer;
    mCall = Platform::Steam::fRequestDlcList();
    mState = mCall != Platform::Steam::cInvalidApiCall ? cQuerying : cFailed;
}

void tPlatformLaunch::fAdvance()
{
    if (mState != cQuerying)
    {
        return;
    }
    if (mPhase == cWaitingForAnswer)
    {
        std::vector<Platform::Steam::tDlcItem> answer;
        switch (Platform::Steam::fPollDlcList(mCall, answer))
        {
            case Platform::Steam::eCallState::cPending:
                return;
            case Platform::Steam::eCallState::cSucceeded:
                for (const Platform::Steam::tDlcItem& item : answer)
                {
                    tContentItem content;
                    content.mNumber = item.mNumber;
                    mItems.fPushBack(content);
                    mFolders.fPushBack(item.mFolder);
                }
                mPhase = cWaitingForItems;
                break;
            case Platform::Steam::eCallState::cFailed:
            case Platform::Steam::eCallState::cUnknown:
                mState = cFailed;
                break;
        }
        mCall = Platform::Steam::cInvalidApiCall;
        if (mState != cQuerying)
        {
            return;
        }
    }
    if (mPendingRequests != 0)
    {
        return;
    }
    mState = cDone;
    for (Ekr::u32 i = mItems.fCount(); i-- > 0;)
    {
        const Ekr::tFilePathPtr path = fPackagePath(mFolders[i].c_str(), mItems[i].mNumber);
        if (!path.fEmpty() && Ekr::FileSystem::fFileExists(path))
        {
            mItems[i].mPackage = path;
            mItems[i].mDrive = Ekr::tFilePathPtr(mFolders[i] + ":");
            mItems[i].mFileName = fPackageFileName(mItems[i].mNumber);
        }
    }
    mFolders.fSetCount(0);
}

Ekr::tFilePathPtr tPlatformLaunch::fPackagePath(const char* folder, Ekr::u32 number)
{
    // A folder text is a drive: anything else (a path, "..") would put the package elsewhere.
    const std::string text = folder != nullptr ? folder : "";
    if (text.size() != 1 || !((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z')))
    {
        return {};
    }
    return Ekr::tFilePathPtr::fConstructPath(Ekr::tFilePathPtr(text + ":"), fPackageFileName(number));
}

Ekr::tFilePathPtr tPlatformLaunch::fPackageFileName(Ekr::u32 number)
{
    return Ekr::tFilePathPtr("tu_dlc" + std::to_string(number) + ".sacb");
}
} // namespace Gav
