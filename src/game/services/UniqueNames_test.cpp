#include "game/services/UniqueNames.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
TEST(UniqueNames, CountFromOneAcrossBothForms)
{
    // The only user of the counter in this program: it starts at 1, and a field given a name
    // takes the next one in place of its old string.
    Ekr::tStringPtr id("old");
    fAssignUniqueName(id);
    EXPECT_EQ(id.fView(), "1");
    fAssignUniqueName(id);
    EXPECT_EQ(id.fView(), "2");
    EXPECT_EQ(fMakeUniqueName().fView(), "3");
}
} // namespace
} // namespace Gav
