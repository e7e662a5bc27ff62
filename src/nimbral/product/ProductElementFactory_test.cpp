#include "nimbral/product/ProductElementFactory.hpp"

#include "nimbral/objects/ObjectManager_Network.hpp"
#include "nimbral/packer/PeerChannelManager_Network.hpp"
#include "nimbral/testing/StreamPackerRig.hpp"
#include "nimbral/voice/VoicePacketHandler.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

namespace nimbral::sonvel
{
namespace
{
class ProductElementFactoryTest : public Vorn::Testing::LeakChecked
{
};

// The application's factory is asked first and keeps what it serves (here the main peer channel);
// every other kind comes from the engine: object managers for both halves, the network half's peer
// channel; no kind serves voice. Each element goes back to the factory that made it, so the
// application's factory ends holding nothing, and the engine's elements are freed (the leak
// check).
TEST_F(ProductElementFactoryTest, TheApplicationsFactoryIsAskedFirstAndTakesBackWhatItMade)
{
    ObjectTypeRegistry_Common registry;
    ProductElementFactory elements(registry, 8);
    Testing::TestOwnerFactory own;
    for (bool& serves : own.serves)
        serves = false;
    own.serves[U32(StreamElementKind::MainPeerChannel)] = true;
    elements.SetOwn(&own);
    const StreamElementKind kinds[] = {StreamElementKind::MainPeerChannel, StreamElementKind::MainObject,
                                       StreamElementKind::NetworkPeerChannel, StreamElementKind::NetworkObject,
                                       StreamElementKind::Voice};
    StreamPackerElement* made[5] = {};
    for (U32 i = 0; i < 5; ++i)
        made[i] = elements.CreateElement(kinds[i], 3, false);
    EXPECT_EQ(made[0], own.Get(StreamElementKind::MainPeerChannel, 3));
    EXPECT_NE(dynamic_cast<ObjectManager_Main*>(made[1]), nullptr);
    EXPECT_NE(dynamic_cast<PeerChannelManager_Network*>(made[2]), nullptr);
    EXPECT_NE(dynamic_cast<ObjectManager_Network*>(made[3]), nullptr);
    EXPECT_EQ(made[4], nullptr);
    for (U32 i = 0; i < 4; ++i)
        elements.DestroyElement(kinds[i], made[i]);
    EXPECT_TRUE(own.owners.empty());
}

// Without a factory of its own the engine serves the peer channels of both halves too.
TEST_F(ProductElementFactoryTest, WithoutAnApplicationFactoryTheEngineServesThePeerChannels)
{
    ObjectTypeRegistry_Common registry;
    ProductElementFactory elements(registry, 8);
    StreamPackerElement* channel = elements.CreateElement(StreamElementKind::MainPeerChannel, 5, false);
    EXPECT_NE(dynamic_cast<PeerChannelManager_Main*>(channel), nullptr);
    elements.DestroyElement(StreamElementKind::MainPeerChannel, channel);
}
// Given voice elements, the engine serves the voice block from them and gives each back.
TEST_F(ProductElementFactoryTest, VoiceComesFromTheVoiceElementsWhenGiven)
{
    ObjectTypeRegistry_Common registry;
    ProductElementFactory elements(registry, 8);
    voice::VoiceSessionElements voices;
    elements.SetVoice(&voices);
    StreamPackerElement* element = elements.CreateElement(StreamElementKind::Voice, 4, false);
    EXPECT_NE(dynamic_cast<voice::VoicePacketHandler_Network*>(element), nullptr);
    EXPECT_EQ(voices.CreateElement(StreamElementKind::NetworkObject, 4, false), nullptr);
    elements.DestroyElement(StreamElementKind::Voice, element);
}
} // namespace
} // namespace nimbral::sonvel
