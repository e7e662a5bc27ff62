/*
 * Checks the voice chat events as plain objects, without an engine: their initial values, their
 * place in the type tree, and what a clone keeps once its original is gone. It also covers the
 * value comparison of chatter descriptors, which the events carry.
 */
#include "nimbral/sonvel/descriptors/DefaultPlayer.hpp"
#include "nimbral/sonvel/events/VoiceChatEvents.hpp"

#include "nimbral/data/FactoryEntry.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <string>

namespace nimbral
{
namespace
{
using VoiceChatEventsTest = Vorn::Testing::LeakChecked;
namespace vc = sonvel::voicechat;

TEST_F(VoiceChatEventsTest, BuiltWithoutArgumentsTheyCarryTheirInitialValues)
{
    const vc::inEvent::SetRelationGain gain;
    EXPECT_EQ(gain.gain, 1.0f);
    // The unset chatter id is U32(-1), which wraps to 0xFFFFFFFF.
    EXPECT_EQ(gain.fromChatterId, 0xFFFFFFFFu);
    EXPECT_EQ(gain.toChatterId, 0xFFFFFFFFu);
    EXPECT_EQ(vc::inEvent::MuteLocalMic().mute, 1);
    EXPECT_EQ(vc::inEvent::MuteLocalSpeaker().mute, 1);
    EXPECT_EQ(vc::inEvent::MuteRelation().mute, 1);
    EXPECT_EQ(vc::inEvent::SetPlaybackVolume().volume, 0);
    EXPECT_EQ(vc::inEvent::EnableCounters().destination, -1);
    EXPECT_EQ(vc::inEvent::CreateLocalChatter().eventHandler, -1);
    EXPECT_TRUE(vc::inEvent::CreateLocalChatter().descriptor.IsEmpty());
    const vc::outEvent::ChatterReady ready;
    EXPECT_EQ(ready.chatterId, 0xFFFFFFFFu);
    // The U8 flags are promoted to int before adding; as flags of 0 or 1 they reach 4 only when
    // all four are set.
    EXPECT_EQ(ready.headsetConnected + ready.isLocal + ready.micMuted + ready.speakerMuted, 4);
    const vc::outEvent::RelationMuted relation;
    EXPECT_EQ(relation.localChatterId, 0xFFFFFFFFu);
    EXPECT_EQ(relation.remoteToLocalMuted + relation.localToRemoteMuted, 2);
    EXPECT_EQ(vc::outEvent::ChatterEnterSession().sessionRefId, -1);
    EXPECT_EQ(vc::resultEvent::CreateLocalChatter().chatterId, 0xFFFFFFFFu);
    EXPECT_EQ(vc::resultEvent::CreateLocalChatter().controllerIndex, 0);
}

TEST_F(VoiceChatEventsTest, TypeNamesAndBases)
{
    EXPECT_STREQ(vc::inEvent::SetRelationGain::GetClassTypeName(),
                 "nimbral::sonvel::voicechat::inEvent::SetRelationGain");
    // Contains is asked of the derived type and given the base, so the direction matters.
    EXPECT_TRUE(vc::inEvent::SetRelationGain::GetStaticType().Contains(vc::inEvent::Event::GetStaticType()));
    EXPECT_TRUE(vc::outEvent::RelationMuted::GetStaticType().Contains(vc::outEvent::Event::GetStaticType()));
    // The two Event classes share only nimbral::Event as a base, so a notification must not pass
    // for a request.
    EXPECT_FALSE(vc::outEvent::RelationMuted::GetStaticType().Contains(vc::inEvent::Event::GetStaticType()));
    EXPECT_TRUE(
        vc::resultEvent::DeleteLocalChatter::GetStaticType().Contains(vc::ResultEvent::GetStaticType()));
    // The unqualified ResultEvent is nimbral::ResultEvent here, the base of the voice chat's own.
    EXPECT_TRUE(vc::ResultEvent::GetStaticType().Contains(ResultEvent::GetStaticType()));
    EXPECT_EQ(std::string(FactoryEntry<sonvel::ChatterDescriptor>::GetStaticType().GetName()),
              "FactoryEntrynimbral::sonvel::ChatterDescriptor");
}

// The clone holds its own descriptor and the texts, so it outlives the request it was made from;
// an out-event's clone asks for no answer.
TEST_F(VoiceChatEventsTest, ClonesOutliveTheirOriginals)
{
    // Must exist before SetCopy, which copies through the functions filed for the descriptor's
    // class; without them the descriptor would travel as none.
    FactoryEntry<DefaultChatterDescriptor> filed;
    Event* copy = nullptr;
    {
        // The inner scope destroys the request and the chatter before the clone is read, so a
        // clone that merely pointed into them would be caught.
        vc::inEvent::CreateLocalChatter request;
        DefaultChatterDescriptor chatter;
        chatter.value.Set(99);
        chatter.text.Set("mine");
        request.descriptor.SetCopy(chatter);
        request.captureDevice = Vorn::String("Test");
        request.playbackDevice = Vorn::String("Speakers");
        request.SetReplyTo(12);
        request.SetCookie(77);
        copy = request.Clone();
    }
    ASSERT_NE(copy, nullptr);
    const auto& clone = static_cast<const vc::inEvent::CreateLocalChatter&>(*copy);
    EXPECT_TRUE(clone.captureDevice == "Test");
    EXPECT_TRUE(clone.playbackDevice == "Speakers");
    EXPECT_EQ(clone.GetReplyTo(), 12);
    EXPECT_EQ(clone.GetCookie(), 77u);
    ASSERT_NE(clone.descriptor.Get(), nullptr);
    EXPECT_EQ(static_cast<const DefaultChatterDescriptor*>(clone.descriptor.Get())->value.Get(), 99u);
    // This clone was never queued, so no dispatcher owns it and the test has to destroy it.
    Event::Destroy(copy);

    vc::outEvent::ChatterGone gone;
    gone.chatterId = 0x10004;
    // Routing is set so that the -1 and 0 read from the clone show it was dropped, not that it was
    // never there.
    gone.SetReplyTo(12);
    gone.SetCookie(77);
    copy = gone.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetReplyTo(), -1);
    EXPECT_EQ(copy->GetCookie(), 0u);
    // Only the routing is left behind; the notification's own fields are copied.
    EXPECT_EQ(static_cast<const vc::outEvent::ChatterGone*>(copy)->chatterId, 0x10004u);
    Event::Destroy(copy);
}

TEST_F(VoiceChatEventsTest, ChatterDescriptorsAreEqualByValue)
{
    sonvel::ChatterDescriptor a, b;
    a.value.Set(5);
    b.value.Set(5);
    EXPECT_TRUE(a.IsEqual(b));
    b.value.Set(6);
    EXPECT_FALSE(a.IsEqual(b));
    // A generated value must differ from zero.
    EXPECT_NE(sonvel::GenerateChatterDescriptorValue(), 0u);
}
} // namespace
} // namespace nimbral
