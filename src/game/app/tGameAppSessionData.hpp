#pragma once

// What the game application keeps for the length of a session, in one counted holder: the game
// session, the primary player's storage request, the mounted content's values, the platform's
// launch information, the graphics settings, the save indicator, the streaming install's
// progress and the leaderboard writes waiting for their upload. It knows its application, and
// through a callback asks it to rebuild its store.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/resource/depot/tResourceLoadGroup.hpp"
#include "game/app/settings/tAppGraphicsSettings.hpp"
#include "game/app/tGameAppLevelOutlets.hpp"
#include "game/app/session/tGameAppSession.hpp"
#include "game/uidata/tLobbyInfo.hpp"
#include "game/app/session/tGameSessionHost.hpp"
#include "game/app/session/tPlatformLaunch.hpp"
#include "game/app/session/tSaveUI.hpp"
#include "game/app/session/tStreamingInstallStatus.hpp"
#include "game/app/session/tUserStorageRequestHolder.hpp"
#include "game/level/data/tUnitTables.hpp"
#include "game/multiplayer/tRankingWriter.hpp"
#include "game/player/stats/tLeaderboardWriteQueue.hpp"

#include <functional>
#include <memory>

namespace Gav
{
class tGameApp;

class tGameAppSessionData : public Ekr::tRefCounter
{
public:
    // Called once when the streaming install completes.
    struct tInstallCallback
    {
        void (*mFunction)(void* userData) = nullptr;
        void* mUserData = nullptr;
    };

    Ekr::u32 mZero = 0;
    tGameAppSession mSession;
    // What the session asks of the application.
    std::unique_ptr<tGameSessionHost> mSessionHost;
    tUserStorageRequestHolder mUserStorage;
    // Copied from the mounted content list; -1 until one was.
    Ekr::s32 mContentValues[4] = {-1, -1, -1, -1};
    tPlatformLaunch mPlatformLaunch;
    tAppGraphicsSettings mGraphicsSettings;
    // The lobby records numbered 1 to 3; while the application has a network manager the UI
    // reads the manager's party and game lobbies in place of the first two.
    tLobbyInfo mLobbyInfos[3];
    // The save queue and its indicator while saves are pending; null otherwise.
    Gui::tSaveUIPtr mSaveUI;
    Ekr::tRefCounterPtr<tStreamingInstallStatus> mStreamingInstall;
    Ekr::tGrowableArray<tInstallCallback> mInstallCallbacks;
    // The shared unit tables, one per country.
    tUnitTables mUnitTables;
    // The table sets of the session: the tracer tables the tracer records are built from, and
    // the focus items, generators, cargo and character properties.
    Ekr::tResourcePtr mTracerTables;
    Ekr::tResourcePtr mFocusItemTables;
    Ekr::tResourcePtr mGeneratorTables;
    Ekr::tResourcePtr mCargoTables;
    Ekr::tResourcePtr mCharacterPropTables;
    // The heroes' store resources, loaded together.
    Ekr::tRefCounterPtr<Ekr::tResourceLoadGroup> mStoreCatalogue;
    // The local players' leaderboard results waiting for their upload; ticked every frame.
    tLeaderboardWriteQueue mLeaderboardWrites;
    // The players' ranking records, queued as leaderboard writes at the frame's upload step,
    // and what their rows are chosen from: the ranking table (none until the leaderboard
    // services give one) and the current level's rows. The hero table is the shared one.
    tRankingWriter mRankingWriter;
    tRankingInputs mRankingInputs;
    // The level's profile and match-end outlets.
    std::unique_ptr<tGameAppLevelProfile> mLevelProfile;
    std::unique_ptr<tGameAppMatchOutlets> mMatchOutlets;
    std::unique_ptr<tGameAppLevelHud> mLevelHud;
    tGameApp* mOwner = nullptr;
    std::function<void()> mRebuildStore;
};
using tGameAppSessionDataPtr = Ekr::tRefCounterPtr<tGameAppSessionData>;
} // namespace Gav
