#include "nimbral/data/FactoryEntry.hpp"
#include "nimbral/sonvel/VoiceChatEvents.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/voice/ChatterManager_Main.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace nimbral::sonvel::voice
{
namespace
{
namespace vc = voicechat;

class PostedEvents : public ChatterEventSink
{
public:
    void PostChatterOutEvent(S32 handlerRefId, Event& event) noexcept override
    {
        if (IsA<vc::resultEvent::CreateLocalChatter>(event))
        {
            const auto& result = static_cast<const vc::resultEvent::CreateLocalChatter&>(event);
            created.push_back({handlerRefId, result.GetResult().GetCode(), result.chatterId, result.GetCookie()});
        }
        else if (IsA<vc::resultEvent::DeleteLocalChatter>(event))
            deleted.push_back(static_cast<const vc::resultEvent::DeleteLocalChatter&>(event).chatterId);
        else if (IsA<vc::outEvent::ChatterDiscovered>(event))
            discovered.push_back(static_cast<const vc::outEvent::ChatterDiscovered&>(event).chatterId);
    }
    struct Created
    {
        S32 handler;
        S32 code;
        U32 chatterId;
        U64 requestId;
    };
    std::vector<Created> created;
    std::vector<U32> deleted;
    std::vector<U32> discovered;
};

class ChatterManagerTest : public ::testing::Test
{
protected:
    vc::inEvent::CreateLocalChatter Request(U8 index, U64 value)
    {
        vc::inEvent::CreateLocalChatter request;
        ChatterDescriptor descriptor;
        descriptor.value.Set(value);
        request.descriptor.SetCopy(descriptor);
        request.controllerIndex = index;
        request.captureDevice = Vorn::String("Test");
        request.eventHandler = 40;
        request.SetReplyTo(41);
        request.SetCookie(900 + index);
        return request;
    }
    // Updates until the engine has answered, as the main loop would.
    void UpdateUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 2000 && !done(); ++i)
        {
            manager.OnUpdate();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    FactoryEntry<ChatterDescriptor> filed;
    Testing::CapturingLogContext log;
    Timer clock;
    PostedEvents posts;
    ChatterManager_Main manager{&log, clock, posts};
};

TEST_F(ChatterManagerTest, CreationsAreAnsweredAfterTheEngine)
{
    ASSERT_EQ(manager.OnInit().GetCode(), EResult::Ok);
    ASSERT_EQ(manager.OnStartup(true).GetCode(), EResult::Ok);
    for (U8 index = 0; index < 4; ++index)
    {
        auto request = Request(index, 10 + index);
        EXPECT_EQ(manager.NetInvoke(request).GetCode(), EResult::OkAsync);
    }
    EXPECT_TRUE(posts.created.empty());
    auto fifth = Request(0, 20);
    EXPECT_EQ(manager.NetInvoke(fifth).GetCode(), EResult::Failed);
    UpdateUntil([&] { return posts.created.size() == 4; });
    ASSERT_EQ(posts.created.size(), 4u);
    EXPECT_EQ(posts.created[0].handler, 41);
    EXPECT_EQ(posts.created[0].code, EResult::Ok);
    EXPECT_EQ(posts.created[0].chatterId, 0x30000u);
    EXPECT_EQ(posts.created[0].requestId, 900u);

    // Moving to session 0 leaves the active session; an unknown chatter is refused.
    VoiceSessionRecord session;
    session.sessionRefId = 6;
    session.guid = Vorn::String("S6");
    manager.SessionCreated(session);
    vc::inEvent::MoveLocalChatterToSession move;
    move.chatterId = 0x30000;
    move.sessionRefId = 6;
    EXPECT_EQ(manager.NetInvoke(move).GetCode(), EResult::Ok);
    EXPECT_NE(manager.GetTable().FindChatter(0x30000)->GetActiveSessionChatter(), nullptr);
    move.sessionRefId = 0;
    manager.NetInvoke(move);
    EXPECT_EQ(manager.GetTable().FindChatter(0x30000)->GetActiveSessionChatter(), nullptr);
    move.chatterId = 0x30009;
    EXPECT_EQ(manager.NetInvoke(move).GetCode(), EResult::Failed);

    vc::inEvent::DeleteLocalChatter remove;
    remove.chatterId = 0x30001;
    EXPECT_EQ(manager.NetInvoke(remove).GetCode(), EResult::OkAsync);
    UpdateUntil([&] { return !posts.deleted.empty(); });
    EXPECT_EQ(posts.deleted, (std::vector<U32>{0x30001}));
    EXPECT_EQ(manager.Leave(6).GetCode(), EResult::Ok);
    manager.OnShutdown();
    manager.OnFree();
}

TEST_F(ChatterManagerTest, WithVoiceOffEveryCreationIsRefused)
{
    manager.OnInit();
    manager.OnStartup(false);
    auto request = Request(0, 1);
    EXPECT_EQ(manager.NetInvoke(request).GetCode(), EResult::Failed);
    Event other;
    EXPECT_EQ(manager.NetInvoke(other).GetCode(), EResult::NotImplemented);
    manager.OnShutdown();
}
} // namespace
} // namespace nimbral::sonvel::voice
