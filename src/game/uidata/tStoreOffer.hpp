#pragma once

// An offer of the front end's store, as the store items hold it: the preview shown for it and,
// for an offer that sells a hero, that hero's key. The store's own tables fill it in.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"

namespace Gav
{
class tStoreOffer : public Ekr::tRefCounter
{
public:
    tStoreOffer() = default;
    tStoreOffer(Ekr::tStringPtr heroKey, Ekr::tFilePathPtr previewPath)
        : mHeroKey(std::move(heroKey)), mPreviewPath(std::move(previewPath))
    {
    }

    // The key of the hero a hero offer sells; the null key for another offer.
    const Ekr::tStringPtr& fHeroIndex() const noexcept { return mHeroKey; }
    const Ekr::tFilePathPtr& fPreviewPath() const noexcept { return mPreviewPath; }

    // The UI class "tStoreOffer", the instance the store items answer for their offer.
    static void fExportFuiInterface();

private:
    Ekr::tStringPtr mHeroKey;
    Ekr::tFilePathPtr mPreviewPath;
};
using tStoreOfferPtr = Ekr::tRefCounterPtr<tStoreOffer>;
} // namespace Gav
