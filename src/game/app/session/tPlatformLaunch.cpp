/*
 * Asks Steam for the owned content, then turns each listed entry into a package file on disk.
 * fStartContentQuery resets the lists and sends the request; fAdvance, called repeatedly or
 * through fWaitUntilDone, polls it and does the whole file look-up in the step that completes the
 * query. Until then the item list and the folder list run in parallel by index. A failed request
 * or answer ends the query without any look-up, so no title update is sought either.
 */
#include "game/app/session/tPlatformLaunch.hpp"

#include "engine/base/files/FileSystem.hpp"
#include "platform/steam/SteamApps.hpp"

#include <algorithm>
#include <string>
#include <thread>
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
    // The state alone reports a refused request; with cFailed, fAdvance and fWaitUntilDone return
    // at once.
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
                // State, phase and call stay as they are, so the next fAdvance polls the same call
                // again.
                return;
            case Platform::Steam::eCallState::cSucceeded:
                for (const Platform::Steam::tDlcItem& item : answer)
                {
                    tContentItem content;
                    content.mNumber = item.mNumber;
                    mItems.fPushBack(content);
                    // Pushed together with the item, so that mItems[i] and mFolders[i] describe
                    // the same entry during the look-up.
                    mFolders.fPushBack(item.mFolder);
                }
                mPhase = cWaitingForItems;
                break;
            case Platform::Steam::eCallState::cFailed:
            case Platform::Steam::eCallState::cUnknown:
                mState = cFailed;
                break;
        }
        // An answered call is not polled again: success has moved the phase on, and failure has
        // left cQuerying.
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
    mChanged = false;
    // Runs from the end because fErase fills the gap with the last item. With four items and item
    // 1 dropped, item 3, already resolved, moves to place 1, and item 0 still matches mFolders[0].
    // The folder list therefore needs no matching erase.
    for (Ekr::u32 i = mItems.fCount(); i-- > 0;)
    {
        if (!fFindPackage(mItems[i], mFolders[i]))
        {
            // The last item (already looked up) takes the freed place.
            mItems.fErase(i);
            mChanged = true;
        }
    }
    mFolders.fSetCount(0);
    // Comes after the loop, since an insertion at the front would shift the items against their
    // folders.
    fFindTitleUpdate();
}

void tPlatformLaunch::fWaitUntilDone()
{
    // Returns at once when no query was started or when it has already ended.
    while (mState == cQuerying)
    {
        std::this_thread::yield();
        fAdvance();
    }
}

Ekr::u32 tPlatformLaunch::fCountOfKind(eKind kind) const noexcept
{
    Ekr::u32 count = 0;
    for (const tContentItem& item : mItems)
    {
        count += item.mKind == kind ? 1 : 0;
    }
    return count;
}

bool tPlatformLaunch::fFindPackage(tContentItem& item, const std::string& root)
{
    item.mRoot = Ekr::tStringPtr(root);
    if (!fIsRootName(root))
    {
        return false;
    }
    const Ekr::tFilePathPtr drive(root + ":");
    // Writes to the item only on a hit, so an item without a package keeps cUnresolved and index
    // -1.
    const auto found = [&](const Ekr::tFilePathPtr& name, eKind kind, Ekr::u32 number)
    {
        const Ekr::tFilePathPtr path = Ekr::tFilePathPtr::fConstructPath(drive, name);
        if (!Ekr::FileSystem::fFileExists(path))
        {
            return false;
        }
        item.mKind = kind;
        item.mIndex = static_cast<Ekr::s32>(number);
        item.mPackage = path;
        item.mDrive = drive;
        item.mFileName = name;
        return true;
    };
    // Both names are tried before N goes up: with tu_dlc1 and tu_dlc_compat0 present, the
    // compatibility package 0 is taken.
    for (Ekr::u32 n = 0; n <= static_cast<Ekr::u32>(cHighestPackageIndex); ++n)
    {
        if (found(fPackageFileName(n), cContentPackage, n) ||
            found(fCompatibilityFileName(n), cCompatibilityPackage, n))
        {
            return true;
        }
    }
    // Content the platform numbers beyond that range keeps its own number's package.
    return item.mNumber > static_cast<Ekr::u32>(cHighestPackageIndex) &&
           found(fPackageFileName(item.mNumber), cContentPackage, item.mNumber);
}

void tPlatformLaunch::fFindTitleUpdate()
{
    const Ekr::tFilePathPtr drive("update:");
    for (Ekr::u32 n = 0; n <= static_cast<Ekr::u32>(cHighestPackageIndex); ++n)
    {
        const Ekr::tFilePathPtr name = fTitleUpdateFileName(n);
        const Ekr::tFilePathPtr path = Ekr::tFilePathPtr::fConstructPath(drive, name);
        if (!Ekr::FileSystem::fFileExists(path))
        {
            continue;
        }
        tContentItem update;
        update.mIndex = static_cast<Ekr::s32>(n);
        update.mKind = cTitleUpdate;
        update.mRoot = Ekr::tStringPtr("update");
        update.mPackage = path;
        update.mDrive = drive;
        update.mFileName = name;
        // The front place shifts the content items up by one and leaves mChanged alone, which
        // tells of dropped items only.
        mItems.fInsert(0, update);
        return;
    }
}

bool tPlatformLaunch::fIsRootName(const std::string& root) noexcept
{
    const auto plain = [](char c)
    { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; };
    // The empty check is needed because all_of is true for an empty range.
    return !root.empty() && std::all_of(root.begin(), root.end(), plain);
}

Ekr::tFilePathPtr tPlatformLaunch::fPackagePath(const char* root, Ekr::u32 number)
{
    // A root is a device name: anything else (a path, "..") would put the package elsewhere.
    const std::string text = root != nullptr ? root : "";
    // A null root has become empty text by now and is refused here too, giving an empty path.
    if (!fIsRootName(text))
    {
        return {};
    }
    return Ekr::tFilePathPtr::fConstructPath(Ekr::tFilePathPtr(text + ":"), fPackageFileName(number));
}

Ekr::tFilePathPtr tPlatformLaunch::fPackageFileName(Ekr::u32 number)
{
    return Ekr::tFilePathPtr("tu_dlc" + std::to_string(number) + ".sacb");
}

Ekr::tFilePathPtr tPlatformLaunch::fCompatibilityFileName(Ekr::u32 number)
{
    return Ekr::tFilePathPtr("tu_dlc_compat" + std::to_string(number) + ".sacb");
}

Ekr::tFilePathPtr tPlatformLaunch::fTitleUpdateFileName(Ekr::u32 number)
{
    return Ekr::tFilePathPtr("tu" + std::to_string(number) + ".sacb");
}
} // namespace Gav
