#include "nimbral/sonvel/DefaultPlayer.hpp"
#include "nimbral/sonvel/Engine.hpp"
#include "nimbral/sonvel/SessionEvents.hpp"

#include "vorn/testing/LeakChecked.hpp"

namespace nimbral
{
namespace
{
using SonvelTest = Vorn::Testing::LeakChecked;

TEST_F(SonvelTest, DefaultPlayerTouchesOnlyWhatChanges)
{
    DefaultPlayer fresh;
    EXPECT_TRUE(fresh.value.IsTouched());
    EXPECT_TRUE(fresh.IsTouched());

    DefaultPlayer source;
    const U8 key[3] = {7, 8, 9};
    source.guid.Set(key, 3);
    source.name.Set("Ada");
    DefaultPlayer target;
    target.value.SetTouched(false);
    target.SetTouched(false);
    // The same value (0) leaves the value member untouched; name and GUID are taken.
    target.AssignFrom(source);
    EXPECT_FALSE(target.value.IsTouched());
    EXPECT_TRUE(target.name.Get() == "Ada");
    ASSERT_EQ(target.guid.GetCount(), 3u);
    EXPECT_EQ(target.guid.GetData()[2], 9);

    source.value.Set(42);
    target.AssignFrom(source);
    EXPECT_TRUE(target.value.IsTouched());
    EXPECT_EQ(target.value.Get(), 42u);
}

TEST_F(SonvelTest, SessionResultsShareTheSessionResultBase)
{
    namespace session = sonvel::session;
    const session::resultEvent::Create created(EResult::Ok, 0);
    const session::resultEvent::RequestJoin joined(EResult::Ok, 0);
    EXPECT_TRUE(IsA<session::ResultEvent>(created));
    EXPECT_TRUE(IsA<session::ResultEvent>(joined));
    EXPECT_FALSE(IsA<session::resultEvent::Create>(joined));
    EXPECT_FALSE(IsA<session::ResultEvent>(ResultEvent(EResult::Ok, 0)));
    const DynamicType& type = session::resultEvent::Create::GetStaticType();
    ASSERT_EQ(type.GetDepth(), 4u);
    EXPECT_STREQ(type.GetEntry(1).GetText(), "nimbral::ResultEvent");
    EXPECT_STREQ(type.GetEntry(2).GetText(), "nimbral::sonvel::session::ResultEvent");
}

TEST_F(SonvelTest, ChatterDescriptorsCompareTextsOfTheirOwnType)
{
    DefaultChatterDescriptor a, b;
    a.text.Set("mic");
    b.text.Set("mic");
    EXPECT_TRUE(a.IsEqual(b));
    b.text.Set("speaker");
    EXPECT_FALSE(a.IsEqual(b));
    sonvel::ChatterDescriptor plain;
    EXPECT_FALSE(a.IsEqual(plain));
    EXPECT_EQ(std::string(DefaultChatterDescriptor::GetStaticType()
                              .GetEntry(DefaultChatterDescriptor::GetStaticType().GetDepth() - 1)
                              .GetText()),
              "nimbral::DefaultChatterDescriptor");
}

TEST_F(SonvelTest, FactoryViewNeedsAnEngineAndKeepsTheFirstEntry)
{
    const DynamicType& type = DefaultPlayer::GetStaticType();
    const U32 id = type.GetEntry(type.GetDepth() - 1).GetId();
    bool has = true;
    EXPECT_EQ(HasFactoryEntry(id, has).GetCode(), EResult::EngineNotCreated);
    EXPECT_TRUE(has);
    EXPECT_EQ(SonvelInitEngine(sonvel::engine::SEngineParamInit(), -1, 0, 0).GetCode(),
              EResult::EngineNotCreated);
    EXPECT_EQ(SonvelDestroyEngine().GetCode(), EResult::EngineNotCreated);

    Core* core = CreateCore();
    ASSERT_EQ(SonvelCreateEngine(core).GetCode(), EResult::Ok);
    EXPECT_EQ(HasFactoryEntry(id, has).GetCode(), EResult::Ok);
    EXPECT_FALSE(has);
    sonvel::Engine* engine = sonvel::GetCurrentEngine();
    // Members holding containers by type use the running engine's factory.
    EXPECT_EQ(ObjectFactory::GetCurrent(), &engine->GetFactory());
    ASSERT_EQ(RegisterDefaultFactoryEntry<DefaultPlayer>(engine->GetFactory()).GetCode(), EResult::Ok);
    EXPECT_EQ(RegisterDefaultFactoryEntry<DefaultPlayer>(engine->GetFactory()).GetCode(), EResult::Ok);
    // A second entry for the id is freed; the first one still builds players.
    EXPECT_EQ(RegisterFactoryEntry(id, NewObject<FactoryEntry<DefaultPlayer>>()).GetCode(), EResult::Ok);
    EXPECT_EQ(HasFactoryEntry(id, has).GetCode(), EResult::Ok);
    EXPECT_TRUE(has);
    TypedObject* player = engine->GetFactory().Create(id);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(IsA<DefaultPlayer>(*player));
    EXPECT_EQ(engine->GetFactory().Destroy(player).GetCode(), EResult::Ok);

    EXPECT_EQ(SonvelDestroyEngine().GetCode(), EResult::Ok);
    EXPECT_EQ(sonvel::GetCurrentEngine(), nullptr);
    EXPECT_EQ(ObjectFactory::GetCurrent(), nullptr);
    core->Destroy();
}
} // namespace
} // namespace nimbral
