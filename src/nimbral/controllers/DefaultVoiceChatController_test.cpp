/*
 * Runs the voice chat controller against a RecordingEngine, which keeps the requests posted to it
 * and lets the test deliver engine events by hand. The first test takes a local and a remote
 * chatter through their whole life and checks records and counts after each step; its steps build
 * on one another, so their order matters. The second checks the request each call posts and how
 * OnEvent answers results. Forget empties the recording between steps, so request indices start
 * again at 0.
 */
#include "nimbral/controllers/DefaultVoiceChatController.hpp"
#include "nimbral/testing/RecordingEngine.hpp"

#include "vorn/testing/LeakChecked.hpp"

namespace nimbral
{
namespace
{
using VoiceChatControllerTest = Vorn::Testing::LeakChecked;
using Testing::RecordingEngine;
namespace voiceOut = sonvel::voicechat::outEvent;

// Builds an event of type T, fills in the fields that type has and delivers it to the controller's
// id. The branches are if constexpr because a field that T lacks would not compile. first and
// second stand for microphone and speaker, or for the two directions of a relation mute.
// ChatterGone and ChatterTalking match no branch and carry only the chatter id.
template <class T>
void VoiceNotify(RecordingEngine& engine, const DefaultVoiceChatController& voice, U32 chatterId,
                 U8 first = 0, U8 second = 0, S32 session = -1)
{
    T event;
    event.chatterId = chatterId;
    if constexpr (std::is_same_v<T, voiceOut::ChatterReady>)
    {
        event.micMuted = first;
        event.speakerMuted = second;
        // Fixed at 1, which differs from the 0 a new record starts with, so the headset check can
        // see the change.
        event.headsetConnected = 1;
    }
    else if constexpr (std::is_same_v<T, voiceOut::LocalChatterMuted>)
    {
        event.micMuted = first;
        event.speakerMuted = second;
    }
    else if constexpr (std::is_same_v<T, voiceOut::RelationMuted>)
    {
        event.remoteToLocalMuted = first;
        event.localToRemoteMuted = second;
    }
    else if constexpr (std::is_same_v<T, voiceOut::ChatterEnterSession> ||
                       std::is_same_v<T, voiceOut::ChatterLeaveSession>)
        event.sessionRefId = session;
    (void)first;
    (void)second;
    (void)session;
    engine.Deliver(event, voice.GetRefId());
}

TEST_F(VoiceChatControllerTest, ChattersFollowTheEngine)
{
    RecordingEngine engine;
    DefaultVoiceChatController voice;
    // Init alone has to register the descriptor type; the check below runs before Startup.
    ASSERT_EQ(voice.Init(&engine.GetCore(), nullptr, nullptr, nullptr).GetCode(), EResult::Ok);
    bool registered = false;
    const U32 typeId = GetFactoryTypeId<DefaultChatterDescriptor>();
    HasFactoryEntry(typeId, registered);
    EXPECT_TRUE(registered);
    ASSERT_EQ(voice.Startup(nullptr).GetCode(), EResult::Ok);
    ResultRelayer relayer(engine.GetCore());
    DefaultChatterDescriptor asked;
    // Wider than 32 bits, so a copy that lost the upper half would not compare equal below.
    asked.value.Set(0x1234567890ull);
    asked.text.Set("asked");
    EXPECT_EQ(voice.CreateLocalChatter(relayer, asked, Vorn::String("me"), 2).GetCode(), EResult::Ok);
    engine.Pump();
    // Each line is the request's name, its reply address and the two halves of its cookie, with
    // "self" for the id passed in. The first two come from Startup, and only the create is
    // answered to the relayer.
    EXPECT_EQ(
        engine.Lines(voice.GetRefId()),
        (std::vector<std::string>{"EnableCounters self/0/0", "SetChatterDiscoveryEventHandler self/0/0",
                                  "CreateLocalChatter " + std::to_string(relayer.GetRefId()) + "/0/0"}));
    EXPECT_EQ(engine.Request<sonvel::voicechat::inEvent::SetChatterDiscoveryEventHandler>(1)->handlerRefId,
              voice.GetRefId());
    const auto* create = engine.Request<sonvel::voicechat::inEvent::CreateLocalChatter>(2);
    EXPECT_EQ(create->eventHandler, voice.GetRefId());
    EXPECT_EQ(create->controllerIndex, 2);
    EXPECT_TRUE(create->name == "me");
    EXPECT_TRUE(create->captureDevice.IsEmpty() && create->playbackDevice.IsEmpty());
    ASSERT_NE(create->descriptor.Get(), nullptr);
    // A different address with equal content: the request carries its own copy of the descriptor,
    // not a pointer to the caller's.
    EXPECT_NE(create->descriptor.Get(), &asked);
    EXPECT_TRUE(static_cast<const sonvel::ChatterDescriptor*>(create->descriptor.Get())->IsEqual(asked));
    engine.Forget();

    DefaultChatterDescriptor mine;
    mine.text.Set("local");
    sonvel::voicechat::resultEvent::CreateLocalChatter created(EResult::Ok, 0);
    created.chatterId = 7;
    created.descriptor.Set(mine);
    // Sent to the relayer and not to the controller, so the record below also proves that the
    // relayer passes results on.
    engine.Deliver(created, relayer.GetRefId());
    const ChatterRecord* local = voice.FindChatter(7);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->local, 1);
    // Both mutes start at 1 and stay so until the engine reports the real state.
    EXPECT_EQ(local->firstMute, 1);
    EXPECT_EQ(local->secondMute, 1);
    EXPECT_EQ(local->sessionRefId, -1);
    EXPECT_TRUE(local->descriptor.text.Get() == "local");

