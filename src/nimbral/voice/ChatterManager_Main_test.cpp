/*
 * Drives ChatterManager_Main through its event entry point and checks both the immediate return
 * codes and the events it posts afterwards. Requests go in through NetInvoke, UpdateUntil pumps
 * OnUpdate while answers are awaited, and PostedEvents collects what comes out; the chatter table
 * is read directly to check state. The fixture tests cover local chatters that are created, moved
 * and deleted on request, and creation with voice switched off. The standalone test feeds session
 * and object observer notices instead, with an ObjectFactory that outlives its manager.
 */
#include "nimbral/data/FactoryEntry.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/protocol/SessionDescriptor.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"
#include "nimbral/sonvel/events/VoiceChatEvents.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/voice/ChatterManager_Main.hpp"
#include "support/TestTime.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace nimbral::sonvel::voice
{
namespace
{
namespace vc = voicechat;

// Sorts posted events by type and keeps only the plain values the tests compare, so nothing here
// refers to an event once the post has returned. Types other than the three tested for pass
// unrecorded and don't disturb the counts.
class PostedEvents : public ChatterEventSink
{
public:
    void PostChatterOutEvent(S32 handlerRefId, Event& event) noexcept override
    {
        // The type test has to come before the cast: the event arrives as a base reference, and
        // static_cast checks nothing.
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
    // The index feeds both the controller and the cookie, so an answer can be traced to its
    // request: index 2 gives cookie 902. The event handler is 40 and the reply goes to 41, so a
    // result sent to the wrong one of them is noticed.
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
    // Updates until the engine has answered, as the main loop would, or the test's time runs out.
    void UpdateUntil(const std::function<bool()>& done)
    {
        // Running out of time is not reported here, so a caller has to check its condition again
        // afterwards. The short sleep gives other threads a chance to run between updates.
        for (const auto end = TestSupport::fTestDeadline();
             !done() && std::chrono::steady_clock::now() < end;)
        {
            manager.OnUpdate();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    FactoryEntry<ChatterDescriptor> filed;
    Testing::CapturingLogContext log;
    Timer clock;
    PostedEvents posts;
    // Members are destroyed in reverse order, so the manager goes first while the log, clock and
    // sink it was given are still alive. Keep it last.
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
    // Controller 0 already has a local chatter, so this one is refused at once, although its
    // descriptor value 20 is new.
    auto fifth = Request(0, 20);
    EXPECT_EQ(manager.NetInvoke(fifth).GetCode(), EResult::Failed);
    UpdateUntil([&] { return posts.created.size() == 4; });
    ASSERT_EQ(posts.created.size(), 4u);
    // The result goes to reply address 41, not to event handler 40. Id 0x30000 is the local base
    // joined with a count of 0, and 900 is the cookie of index 0, so this answers the first
    // request.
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
    // The table looks chatters up by the low 16 bits of the id. It holds keys 0 to 3 here, and
    // 0x30009 asks for key 9.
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

// With startup told false, creation fails in the return code itself instead of giving OkAsync. A
// plain Event gets NotImplemented, which keeps an event the manager doesn't handle apart from a
// request it refuses.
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
// The object observer's notices reach the table only for session chatter descriptors of a
// console's controllers; a session's text id is its id bytes in hex; a deleted session changes
// nothing until it is left.
TEST(ChatterManagerNoticesTest, ObserverNoticesNameOnlySessionChatters)
{
    // The factory is declared outside the inner block because the manager is handed a pointer to
    // it: the manager is gone before the factory is cleared and uninstalled.
    ObjectFactory factory;
    ObjectFactory::SetCurrent(&factory);
    {
        Testing::CapturingLogContext log;
        log.mLogger.SetGlobalLevel(0);
        Timer clock;
        PostedEvents posts;
        ChatterManager_Main manager(&log, clock, posts);
        manager.AttachEngine(nullptr, nullptr, &factory);
        ASSERT_EQ(manager.OnInit().GetCode(), EResult::Ok);
        manager.OnStartup(true);

        SessionDescriptor session;
        const U8 id[2] = {0xAB, 0x01};
        session.sessionId.Set(id, 2);
        session::SessionInfo info;
        info.localPeerId = 0;
        session::internal::inEvent::SessionCreated created;
        created.Init(nullptr, 6, session, PeerDescriptor(), PeerDescriptor(), info);
        EXPECT_EQ(manager.NetInvoke(created).GetCode(), EResult::Ok);
        EXPECT_STREQ(manager.GetTable().GetSessionGUID(6).CStr(), "ab01");

        // Fills a notice with a complete session chatter descriptor whose chatter value is 70 each
        // time, so two notices with different controllers or peers still name the same chatter.
        // The master peer is left to the caller.
        const auto published = [&](U8 controller, objectObserver::outEvent::Event& notice)
        {
            SessionChatterDescriptor descriptor;
            descriptor.SetObjectType(SessionChatterObjectType());
            descriptor.SetGroup(SessionChatterObjectGroup());
            descriptor.SetGuid(reinterpret_cast<const U8*>("Dana"), 4);
            descriptor.controllerIndex.Set(controller);
            ChatterDescriptor chatter;
            chatter.value.Set(70);
            PlatformChatterDescriptor platform;
            platform.descriptor.Set(&chatter);
            descriptor.chatter.Set(&platform);
            notice.sessionRefId = 6;
            notice.object.SetCopy(descriptor);
        };
        objectObserver::outEvent::Discovered plain;
        plain.sessionRefId = 6;
        plain.object.SetCopy(ObjectDescriptor());
        EXPECT_EQ(manager.NetInvoke(plain).GetCode(), EResult::NotImplemented);
        // Controllers run from 0 to 3, so 4 is the first one out of range. The descriptor is of
        // the right type, hence Failed and not NotImplemented, and no chatter is left behind.
        objectObserver::outEvent::Discovered fifth;
        published(4, fifth);
        fifth.masterPeerId = 2;
        EXPECT_EQ(manager.NetInvoke(fifth).GetCode(), EResult::Failed);
        EXPECT_EQ(manager.GetTable().GetChatterCount(), 0u);

        objectObserver::outEvent::Discovered found;
        published(1, found);
        found.masterPeerId = 2;
        EXPECT_EQ(manager.NetInvoke(found).GetCode(), EResult::Ok);
        ASSERT_EQ(manager.GetTable().GetChatterCount(), 1u);
        // Value 70 finds the chatter made just before, which already has a session chatter for
        // session 6, so the same notice from peer 3 is refused.
        found.masterPeerId = 3;
        EXPECT_EQ(manager.NetInvoke(found).GetCode(), EResult::Failed);

        session::internal::inEvent::SessionDeleted deleted;
        deleted.Init(nullptr, 6);
        EXPECT_EQ(manager.NetInvoke(deleted).GetCode(), EResult::Ok);
        EXPECT_EQ(manager.GetTable().GetChatterCount(), 1u);
        EXPECT_STREQ(manager.GetTable().GetSessionGUID(6).CStr(), "ab01");

        objectObserver::outEvent::Gone gonePlain;
        gonePlain.object.SetCopy(ObjectDescriptor());
        EXPECT_EQ(manager.NetInvoke(gonePlain).GetCode(), EResult::NotImplemented);
        objectObserver::outEvent::Gone gone;
        // The chatter is found by its descriptor. Session 6 was its only session, so losing it
        // removes the chatter from the table as well.
        published(1, gone);
        EXPECT_EQ(manager.NetInvoke(gone).GetCode(), EResult::Ok);
        EXPECT_EQ(manager.GetTable().GetChatterCount(), 0u);
        manager.OnShutdown();
        manager.OnFree();
    }
    factory.Clear();
    ObjectFactory::SetCurrent(nullptr);
}
} // namespace
} // namespace nimbral::sonvel::voice
