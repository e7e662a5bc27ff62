/*
 * Holds the focus in a function-local static, built on first use, so the start-up order of other
 * files does not matter.
 */
#include "engine/scene/world/tDebugFocus.hpp"

#include "engine/scene/world/tEntity.hpp"

namespace Ekr
{
namespace
{
tRefCounterPtr<tEntity>& fFocus() noexcept
{
    static tRefCounterPtr<tEntity> focus;
    return focus;
}
} // namespace

void tDebugFocus::fSetEntity(tEntity* entity)
{
    fFocus() = entity;
}

tEntity* tDebugFocus::fEntity() noexcept
{
    return fFocus().fGetRawPtr();
}
} // namespace Ekr
