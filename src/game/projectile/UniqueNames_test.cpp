#include "game/projectile/UniqueNames.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
TEST(UniqueNames, CountFromOne)
{
    // The only user of the counter in this program: it starts at 1.
    EXPECT_EQ(fMakeUniqueName().fView(), "1");
    EXPECT_EQ(fMakeUniqueName().fView(), "2");
    EXPECT_EQ(fMakeUniqueName().fView(), "3");
}
} // namespace
} // namespace Gav
