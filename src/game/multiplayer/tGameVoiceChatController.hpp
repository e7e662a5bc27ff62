#pragma once

// The game's voice-chat controller: the library's default controller, which keeps one record per
// chatter and listens to every chatter the sessions replicate, plus the manager's reactions. A
// local chatter made by the voice engine starts with its microphone and speaker muted: the
// manager opens both unless a local player's voice is blocked (then it deletes every local
// chatter). A chatter that entered a session is heard by the lobby's players: the manager opens
// every relation between its local and remote players, whatever their teams.
// Main thread only: the events arrive through the main thread's dispatch, so the lobby screens
// read the chatter table (fVoiceState) while nothing changes it.

#include "engine/base/core/Types.hpp"
#include "nimbral/controllers/DefaultVoiceChatController.hpp"

namespace Gav
{
class tOZMNetwork;

class tGameVoiceChatController final : public nimbral::DefaultVoiceChatController
{
public:
    explicit tGameVoiceChatController(tOZMNetwork& network) noexcept : mNetwork(network) {}

    // The record of the chatter whose descriptor carries the game's chatter id (the id its
    // user's lobby slot names), or null.
    const nimbral::ChatterRecord* fFindByGameId(Ekr::s64 id) const noexcept;
    // The voice icon of the chatter of that game id: 0 unknown or without a headset, 3 with its
    // microphone muted, 2 talking, 1 otherwise. The speaker's mute plays no part.
    Ekr::s32 fVoiceState(Ekr::s64 id) const noexcept;

protected:
    nimbral::EResult OnCreateLocalChatterResult(
        const nimbral::sonvel::voicechat::resultEvent::CreateLocalChatter& result) noexcept override;
    nimbral::EResult OnChatterEnterSession(const ChatterEnterSession& event) noexcept override;

private:
    tOZMNetwork& mNetwork;
};
} // namespace Gav
