#include "engine/scene/shapes/tPhysical.hpp"

namespace Ekr
{
const tPhysicalClassToken tPhysical::cClassToken{"Physical"};
} // namespace Ekr
