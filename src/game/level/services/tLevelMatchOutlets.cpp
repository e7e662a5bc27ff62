/*
 * Records camera moves as text, defined here because fGetName needs the tEntity the header only
 * forward-declares.
 */
#include "game/level/services/tLevelMatchOutlets.hpp"

#include "engine/scene/world/tEntity.hpp"

namespace Gav
{
void tLevelMatchOutlets::fMoveCamera(Ekr::u32 player, Ekr::tEntity& target, Ekr::f32 seconds)
{
    fRecord("MoveCamera " + std::to_string(player) + " " + target.fGetName() + " " + std::to_string(seconds));
}
} // namespace Gav
