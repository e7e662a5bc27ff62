/*
 * Hands out the path context's run-time class id, made on first use.
 */
#include "game/world/path/tPathContext.hpp"

namespace Gav
{
Ekr::Rtti::tClassId tPathContext::fKindClassId() noexcept
{
    static const Ekr::Rtti::tClassId id = Ekr::Rtti::fNewRunTimeClassId();
    return id;
}
} // namespace Gav
