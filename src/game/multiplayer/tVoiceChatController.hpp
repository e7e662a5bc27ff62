#pragma once

// The game's voice-chat controller: the library's default controller, which keeps one record per
// chatter and listens to every chatter the sessions replicate, plus the manager's reactions. A
// local chatter made by the voice engine starts with its microphone and speaker muted: the
// manager opens both. A remote chatter that became ready is heard by the lobby's players: the
// manager opens the relations between its local and remote players. Main thread only.

#include "nimbral/controllers/DefaultVoiceChatController.hpp"

namespace Gav
{
class tOZMNetwork;

class tVoiceChatController final : public nimbral::DefaultVoiceChatController
{
public:
    explicit tVoiceChatController(tOZMNetwork& owner) noexcept : mOwner(owner) {}

    // The record of the chatter whose descriptor carries the game's chatter id (the id its
    // user's lobby slot names), or null.
    const nimbral::ChatterRecord* fFindByGameId(Ekr::s64 id) const noexcept;

protected:
    nimbral::EResult
    OnCreateLocalChatterResult(const nimbral::sonvel::voicechat::resultEvent::CreateLocalChatter& result) noexcept
        override;
    nimbral::EResult OnChatterReady(const ChatterReady& event) noexcept override;

private:
    tOZMNetwork& mOwner;
};
} // namespace Gav
