/*
 * Returns one shared value, zero until a caller writes through the reference.
 */
#include "engine/scene/render/RenderableLodSwitch.hpp"

namespace Ekr
{
u32& fRenderableLodSwitch() noexcept
{
    static u32 enabled = 0;
    return enabled;
}
} // namespace Ekr
