/*
 * Keeps a single visibility test for the whole program and runs world boxes through it.
 */
#include "engine/scene/render/tRenderSettings.hpp"

namespace Ekr
{
namespace
{
tRenderSettings::tVisibilityTest& fTest()
{
    // Never deleted, so it stays usable during static destruction.
    static auto* test = new tRenderSettings::tVisibilityTest;
    return *test;
}
} // namespace

void tRenderSettings::fSetVisibilityTest(tVisibilityTest test)
{
    fTest() = std::move(test);
}

bool tRenderSettings::fIsVisible(const Math::tAabbf& worldBox)
{
    const tVisibilityTest& test = fTest();
    return !test || test(worldBox);
}
} // namespace Ekr
