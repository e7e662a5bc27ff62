#pragma once

// A player of the session, local or remote: its user, its camera, its ear (the sound listener
// that follows the camera) and its per-frame share of the game. Heroes, money, statistics
// records and the player's UI come later; until then the application's calls on them are
// counted.

#include "engine/audio/tSoundListener.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/scene/render/tCamera.hpp"
#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptObject.hpp"
#include "engine/user/tUser.hpp"

namespace Gav
{
class tPlayer : public Ekr::tRefCounter
{
public:
    // The player's ear is made with it and joins the audio system's listeners when the player
    // has a user.
    explicit tPlayer(Ekr::tRefCounterPtr<Ekr::tUser> user = {});
    // Script keeps the player only weakly: its instance is cut off when the player goes, and
    // calls on it then fail instead of reaching a freed player.
    ~tPlayer() override;
    tPlayer(const tPlayer&) = delete;
    tPlayer& operator=(const tPlayer&) = delete;

    // Pushes the one script instance of the player, made on first use in the VM.
    void fPushScriptInstance(HSQUIRRELVM vm)
    {
        if (mScriptInstance.fIsNull() || !mScriptInstance.fIsLive() || mScriptInstance.fVm() != vm)
        {
            mScriptInstance = Ekr::fMakeScriptInstance<tPlayer>(vm, this);
        }
        sq_pushobject(vm, mScriptInstance.fGetObject());
    }

    // May be null.
    Ekr::tUser* fUserPtr() const noexcept { return mUser.fGetRawPtr(); }
    bool fIsLocalUser() const noexcept { return mUser && mUser->fIsLocal(); }
    // The camera the player sees the world through.
    Ekr::Gfx::tCamera& fCamera() noexcept { return mCamera; }
    const Ekr::Gfx::tCamera& fCamera() const noexcept { return mCamera; }

    // A local player's ear follows its camera, as the listener of its user's viewport.
    void fOnTick(Ekr::f32 frameTime);
    // Before a new level: the player is in no audio zone.
    void fResetForLevel();
    Ekr::tSoundListener& fAudioListener() const noexcept { return *mAudioListener; }
    void fRefreshPlatformStatus() noexcept { ++mPlatformRefreshes; }
    // The player's UI data provider, when it has one, refreshes its data.
    bool fHasUIProvider() const noexcept { return mHasUIProvider != 0; }
    void fRefreshUIProvider() noexcept { ++mUIRefreshes; }
    void fStoreStatsInCurrentHero() noexcept { ++mStatsStores; }
    void fStartNewSessionStats() noexcept { ++mNewSessionStats; }
    // Starts bringing the content packages the player's profile lists up to date.
    void fStartContentPackageUpdate() noexcept { ++mContentUpdates; }

    // The country of the player's current hero; empty before a hero is chosen.
    const Ekr::tStringPtr& fCountry() const noexcept { return mCountry; }
    void fSetCountry(const Ekr::tStringPtr& country) { mCountry = country; }
    // The team the player plays for (-1 before one is given), its id among the level's players
    // and its slot in the network session.
    Ekr::s32 fTeam() const noexcept { return mTeam; }
    Ekr::s32 fPlayerId() const noexcept { return mPlayerId; }
    Ekr::u32 fNetSlotIndex() const noexcept { return mNetSlotIndex; }

    void fSaveProfile() noexcept { ++mProfileSaves; }
    // Whether the player's profile records the campaign as finished.
    bool fCampaignFinished() const noexcept { return mCampaignFinished != 0; }

    Ekr::tStringPtr mCountry;
    Ekr::u32 mProfileSaves = 0;
    Ekr::u32 mCampaignFinished = 0;
    // The campaign row the profile's level progress has reached.
    Ekr::s32 mCampaignProgress = -1;
    Ekr::s32 mTeam = -1;
    Ekr::s32 mPlayerId = 0;
    Ekr::u32 mNetSlotIndex = 0;
    Ekr::u32 mHasUIProvider = 0;
    Ekr::u32 mTicks = 0;
    Ekr::u32 mPlatformRefreshes = 0;
    Ekr::u32 mUIRefreshes = 0;
    Ekr::u32 mStatsStores = 0;
    Ekr::u32 mNewSessionStats = 0;
    Ekr::u32 mContentUpdates = 0;

private:
    Ekr::tScriptObject mScriptInstance;
    Ekr::tRefCounterPtr<Ekr::tUser> mUser;
    Ekr::Gfx::tCamera mCamera;
    Ekr::tSoundListenerPtr mAudioListener;
};
using tPlayerPtr = Ekr::tRefCounterPtr<tPlayer>;
} // namespace Gav

// A player crosses into script as its one instance.
template <>
struct Ekr::tScriptStack<Gav::tPlayer*>
{
    using tHolder = Gav::tPlayer*;
    static bool fRead(HSQUIRRELVM vm, SQInteger index, tHolder& holder) noexcept
    {
        holder = fScriptInstancePointer<Gav::tPlayer>(vm, index);
        return true;
    }
    static Gav::tPlayer* fGet(tHolder& holder) noexcept { return holder; }
    static void fPush(HSQUIRRELVM vm, Gav::tPlayer* value) noexcept
    {
        if (value == nullptr)
        {
            sq_pushnull(vm);
            return;
        }
        value->fPushScriptInstance(vm);
    }
};