    // Not ready yet: moving posts nothing.
    EXPECT_EQ(voice.MoveLocalChatterToSession(relayer, 7, 40).GetCode(), EResult::Ok);
    // Pump first, so that a request posted by mistake would be in the recording when it is
    // counted.
    engine.Pump();
    EXPECT_EQ(engine.Count(), 0u);

    DefaultChatterDescriptor theirs;
    theirs.text.Set("remote");
    voiceOut::ChatterDiscovered discovered;
    discovered.chatterId = 9;
    discovered.descriptor.Set(theirs);
    engine.Deliver(discovered, voice.GetRefId());
    // The controller itself posted this one, in answer to the discovery.
    ASSERT_EQ(engine.Count(), 1u);
    EXPECT_EQ(engine.Request<sonvel::voicechat::inEvent::SetChatterEventHandler>(0)->chatterId, 9u);
    EXPECT_EQ(engine.Request<sonvel::voicechat::inEvent::SetChatterEventHandler>(0)->handlerRefId,
              voice.GetRefId());
    engine.Forget();
    const ChatterRecord* remote = voice.FindChatter(9);
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->discovered, 1);
    EXPECT_TRUE(remote->descriptor.text.Get() == "remote");

    VoiceNotify<voiceOut::ChatterReady>(engine, voice, 7, 0, 1);
    VoiceNotify<voiceOut::ChatterReady>(engine, voice, 9, 1, 0);
    VoiceNotify<voiceOut::ChatterReady>(engine, voice, 11); // unknown: nothing changes
    // Two are ready but only one is known, because the local chatter 7 came from a create and was
    // never discovered.
    EXPECT_EQ(voice.GetReadyCount(), 2u);
    EXPECT_EQ(voice.GetKnownCount(), 1u);
    EXPECT_EQ(local->ready, 1);
    EXPECT_EQ(local->headset, 1);
    EXPECT_EQ(local->firstMute, 0);
    EXPECT_EQ(local->secondMute, 1);
    EXPECT_EQ(voice.GetChatterCount(), 2u);

    // The same call that posted nothing before now goes through, as 7 has become ready.
    EXPECT_EQ(voice.MoveLocalChatterToSession(relayer, 7, 40).GetCode(), EResult::Ok);
    engine.Pump();
    ASSERT_EQ(engine.Count(), 1u);
    EXPECT_EQ(engine.Request<sonvel::voicechat::inEvent::MoveLocalChatterToSession>(0)->sessionRefId, 40);
    engine.Forget();

    // Relation mutes apply to remote chatters only; the others to any known one.
    VoiceNotify<voiceOut::RelationMuted>(engine, voice, 7, 1, 1);
    // The ready event left 9 with mutes 1 and 0; this one swaps them, so both fields have to
    // change.
    VoiceNotify<voiceOut::RelationMuted>(engine, voice, 9, 0, 1);
    // Still 0 from the ready event, although the relation event for 7 carried 1.
    EXPECT_EQ(local->firstMute, 0);
    EXPECT_EQ(remote->firstMute, 0);
    EXPECT_EQ(remote->secondMute, 1);
    VoiceNotify<voiceOut::LocalChatterMuted>(engine, voice, 7, 1, 0);
    VoiceNotify<voiceOut::ChatterEnterSession>(engine, voice, 7, 0, 0, 40);
    VoiceNotify<voiceOut::ChatterTalking>(engine, voice, 9);
    EXPECT_EQ(local->firstMute, 1);
    EXPECT_EQ(local->secondMute, 0);
    EXPECT_EQ(local->sessionRefId, 40);
    // VoiceNotify sets no talking field, so the 1 is the event's own default.
    EXPECT_EQ(remote->talking, 1);
    VoiceNotify<voiceOut::ChatterLeaveSession>(engine, voice, 7, 0, 0, 40);
    EXPECT_EQ(local->sessionRefId, -1);

