#pragma once

// The entity the debug views look at: one counted entity for the whole program, replaced (the
// previous one released) by each set. Main thread only.

#include "engine/base/core/tRefCounter.hpp"

namespace Ekr
{
class tEntity;

class tDebugFocus
{
public:
    // Null clears it.
    static void fSetEntity(tEntity* entity);
    static tEntity* fEntity() noexcept;
};
} // namespace Ekr
