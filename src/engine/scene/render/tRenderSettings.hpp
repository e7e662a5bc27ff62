#pragma once

// Render settings that the game chooses for the engine: the test that decides whether a
// renderable is seen by anyone (the game knows its players' cameras).

#include "engine/math/tAabb.hpp"

#include <functional>

namespace Ekr
{
class tRenderSettings
{
public:
    // Answers whether a renderable whose world box this is can be seen.
    using tVisibilityTest = std::function<bool(const Math::tAabbf& worldBox)>;

    // An empty function object takes the test away: every renderable counts as visible.
    static void fSetVisibilityTest(tVisibilityTest test);
    static bool fIsVisible(const Math::tAabbf& worldBox);
};
} // namespace Ekr
