/*
 * Answers a class query with this object when the token is its own, compared by address.
 */
#include "game/unit/tExplosionLogic.hpp"

namespace Gav
{
using namespace Ekr;

const tLogicClassToken tExplosionLogic::cClassToken{"tExplosionLogic"};

tLogic* tExplosionLogic::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tLogic::fQueryDerived(token);
}
} // namespace Gav
