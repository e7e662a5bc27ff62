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

TEST(FuiServices, InternetAvailabilityCanBeForced)
{
    EXPECT_TRUE(fIsInternetAvailable());
    tScopedDevVar force("Internet_Available_DoForce", "true");
    EXPECT_TRUE(fIsInternetAvailable()) << "forced to the default value, true";
    tScopedDevVar value("Internet_Available_ForeValue", "false");
    EXPECT_FALSE(fIsInternetAvailable());
}
} // namespace
} // namespace Ekr
