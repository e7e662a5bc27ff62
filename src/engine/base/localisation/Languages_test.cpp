/*
 * Checks the code lookups in both directions, fallbacks included, and the names and values
 * published for the three enumerations. No test registers a code, because static initialisation
 * has already done so.
 */
#include "engine/base/localisation/Languages.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace Ekr
{
TEST(Languages, CodesMapBothWays)
{
    EXPECT_EQ(fLanguageFromCode(tStringPtr("chs")), LANGUAGE_CHINESE_SIMPLIFIED);
    EXPECT_EQ(fLanguageFromCode(tStringPtr("zh")), LANGUAGE_CHINESE_TRADITIONAL);
    EXPECT_EQ(fLanguageFromCode(tStringPtr("ru")), LANGUAGE_RUSSIAN);
    // The upper-case form is not registered, so English comes from the fallback here and not from
    // the entry for "en".
    EXPECT_EQ(fLanguageFromCode(tStringPtr("EN")), LANGUAGE_ENGLISH);
    EXPECT_EQ(fLanguageFromCode(tStringPtr("xx")), LANGUAGE_ENGLISH);
    EXPECT_STREQ(fLanguageCode(8).fCStr(), "chs");
    EXPECT_STREQ(fLanguageCode(LANGUAGE_FRENCH).fCStr(), "fr");
    EXPECT_TRUE(fLanguageCode(LANGUAGE_COUNT).fNull());
}

TEST(Languages, ScriptNamesRunInValueOrderWithTheirCounts)
{
    std::map<std::string, s32> published;
    const auto publish = [&](const tEnumNames& names)
    {
        names.fPublish([](void* table, const tStringPtr& name, s32 value)
                       { (*static_cast<std::map<std::string, s32>*>(table))[name.fCStr()] = value; },
                       &published);
    };
    publish(fLanguageNames());
    publish(fRegionNames());
    publish(fLocaleNames());
    // Each list has one name more than its enumeration has real values, for "COUNT". The map would
    // merge equal names, so the sum also shows that they are distinct.
    EXPECT_EQ(published.size(), 12u + 8u + 39u);
    EXPECT_EQ(published["LANGUAGE_COUNT"], 11);
    EXPECT_EQ(published["LANGUAGE_CHINESE_SIMPLIFIED"], 8);
    EXPECT_EQ(published["REGION_REST_OF_WORLD"], REGION_REST_OF_WORLD);
    EXPECT_EQ(published["LOCALE_COUNT"], 38);
    EXPECT_EQ(published["LOCALE_RUSSIAN_FEDERATION"], LOCALE_RUSSIAN_FEDERATION);
    EXPECT_EQ(published["LOCALE_UNITED_STATES"], 36);
}
} // namespace Ekr
