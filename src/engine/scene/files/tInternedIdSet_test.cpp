/*
 * Checks that lookups ignore order but respect repeats, and that an empty request yields one
 * shared set.
 */
#include "engine/scene/files/tInternedIdSet.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
TEST(InternedIdSet, SetsAreFoundByTheirValuesAndMultiplicities)
{
    const u32 oneTwo[] = {1, 2};
    const u32 twoOne[] = {2, 1};
    const u32 oneOne[] = {1, 1};
    tInternedIdSet* ones = tInternedIdSet::fFindOrAdd(oneOne, 2);
    tInternedIdSet* set = tInternedIdSet::fFindOrAdd(oneTwo, 2);
    EXPECT_NE(set, ones);
    EXPECT_EQ(tInternedIdSet::fFindOrAdd(twoOne, 2), set);
    EXPECT_EQ(tInternedIdSet::fFindOrAdd(oneOne, 2), ones);
    EXPECT_EQ(tInternedIdSet::fEmpty(), tInternedIdSet::fEmpty());
    EXPECT_EQ(tInternedIdSet::fEmpty()->fCount(), 0u);
    ASSERT_EQ(set->fCount(), 2u);
    // The set keeps the order of the request that made it, {1, 2}; the later {2, 1} lookup leaves
    // it unchanged.
    EXPECT_EQ((*set)[0], 1u);
}
} // namespace
} // namespace Ekr
