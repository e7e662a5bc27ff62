#pragma once

// The engine's per-session elements, asking the application's own factory first. Each element goes
// back to the factory that made it; used on the thread of the half that asks.

#include "nimbral/objects/ObjectManager_Main.hpp"
#include "nimbral/objects/ObjectManager_Network.hpp"
#include "nimbral/packer/PeerChannelManager_Main.hpp"

#include "vorn/containers/Vector.hpp"

namespace nimbral::sonvel
{
// The engine's per-session elements: the application's own factory (when it gives one) is asked
// first, and each kind it does not serve comes from the engine: object managers over the engine's
// object types, and peer channels. Each element goes back to the factory that made it.
class ProductElementFactory : public StreamElementFactory
{
public:
    ProductElementFactory(const ObjectTypeRegistry_Common& registry, U32 maxPeers) noexcept
        : mChannels(registry, maxPeers), mObjects(ObjectManager_Main::Settings(), &mChannels)
    {
    }
    ~ProductElementFactory() override = default;
    ProductElementFactory(const ProductElementFactory&) = delete;
    ProductElementFactory& operator=(const ProductElementFactory&) = delete;

    // The application's factory (null: the engine serves every kind it has).
    void SetOwn(StreamElementFactory* own) noexcept { mOwn = own; }
    StreamElementFactory* GetOwn() const noexcept { return mOwn; }
    // What the object managers of new sessions are made with.
    ObjectManager_Main::Settings& GetObjectSettings() noexcept { return mObjects.GetSettings(); }
    PeerChannelElementFactory& GetChannels() noexcept { return mChannels; }
    // What serves the sessions' voice blocks (null: no session carries voice).
    void SetVoice(StreamElementFactory* voice) noexcept { mVoice = voice; }
    // What the network halves of the engine's object managers ask about simulated objects (null:
    // nothing; they are then relevant to no peer).
    void SetSimulationRelevance(SimulationRelevance* relevance) noexcept { mRelevance = relevance; }

    StreamPackerElement* CreateElement(StreamElementKind kind, S32 sessionRefId, bool mesh) noexcept override;
    void DestroyElement(StreamElementKind kind, StreamPackerElement* element) noexcept override;

private:
    StreamElementFactory* mOwn = nullptr;
    PeerChannelElementFactory mChannels;
    ObjectElementFactory mObjects;
    SimulationRelevance* mRelevance = nullptr;
    StreamElementFactory* mVoice = nullptr;
    // The elements the application's factory made.
    Vorn::Vector<StreamPackerElement*> mOwnElements;
};
} // namespace nimbral::sonvel
