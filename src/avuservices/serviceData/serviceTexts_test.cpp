#include "avuservices/serviceData/serviceTexts.hpp"

#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace avuservices
{
namespace
{

using testing::text;

TEST(ServiceTexts, QuerySeparatorOpensOnceThenJoins)
{
    bool first = true;
    EXPECT_EQ(text(nextQuerySeparator(first)), "?");
    EXPECT_FALSE(first);
    EXPECT_EQ(text(nextQuerySeparator(first)), "&");
    EXPECT_EQ(text(nextQuerySeparator(first)), "&");
}

TEST(ServiceTexts, StorageTypesAndAgeGroups)
{
    const std::pair<const char*, int32_t> storage[] = {{"s3", 1}, {"S3", 1}, {"s3 ", 0}, {"", 0}, {"s4", 0}};
    for (const auto& [name, type] : storage)
        EXPECT_EQ(getStorageType(name), type) << '"' << name << '"';
    EXPECT_EQ(text(getStorageTypeName(1)), "s3");
    EXPECT_EQ(text(getStorageTypeName(0)), "");

    const std::pair<int32_t, const char*> groups[] = {
        {0, "Unknown"}, {1, "Child"}, {2, "Teen"}, {3, "Adult"}, {4, "Unknown"}};
    for (const auto& [group, name] : groups)
        EXPECT_EQ(text(getAgeGroupName(group)), name) << group;
}

} // namespace
} // namespace avuservices
