#include "nimbral/sonvel/descriptors/DefaultPlayer.hpp"
#include "nimbral/sonvel/engine/Engine.hpp"
#include "nimbral/sonvel/events/SessionEvents.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <memory>
#include <thread>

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
    EXPECT_EQ(SonvelInitEngine(sonvel::engine::SEngineParamInit(), -1, 0).GetCode(),
              EResult::EngineNotCreated);
    EXPECT_EQ(SonvelDestroyEngine().GetCode(), EResult::EngineNotCreated);

    Core* core = CreateCore();
    ASSERT_EQ(SonvelCreateEngine(core).GetCode(), EResult::Ok);
    EXPECT_EQ(HasFactoryEntry(id, has).GetCode(), EResult::Ok);
    EXPECT_FALSE(has);
    sonvel::Engine* engine = sonvel::GetEngineInstance();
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
    EXPECT_EQ(sonvel::GetEngineInstance(), nullptr);
    EXPECT_EQ(ObjectFactory::GetCurrent(), nullptr);
    core->Destroy();
}

// The instance table as a test leaves it: the binding attached (as the engine's creation leaves
// it), index 0 current, every slot empty.
class EngineInstanceTest : public SonvelTest
{
protected:
    void SetUp() override
    {
        SonvelTest::SetUp();
        core = CreateCore();
        // Each test starts with the binding attached, whether or not another test ran before.
        sonvel::AttachEngineThreadBinding();
    }
    void TearDown() override
    {
        for (U32 i = 0; i < sonvel::ENGINE_INSTANCE_COUNT; ++i)
        {
            sonvel::SetCurrentEngineInstance(i);
            sonvel::DestroyEngineInstance();
        }
        sonvel::SetCurrentEngineInstance(0);
        sonvel::BindEngineToThread(nullptr);
        sonvel::AttachEngineThreadBinding();
        core->Destroy();
        SonvelTest::TearDown();
    }
    Core* core = nullptr;
};

TEST_F(EngineInstanceTest, LookupsFindNothingWithoutTheBinding)
{
    sonvel::DetachEngineThreadBinding();
    sonvel::CreateEngineInstance(*core);
    EXPECT_NE(sonvel::GetEngineInstanceAt(0), nullptr);
    EXPECT_EQ(sonvel::GetEngineInstance(), nullptr);
    EXPECT_EQ(SonvelPostEvent(*std::make_unique<Event>()).GetCode(), EResult::Failed);
    EXPECT_EQ(sonvel::AttachEngineThreadBinding().GetCode(), EResult::Ok);
    EXPECT_EQ(sonvel::GetEngineInstance(), sonvel::GetEngineInstanceAt(0));
    // A second creation keeps the first engine; destroying an empty slot does nothing.
    sonvel::Engine* first = sonvel::GetEngineInstance();
    sonvel::CreateEngineInstance(*core);
    EXPECT_EQ(sonvel::GetEngineInstance(), first);
    sonvel::SetCurrentEngineInstance(1);
    sonvel::DestroyEngineInstance();
    EXPECT_EQ(sonvel::GetEngineInstanceAt(0), first);
}

TEST_F(EngineInstanceTest, TheCurrentIndexPicksTheSlotAndABoundThreadKeepsItsEngine)
{
    EXPECT_EQ(sonvel::SetCurrentEngineInstance(15).GetCode(), EResult::Ok);
    EXPECT_EQ(sonvel::SetCurrentEngineInstance(16).GetCode(), EResult::Failed);
    EXPECT_EQ(sonvel::GetCurrentEngineInstance(), 15u);
    sonvel::SetCurrentEngineInstance(3);
    sonvel::CreateEngineInstance(*core);
    for (U32 i = 0; i < sonvel::ENGINE_INSTANCE_COUNT; ++i)
        EXPECT_EQ(sonvel::GetEngineInstanceAt(i) != nullptr, i == 3) << i;
    sonvel::Engine* three = sonvel::GetEngineInstanceAt(3);
    EXPECT_EQ(sonvel::GetEngineInstance(), three);
    sonvel::SetCurrentEngineInstance(0);
    EXPECT_EQ(sonvel::GetEngineInstance(), nullptr);

    // A thread bound to engine 3 finds it whatever the index; this thread, unbound, finds slot 0.
    sonvel::Engine* seen = nullptr;
    ObjectFactory* factory = nullptr;
    std::thread bound(
        [&]()
        {
            sonvel::BindEngineToThread(three);
            seen = sonvel::GetEngineInstance();
            factory = ObjectFactory::GetCurrent();
            sonvel::BindEngineToThread(nullptr);
        });
    bound.join();
    EXPECT_EQ(seen, three);
    EXPECT_EQ(factory, &three->GetFactory());
    EXPECT_EQ(sonvel::GetEngineInstance(), nullptr);
}
} // namespace
} // namespace nimbral