    // Going away: the local record stays with ready 0, the remote one goes.
    VoiceNotify<voiceOut::ChatterGone>(engine, voice, 7);
    VoiceNotify<voiceOut::ChatterGone>(engine, voice, 9);
    // The same pointer as before: the local record is kept, not made anew.
    EXPECT_EQ(voice.FindChatter(7), local);
    EXPECT_EQ(local->ready, 0);
    EXPECT_EQ(voice.FindChatter(9), nullptr);
    EXPECT_EQ(voice.GetReadyCount(), 0u);
    EXPECT_EQ(voice.GetKnownCount(), 0u);

    // Switching events off keeps the local record and drops the remote ones.
    discovered.chatterId = 12;
    // The reused event brings a remote 12 next to the local 7, so DisableEvents has one record of
    // each kind to sort.
    engine.Deliver(discovered, voice.GetRefId());
    EXPECT_EQ(voice.DisableEvents().GetCode(), EResult::Ok);
    EXPECT_EQ(voice.GetChatterCount(), 1u);
    EXPECT_EQ(voice.FirstChatter(), local);
    EXPECT_EQ(voice.GetChatterByIndex(1), nullptr);

    sonvel::voicechat::resultEvent::DeleteLocalChatter deleted(EResult::Ok, 0);
    deleted.chatterId = 7;
    // Delivered straight to the controller this time; OnEvent treats it like one that came through
    // the relayer.
    engine.Deliver(deleted, voice.GetRefId());
    EXPECT_EQ(voice.GetChatterCount(), 0u);

    EXPECT_EQ(voice.Teardown().GetCode(), EResult::Ok);
    HasFactoryEntry(typeId, registered);
    EXPECT_FALSE(registered);
}

TEST_F(VoiceChatControllerTest, RequestsAndAnswers)
{
    RecordingEngine engine;
    DefaultVoiceChatController voice;
    // Without Startup no event handlers are requested, so the recording holds just the six calls
    // below, from index 0 on.
    voice.Init(&engine.GetCore(), nullptr, nullptr, nullptr);
    ResultRelayer relayer(engine.GetCore());
    voice.MuteLocalMic(relayer, 7, true);
    voice.MuteLocalSpeaker(relayer, 7, false);
    voice.MuteRelation(relayer, 7, 9, true);
    voice.SetPlaybackVolume(relayer, 7, 80);
    voice.SetRelationGain(relayer, 7, 9, 3);
    voice.DeleteLocalChatter(relayer, 7);
    engine.Pump();
    // Each of these requests goes out with cookie 0, which shows as 0/0 after the relayer's id.
    const std::string reply = " " + std::to_string(relayer.GetRefId()) + "/0/0";
    EXPECT_EQ(engine.Lines(),
              (std::vector<std::string>{"MuteLocalMic" + reply, "MuteLocalSpeaker" + reply,
                                        "MuteRelation" + reply, "SetPlaybackVolume" + reply,
                                        "SetRelationGain" + reply, "DeleteLocalChatter" + reply}));
    EXPECT_TRUE(engine.Request<sonvel::voicechat::inEvent::MuteLocalMic>(0)->mute);
    EXPECT_EQ(engine.Request<sonvel::voicechat::inEvent::MuteRelation>(2)->toChatterId, 9u);
    EXPECT_EQ(engine.Request<sonvel::voicechat::inEvent::SetPlaybackVolume>(3)->volume, 80u);
    EXPECT_EQ(engine.Request<sonvel::voicechat::inEvent::SetRelationGain>(4)->gain, 3.0f);
    EXPECT_EQ(relayer.GetTarget(), &voice);

    // A failed create makes no record; an untagged failure is answered as it is.
    sonvel::voicechat::resultEvent::CreateLocalChatter failed(EResult::Failed, 0);
    failed.chatterId = 7;
    // OnEvent is called directly here because the return value is what is being checked.
    EXPECT_EQ(voice.OnEvent(failed).GetCode(), EResult::Ok);
    EXPECT_EQ(voice.GetChatterCount(), 0u);
    ResultEvent untagged(EResult::Failed, MakeCookie(U32(-2), U32(-1)));
    EXPECT_EQ(voice.OnEvent(untagged).GetCode(), EResult::Failed);
    // The same failure under another cookie is answered with Ok: only the pair -2 and -1 lets it
    // through.
    ResultEvent tagged(EResult::Failed, MakeCookie(3, 0));
    EXPECT_EQ(voice.OnEvent(tagged).GetCode(), EResult::Ok);
    Event other;
    EXPECT_EQ(voice.OnEvent(other).GetCode(), EResult::NotImplemented);
    voice.Teardown();
}
} // namespace
} // namespace nimbral
