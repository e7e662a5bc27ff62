#pragma once

// What the platform tells the game at launch: the downloadable content the user owns, asked of
// the Steam client at the start of start-up and answered while start-up goes on. The main
// packages wait for the answer and mount the package of every item whose file was found.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "platform/steam/SteamClient.hpp"

namespace Gav
{
class tPlatformLaunch
{
public:
    enum eState : Ekr::s32
    {
        cIdle = 0,
        cQuerying = 1,
        cDone = 2,
        cFailed = 3,
    };
    enum ePhase : Ekr::s32
    {
        // Waiting for the client's answer.
        cWaitingForAnswer = 0,
        // Waiting for the requests made for each item.
        cWaitingForItems = 1,
    };

    struct tContentItem
    {
        Ekr::u32 mNumber = 0;
        // Empty unless the item's package file exists: its drive and its file name there.
        Ekr::tFilePathPtr mPackage;
        Ekr::tFilePathPtr mDrive;
        Ekr::tFilePathPtr mFileName;
    };

    // Asks the client for the game's content; a client that cannot take the call fails it.
    void fStartContentQuery();
    // Moves the query on as far as the answers allow; does nothing unless it is querying.
    void fAdvance();

    eState fState() const noexcept { return mState; }
    ePhase fPhase() const noexcept { return mPhase; }
    const Ekr::tGrowableArray<tContentItem>& fItems() const noexcept { return mItems; }

    // The package file of a content item: the item's folder text (a drive), ":\tu_dlc", the
    // content number in decimal and ".sacb"; empty for a folder text that is no drive letter.
    static Ekr::tFilePathPtr fPackagePath(const char* folder, Ekr::u32 number);
    static Ekr::tFilePathPtr fPackageFileName(Ekr::u32 number);

private:
    eState mState = cIdle;
    ePhase mPhase = cWaitingForAnswer;
    Platform::Steam::tApiCall mCall = Platform::Steam::cInvalidApiCall;
    Ekr::tGrowableArray<tContentItem> mItems;
    // The folder texts of the items, in item order, until their files are looked up.
    Ekr::tGrowableArray<std::string> mFolders;
    // Requests made for single items that have not answered yet.
    Ekr::u32 mPendingRequests = 0;
};
} // namespace Gav
