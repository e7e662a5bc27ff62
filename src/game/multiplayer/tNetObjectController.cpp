#include "game/multiplayer/tNetObjectController.hpp"

#include "game/multiplayer/tOZMNetwork.hpp"

namespace Gav
{
void tNetObjectController::fDeliver(const nimbral::DataContainer* container, Ekr::s32 session,
                                    Ekr::s32 sender) noexcept
{
    mOwner.fOnNetObjectMessage(container, session, sender);
}
} // namespace Gav
