#include "game/projectile/tBeamLogic.hpp"

namespace Gav
{
const Ekr::tLogicClassToken tBeamLogic::cClassToken{"tBeamLogic"};

} // namespace Gav
