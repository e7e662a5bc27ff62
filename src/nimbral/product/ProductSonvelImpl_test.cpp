#include "nimbral/product/ProductSonvelImpl_Main.hpp"

#include "nimbral/core/Core.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"
#include "nimbral/testing/StreamPackerRig.hpp"

#include "vorn/startup/StartUp.hpp"
#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace nimbral::sonvel
{
namespace
{
class ProductSonvelImplTest : public Vorn::Testing::LeakChecked
{
protected:
    static ProductSonvelImplMainStartupParams Record(const char* address)
    {
        ProductSonvelImplMainStartupParams record;
        record.engineParameters = Testing::PeerManagerHost::Parameters(address, 0xC3);
        record.engineParameters.regulatorEnabled = false;
        DefaultApplicationDescriptor descriptor;
        descriptor.applicationId.Set(0x0102030405060708ull);
        record.applicationDescriptor.Set(descriptor);
        return record;
    }
    // Runs a step of the product and the core's main half until the condition holds (5 s at most).
    template <class Condition>
    static bool Step(Core& core, ProductSonvelImpl_Main& product, S32 kind, Condition condition)
    {
        core::internal::ProductImplMainStep step(kind, &product);
        if (core.GetHolder().Invoke(&step, core.GetHolder().GetCoreHandlerRefId()).HasFailed())
            return false;
        for (int i = 0; i < 5000 && !condition(); ++i)
        {
            core.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    }

    Vorn::StartUp vorn;
};

TEST_F(ProductSonvelImplTest, RecordsOfAnotherClassAreRefused)
{
    ProductSonvelImpl_Main product;
    const ProductSonvelImplMainInitParams other;
    EXPECT_EQ(product.Configure(nullptr).GetCode(), EResult::Failed);
    EXPECT_EQ(product.Configure(&other).GetCode(), EResult::Failed);
    // A start-up record without an application descriptor is refused too.
    const ProductSonvelImplMainStartupParams empty;
    EXPECT_EQ(product.Configure(&empty).GetCode(), EResult::Failed);
    const ProductSonvelImplMainStartupParams record = Record("127.0.0.2");
    EXPECT_EQ(product.Configure(&record).GetCode(), EResult::Ok);
}

TEST_F(ProductSonvelImplTest, EnginesMadeAfterTheHookHaveAProductHalfThatKnowsThem)
{
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(AttachEngineThreadBinding().HasSucceeded());
    ProductSonvelImpl_Main::UseAsEngineHalf();
    CreateEngineInstance(*core);
    SetEngineHalfFactory(nullptr);
    Engine* engine = GetEngineInstance();
    ASSERT_NE(engine, nullptr);
    auto* half = dynamic_cast<ProductSonvelImpl_Main*>(engine->GetMainHalf());
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->GetEngine(), engine);
    EXPECT_EQ(half->GetState(), ProductSonvelImpl_Main::STOPPED);
    DestroyEngineInstance();
    DetachEngineThreadBinding();
    core->Destroy();
}

// The network thread packs while the main thread opens and closes sessions and peers: the main
// half changes the peer streams only under the engine lock the packing pass holds (run under tsan).
TEST_F(ProductSonvelImplTest, SessionStepsOnTheMainThreadMeetPassesOnTheNetworkThread)
{
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    CoreSettings settings;
    settings.useNetworkThread = 1;
    ASSERT_TRUE(core->Startup(settings).HasSucceeded());
    {
        Testing::TestOwnerFactory owners;
        ProductSonvelImpl_Main product;
        const ProductSonvelImplMainStartupParams record = Record("127.0.0.2");
        ASSERT_EQ(product.Configure(&record, &owners).GetCode(), EResult::Ok);
        ASSERT_TRUE(Step(*core, product, PRODUCT_STEP_INIT,
                         [&] { return product.GetState() != ProductSonvelImpl_Main::STARTING; }));
        ASSERT_EQ(product.GetState(), ProductSonvelImpl_Main::RUNNING);

        StreamPacker_Main& packer = product.GetStreamPacker();
        PeerDescriptor peer;
        peer.address.Set(IpAddress("127.0.0.3", 4000));
        for (S32 round = 0; round < 200; ++round)
        {
            session::internal::inEvent::SessionCreated created;
            created.sessionRefId = round % 4;
            EXPECT_EQ(packer.NetInvoke(created).GetCode(), EResult::Ok);
            for (S32 id = 2; id < 6; ++id)
            {
                session::internal::inEvent::PeerDiscovered discovered;
                discovered.sessionRefId = round % 4;
                discovered.peerId = id;
                discovered.remoteSessionRefId = 1;
                discovered.peer = peer;
                discovered.secureKey = 0x77;
                discovered.localPeerId = 1;
                EXPECT_EQ(packer.NetInvoke(discovered).GetCode(), EResult::Ok);
                session::outEvent::PeerConnected connected;
                connected.sessionRefId = round % 4;
                connected.peerId = id;
                connected.localPeerId = 1;
                packer.NetInvoke(connected);
            }
            core->Update();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            session::internal::outEvent::Leave leave;
            leave.sessionRefId = round % 4;
            packer.NetInvoke(leave);
        }
        EXPECT_EQ(product.GetStreamPackerCommon().GetSessionCount(), 0u);

        ASSERT_TRUE(Step(*core, product, PRODUCT_STEP_SHUTDOWN,
                         [&] { return product.GetInitState() == Actor::SHUT_DOWN; }));
        ASSERT_TRUE(Step(*core, product, PRODUCT_STEP_TEARDOWN,
                         [&] { return product.GetState() == ProductSonvelImpl_Main::STOPPED; }));
        // The network half did run passes (read once it has stopped).
        EXPECT_GT(product.GetNetwork().GetStreamPacker().GetPassNumber(), 0u);
    }
    core->Destroy();
}
} // namespace
} // namespace nimbral::sonvel
