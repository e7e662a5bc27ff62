#pragma once

#include "nimbral/events/Handler.hpp"

namespace nimbral
{
class CoreImpl;
}

namespace nimbral::sonvel::player
{
// The network thread's player manager, in its least form: it is where the main half's copies of
// the game's player requests arrive. It keeps no players yet and answers every request Not
// implemented, which the dispatcher passes on to the requester.
class PlayerManager_Network : public Handler
{
public:
    explicit PlayerManager_Network(CoreImpl* core) noexcept : mCore(core) {}

    EResult OnEvent(Event& event) noexcept override;

private:
    CoreImpl* mCore = nullptr;
};
} // namespace nimbral::sonvel::player
