#pragma once

// What the lobby records ask of the layers above them: whether this machine hosts the game
// session and the sending of its level data (the network manager), the voice state of a
// chatter, whether a platform user is one of this machine's players, and the row names of the
// level-table file (the application). The interface's own answers are those of a machine that
// is not networked and has no tables: no host, nothing sent, no chatter, no local user, no name.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "game/services/tService.hpp"

namespace Gav
{
struct tLevelData;

class tLobbyServices : public tService<tLobbyServices>
{
public:
    virtual ~tLobbyServices() = default;

    virtual bool fHostsGameSession() { return false; }
    // Sends the game lobby's level data to the other machines.
    virtual void fBroadcastLevelData() {}
    // 0 when the chatter word (the two chatter ids) names no active chatter, else 3, 2 or 1 by
    // the chatter's status.
    virtual Ekr::s32 fVoiceChatState(Ekr::s64) { return 0; }
    // Some player of the application has a local user of that platform user id.
    virtual bool fIsLocalUser(Ekr::u64) { return false; }
    // The row name of the level-table file's table `tableIndex`; empty when there is none.
    virtual Ekr::tStringPtr fLevelRowName(Ekr::s32, Ekr::s32) { return Ekr::tStringPtr(); }
    // The level-table file (loaded); empty when there is none.
    virtual Ekr::tResourcePtr fLevelTableFile() { return Ekr::tResourcePtr(); }
    // The game lobby's level; null without a session holder.
    virtual const tLevelData* fGameLevelData() { return nullptr; }
    // Whether the front-end movie is loaded, and a call by path on it without arguments.
    virtual bool fFrontEndLoaded() { return false; }
    virtual void fCallFrontEnd(const char*) {}
    // The network manager's session state; 0 without a network manager.
    virtual Ekr::u32 fSessionState() { return 0; }
    // The level data of the current lobby (the one the application's lobby look-up answers).
    virtual tLevelData* fCurrentLobbyLevelData() { return nullptr; }
    // The level-table index of the campaign table of the primary player's current hero; -1
    // without one.
    virtual Ekr::s32 fPrimaryHeroCampaignTableIndex() { return -1; }
};
} // namespace Gav
