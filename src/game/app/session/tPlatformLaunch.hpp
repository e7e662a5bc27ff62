#pragma once

// What the platform tells the game at launch: the downloadable content the user owns, asked of
// the Steam client at the start of start-up and answered while start-up goes on. The main
// packages wait for the answer and mount the package of every item, in list order.
//
// Once the list is complete the package files are looked up. Each item names a content root (a
// device such as "dlc1:", or the letter of a drive); its package there is tu_dlcN.sacb or, for
// content made for an older release, tu_dlc_compatN.sacb, for the first N from 0 to 4 with
// either file (the plain name first), else tu_dlc followed by the item's own content number. An
// item without any of these files is dropped. The first title update "update:\tuN.sacb" (N from
// 0 to 4) then becomes the first item. Package names are built only from the root and N.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "platform/steam/SteamClient.hpp"

#include <string>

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

    enum eKind : Ekr::s32
    {
        cContentPackage = 0,
        cTitleUpdate = 1,
        cCompatibilityPackage = 2,
        // Listed, not looked up yet (or the listing failed).
        cUnresolved = 3,
    };
    // The lowest N tried for content packages and title updates is 0, the highest this.
    static constexpr Ekr::s32 cHighestPackageIndex = 4;

    struct tContentItem
    {
        Ekr::u32 mNumber = 0;
        // The number N of the package file found; -1 before.
        Ekr::s32 mIndex = -1;
        eKind mKind = cUnresolved;
        // The content root: the device part of the item's package paths.
        Ekr::tStringPtr mRoot;
        // Empty until the item's package file is found: the path, its drive and its file name.
        Ekr::tFilePathPtr mPackage;
        Ekr::tFilePathPtr mDrive;
        Ekr::tFilePathPtr mFileName;
    };

    // Asks the client for the game's content; a client that cannot take the call fails it.
    void fStartContentQuery();
    // Moves the query on as far as the answers allow; does nothing unless it is querying.
    void fAdvance();

    // Advances (yielding the thread between steps) until the query is no longer running.
    void fWaitUntilDone();

    eState fState() const noexcept { return mState; }
    ePhase fPhase() const noexcept { return mPhase; }
    const Ekr::tGrowableArray<tContentItem>& fItems() const noexcept { return mItems; }
    // The number of items of that kind.
    Ekr::u32 fCountOfKind(eKind kind) const noexcept;
    // Whether the last look-up dropped an item for want of a package file.
    bool fChanged() const noexcept { return mChanged; }

    // The package file "<root>:\tu_dlc<N>.sacb"; empty for a root that is not a plain name
    // (letters, digits and underscores).
    static Ekr::tFilePathPtr fPackagePath(const char* root, Ekr::u32 number);
    static Ekr::tFilePathPtr fPackageFileName(Ekr::u32 number);
    static Ekr::tFilePathPtr fCompatibilityFileName(Ekr::u32 number);
    static Ekr::tFilePathPtr fTitleUpdateFileName(Ekr::u32 number);
    static bool fIsRootName(const std::string& root) noexcept;

private:
    // The package of the item in its root, or false.
    static bool fFindPackage(tContentItem& item, const std::string& root);
    // The first title update there is, as the first item.
    void fFindTitleUpdate();

    eState mState = cIdle;
    bool mChanged = false;
    ePhase mPhase = cWaitingForAnswer;
    Platform::Steam::tApiCall mCall = Platform::Steam::cInvalidApiCall;
    Ekr::tGrowableArray<tContentItem> mItems;
    // The folder texts of the items, in item order, until their files are looked up.
    Ekr::tGrowableArray<std::string> mFolders;
    // Requests made for single items that have not answered yet.
    Ekr::u32 mPendingRequests = 0;
};
} // namespace Gav
