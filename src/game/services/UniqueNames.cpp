/*
 * Formats one shared counter as decimal text, so both functions draw from a single sequence.
 */
#include "game/services/UniqueNames.hpp"

#include "engine/base/core/Types.hpp"

#include <cstdio>

namespace Gav
{
namespace
{
Ekr::u32 gNextUniqueName = 1;
} // namespace

Ekr::tStringPtr fMakeUniqueName()
{
    // A 32-bit value needs at most ten digits plus the terminator, 11 bytes, so nothing is
    // truncated.
    char text[16];
    std::snprintf(text, sizeof(text), "%u", gNextUniqueName++);
    return Ekr::tStringPtr(text);
}

void fAssignUniqueName(Ekr::tStringPtr& field)
{
    field = fMakeUniqueName();
}
} // namespace Gav
