#include "game/projectile/tBeamLogic.hpp"

namespace Gav
{
const Ekr::tLogicClassToken tBeamLogic::cClassToken{"tBeamLogic"};

Ekr::tLogic* tBeamLogic::fQueryDerived(const Ekr::tLogicClassToken& token)
{
    return &token == &cClassToken ? this : Ekr::tLogic::fQueryDerived(token);
}
} // namespace Gav
