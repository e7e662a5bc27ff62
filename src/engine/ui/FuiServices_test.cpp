#include "engine/ui/FuiServices.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
TEST(FuiServices, GroupRenderingFollowsItsDevVariable)
{
    EXPECT_FALSE(fFuiGroupRendering());
    {
        tScopedDevVar grouped("Fui_GroupRendering", "true");
        EXPECT_TRUE(fFuiGroupRendering());
    }
    EXPECT_FALSE(fFuiGroupRendering());
}
} // namespace
} // namespace Ekr
