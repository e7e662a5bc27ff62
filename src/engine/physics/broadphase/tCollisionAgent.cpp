/*
 * Empty defaults for an agent with no contacts to handle.
 */
#include "engine/physics/broadphase/tCollisionAgent.hpp"

namespace Ekr
{
void tCollisionAgent::fCollide(f32) {}

void tCollisionAgent::fAddContacts(f32) {}

void tCollisionAgent::fRefreshShapes() {}
} // namespace Ekr
