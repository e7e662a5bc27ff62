/*
 * Exercises name ids, the name registry and its static pool, then type chains, factory entry names
 * and kind tests. The event types form one chain three deep plus a side branch, and most of the
 * type tests compare ids and texts along them. The registry is reached through static calls and
 * its texts outlive the test that registers them, so the tests that pass literal ids use different
 * numbers.
 */
#include "nimbral/types/DynamicType.hpp"
#include "nimbral/types/FactoryEntryName.hpp"

#include "nimbral/testing/CapturingLogContext.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace nimbral
{
namespace
{
struct Event : TypedObject
{
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::Event", void)
};
struct ResultEvent : Event
{
    NIMBRAL_DYNAMIC_TYPE(ResultEvent, "nimbral::ResultEvent", Event)
};
struct TaggedResultEvent : ResultEvent
{
    NIMBRAL_DYNAMIC_TYPE(TaggedResultEvent, "nimbral::TaggedResultEvent", ResultEvent)
};
// Shares Event at entry 0 with ResultEvent but differs at entry 1, which gives the kind tests a
// type that has the same root and must still miss.
struct OtherEvent : Event
{
    NIMBRAL_DYNAMIC_TYPE(OtherEvent, "nimbral::OtherEvent", Event)
};

TEST(NameIdTest, IdsAndTexts)
{
    const NameId empty("");
    EXPECT_EQ(empty.GetId(), NameId::NONE);
    EXPECT_EQ(empty.GetText(), nullptr);
    EXPECT_EQ(NameId(nullptr).GetId(), NameId::NONE);

    // Reference ids from zlib's crc32 of the lower-case and mixed-case spellings.
    const NameId upper("Socket", true);
    // With true as the second argument the id ignores case, so both spellings give 0x05E568BB;
    // with false the mixed-case spelling gets its own id, 0x02496D8D.
    const NameId lower("socket", true);
    EXPECT_EQ(upper.GetId(), 0x05E568BBu);
    EXPECT_EQ(lower.GetId(), upper.GetId());
    EXPECT_EQ(NameId("Socket", false).GetId(), 0x02496D8Du);
    EXPECT_STREQ(NameId("Socket", false).GetText(), "Socket");
}

TEST(NameIdTest, TheFirstRegisteredTextStays)
{
    const U32 id = 0x12345678;
    const char* first = NameRegistry::Register(id, "first name", false);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "first name");
    // Compares addresses, not characters: the later text is ignored and the caller gets the
    // pointer stored first.
    EXPECT_EQ(NameRegistry::Register(id, "second name", false), first);
    // A null text turns the call into a lookup: a known id answers its stored text, an unknown one
    // answers null and adds nothing that could be returned.
    EXPECT_EQ(NameRegistry::Register(id, nullptr, false), first);
    EXPECT_EQ(NameRegistry::Register(0x12345679, nullptr, false), nullptr);
}

TEST(NameIdTest, AcquiredRegistryKeepsEveryTextForTheProcess)
{
    // This text is handed out before Acquire, so its pointer has to stay valid through both the
    // Acquire and the Release below.
    const NameId before("registered before the map");
    NameRegistry::Acquire();
    // The exact count holds only if no other user has the registry acquired while this test runs.
    EXPECT_EQ(NameRegistry::GetUserCount(), 1u);
    EXPECT_EQ(NameRegistry::Register(before.GetId(), nullptr, false), before.GetText());
    std::string transient = "copied into the map";
    const char* copy = NameRegistry::Register(0xABCDEF01, transient.c_str(), false);
    ASSERT_NE(copy, transient.c_str());
    NameRegistry::Release();
    EXPECT_EQ(NameRegistry::GetUserCount(), 0u);
    // Overwrites the source with the same number of characters; a registry that had kept the
    // caller's pointer would now show a run of x.
    transient.assign(transient.size(), 'x');
    EXPECT_STREQ(copy, "copied into the map");
    EXPECT_STREQ(before.GetText(), "registered before the map");
}

TEST(NameIdTest, StaticPoolLimits)
{
    auto pool = std::make_unique<StaticNamePool>();
    for (U32 i = 0; i < StaticNamePool::MAX_ENTRIES; ++i)
        ASSERT_NE(pool->Add(i, "n"), nullptr) << i;
    // The entry limit refuses this one: at two bytes for each "n" the text area is still far from
    // full.
    EXPECT_EQ(pool->Add(5000, "n"), nullptr);
    EXPECT_STREQ(pool->Find(1023), "n");
    EXPECT_EQ(pool->Find(5000), nullptr);

    // A fresh pool: fill the text area to just below 64000 bytes.
    auto bytes = std::make_unique<StaticNamePool>();
    // 999 characters and the terminator take 1000 bytes, so 63 of them use 63000.
    const std::string big(999, 'b');
    for (U32 i = 0; i < 63; ++i)
        ASSERT_NE(bytes->Add(i, big.c_str()), nullptr); // 63000 bytes used
    const std::string rest(998, 'r');                   // 63000 + 999 = 63999: still below
    EXPECT_NE(bytes->Add(100, rest.c_str()), nullptr);
    EXPECT_EQ(bytes->Add(101, ""), nullptr); // 63999 + 1 reaches 64000
}

TEST(DynamicTypeTest, ChainsAreBuiltRootFirst)
{
    // The root answers no type; a class without a typed base starts its chain with its own id.
    EXPECT_EQ(TypedObject::GetStaticType(), nullptr);
    EXPECT_EQ(Event::GetStaticType().GetDepth(), 1u);
    const DynamicType& deep = TaggedResultEvent::GetStaticType();
    ASSERT_EQ(deep.GetDepth(), 3u);
    // Each type has its own chain object, so what must agree is the id at the same depth, not the
    // entry's address.
    EXPECT_EQ(deep.GetEntry(0).GetId(), Event::GetStaticType().GetEntry(0).GetId());
    EXPECT_EQ(deep.GetEntry(1).GetId(), ResultEvent::GetStaticType().GetEntry(1).GetId());
    EXPECT_STREQ(deep.GetEntry(2).GetText(), "nimbral::TaggedResultEvent");

    DynamicType copy = deep;
    // Init on a chain that is already filled changes nothing, so the copy keeps its depth of 3 and
    // its name.
    copy.Init("something else", nullptr);
    EXPECT_EQ(copy.GetDepth(), 3u);
    EXPECT_STREQ(copy.GetName(), "nimbral::TaggedResultEvent");
}

// Has no typed base: a static GetClassTypeName is all that FactoryEntryName asks of a type. The
// static string keeps the returned pointer valid.
struct LongNamed
{
    static const char* GetClassTypeName() noexcept
    {
        static const std::string name(300, 'n');
        return name.c_str();
    }
};

TEST(DynamicTypeTest, FactoryEntryNames)
{
    EXPECT_STREQ(FactoryEntryName<ResultEvent>(), "FactoryEntrynimbral::ResultEvent");
    const std::string cut = FactoryEntryName<LongNamed>();
    // 12 characters of prefix and 300 of name make 312, so the cut at 256 leaves 244 of the name.
    EXPECT_EQ(cut.size(), 256u);
    EXPECT_EQ(cut.substr(0, 13), "FactoryEntryn");
}

TEST(DynamicTypeTest, IsATestsTheChain)
{
    const Event event;
    const ResultEvent result;
    const OtherEvent other;
    EXPECT_TRUE(IsAKindOf<Event>(result));
    EXPECT_TRUE(IsA<ResultEvent>(result));
    EXPECT_FALSE(IsAKindOf<ResultEvent>(event));
    EXPECT_FALSE(IsA<ResultEvent>(other));
    // The chain of result ends at depth 2, so a type that belongs at depth 3 cannot be found in
    // it.
    EXPECT_FALSE(IsA<TaggedResultEvent>(result));
    const Event& asBase = result;
    // The reference is typed as Event, yet the answer comes from the object's own type.
    EXPECT_TRUE(IsA<ResultEvent>(asBase));
}

TEST(DynamicTypeTest, HierarchyTextAndVerboseMiss)
{
    // Ids from zlib's crc32 of the type names.
    EXPECT_STREQ(ResultEvent::GetStaticType().ToString().CStr(),
                 "<0x0a814818 - nimbral::Event><0x2326d4b0 - nimbral::ResultEvent>");
    EXPECT_STREQ(DynamicType().ToString().CStr(), "");

    Testing::CapturingLogContext context;
    const DynamicType& type = ResultEvent::GetStaticType();
    EXPECT_TRUE(type.IsAKindOf(Event::GetStaticType().GetEntry(0), &context, true));
    EXPECT_FALSE(type.IsAKindOf(OtherEvent::GetStaticType().GetEntry(1), &context, false));
    // Neither call above writes: a hit stays silent even when verbose, and so does a miss that is
    // not verbose.
    EXPECT_TRUE(context.mLines.empty());
    EXPECT_FALSE(type.IsAKindOf(OtherEvent::GetStaticType().GetEntry(1), &context, true));
    ASSERT_EQ(context.mLines.size(), 3u);
    for (const auto& line : context.mLines)
    {
        EXPECT_EQ(line.channel, "dynamictype");
        EXPECT_EQ(line.level, 1);
    }
    EXPECT_EQ(context.mLines[0].text, "DynamicType::IsAKindOf");
    const std::string otherId = context.mLines[1].text;
    // A find result of 0 from rfind with position 0 means the text starts with this prefix; the
    // id's digits are left unchecked.
    EXPECT_EQ(otherId.rfind("    (Type <0x", 0), 0u);
    EXPECT_NE(otherId.find(" - nimbral::OtherEvent>)"), std::string::npos);
    EXPECT_EQ(context.mLines[2].text, "    (Hierarchy " + std::string(type.ToString().CStr()) + ")");
}
} // namespace
} // namespace nimbral
