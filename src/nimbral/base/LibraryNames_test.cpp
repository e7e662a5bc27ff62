/*
 * Checks that registered names can be found by id, that peer states map to their names, and that
 * log channels carry distinct texts. The ids are compared with known CRC-32 values, so a change of
 * hash or spelling is noticed.
 */
#include "nimbral/base/LibraryNames.hpp"

#include "nimbral/base/NameId.hpp"
#include "nimbral/log/LogChannels.hpp"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <string>

namespace nimbral
{
namespace
{
TEST(LibraryNames, HashWithZlibsCrc32AndKeepTheirTexts)
{
    RegisterLibraryNames();
    // The second call must change nothing.
    RegisterLibraryNames();
    // zlib.crc32(b"none") and zlib.crc32(b"SESSION_JOIN_TIMED_OUT"), computed with Python's zlib.
    const NameId none("none");
    EXPECT_EQ(none.GetId(), 0x7F9000CFu);
    EXPECT_EQ(NameId("none"), none);
    // Built from the number alone, so the text can only come from the registration above.
    const NameId reason = NameId::FromId(0xE4AAEBCDu);
    ASSERT_NE(reason.GetText(), nullptr);
    EXPECT_STREQ(reason.GetText(), "SESSION_JOIN_TIMED_OUT");
    // The CRC-32 of no characters is 0, so all ones is an id set apart for empty and null names.
    EXPECT_EQ(NameId("").GetId(), 0xFFFFFFFFu);
    EXPECT_EQ(NameId("").GetText(), nullptr);
    EXPECT_EQ(NameId(nullptr).GetId(), 0xFFFFFFFFu);

    U32 count = 0;
    const char* const* names = GetLibraryNames(count);
    for (U32 i = 0; i < count; ++i)
    {
        const NameId name(names[i]);
        // Also shows that no two different names of the list share an id, since one would then
        // read back as the other.
        ASSERT_NE(NameId::FromId(name.GetId()).GetText(), nullptr) << names[i];
        EXPECT_STREQ(NameId::FromId(name.GetId()).GetText(), names[i]);
    }
}

TEST(LibraryNames, PeerStatesOutsideOneToFiveReadUnknown)
{
    const std::pair<S32, const char*> states[] = {{0, "Unknown"},   {1, "Idle"},    {2, "Reaching"},
                                                  {3, "Connected"}, {4, "Dropped"}, {5, "Deleted"},
                                                  {6, "Unknown"},   {-1, "Unknown"}};
    for (const auto& [state, name] : states)
    {
        EXPECT_STREQ(GetPeerStateName(state), name) << state;
    }
}

TEST(LibraryNames, EveryLogChannelHasItsText)
{
    std::set<std::string> texts;
    for (U32 i = 0; i < LOG_CHANNEL_COUNT; ++i)
    {
        const NameId& channel = LogChannel(LogChannelIndex(i));
        ASSERT_NE(channel.GetText(), nullptr) << i;
        texts.insert(channel.GetText());
    }
    // The set holds a repeated text once, so a channel that doubles another's text adds nothing to
    // the count.
    EXPECT_EQ(texts.size(), 58u);
    EXPECT_STREQ(LogChannel(LOG_EVENT_IN).GetText(), "[[E_IN ]]");
    EXPECT_STREQ(LogChannel(LOG_NETOBJECTUTILITY).GetText(), "NetObjectUtility");
}
} // namespace
} // namespace nimbral
