/*
 * Feeds hand-made events straight into the relay and checks what it keeps and what it answers. The
 * relay is never started or given a punch client, which is also the state the request test needs.
 */
#include "game/multiplayer/tPunchResultRelay.hpp"

#include "game/multiplayer/tOZMNetwork.hpp"
#include "nimbral/punch/PunchClient.hpp"
#include "nimbral/testing/RecordingEngine.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Gav
{
namespace
{
using nimbral::EResult;

struct tRelayFixture : ::testing::Test
{
    tOZMNetwork mNetwork;
    tPunchResultRelay mRelay{mNetwork};
};

// The second constructor argument is the cookie; zero is not the fire-and-forget pair.
nimbral::punch::Detect::DetermineNATTypeResult fNatResult(EResult::Code code, Ekr::s32 type, const char* text)
{
    nimbral::punch::Detect::DetermineNATTypeResult result(EResult(code), 0);
    result.natType = type;
    result.detail = text;
    return result;
}

TEST_F(tRelayFixture, KeepsOnlyTheSuccessfulNatTypeAndAddress)
{
    EXPECT_EQ(mRelay.fLastNatType(), 0);
    EXPECT_TRUE(mRelay.fLastNatTypeText().IsEmpty());

    auto good = fNatResult(EResult::Ok, 2, "v(0)wk(o)ft(ei)mt(ei)");
    EXPECT_EQ(mRelay.OnEvent(good).GetCode(), EResult::Ok);
    EXPECT_EQ(mRelay.fLastNatType(), 2);
    EXPECT_EQ(std::string(mRelay.fLastNatTypeText().CStr()), "v(0)wk(o)ft(ei)mt(ei)");

    // Carries a different type and text, so an overwrite by the failed answer would show. The
    // relay still answers Ok, as the event was handled.
    auto failed = fNatResult(EResult::Failed, 3, "other");
    EXPECT_EQ(mRelay.OnEvent(failed).GetCode(), EResult::Ok);
    EXPECT_EQ(mRelay.fLastNatType(), 2);
    EXPECT_EQ(std::string(mRelay.fLastNatTypeText().CStr()), "v(0)wk(o)ft(ei)mt(ei)");

    // OkAsync counts as success as well, because the relay accepts any code above zero.
    nimbral::punch::Traversal::PublicAddressResolved resolved(EResult(EResult::OkAsync), 0);
    resolved.address = nimbral::IpAddress("203.0.113.9", 3658);
    EXPECT_EQ(mRelay.OnEvent(resolved).GetCode(), EResult::Ok);
    EXPECT_EQ(mRelay.fLastPublicAddress().GetPort(), 3658);

    nimbral::punch::Traversal::PublicAddressResolved lost(EResult(EResult::Failed), 0);
    // Differs from the kept address in both host and port, and both are checked below.
    lost.address = nimbral::IpAddress("198.51.100.1", 1);
    EXPECT_EQ(mRelay.OnEvent(lost).GetCode(), EResult::Ok);
    EXPECT_EQ(mRelay.fLastPublicAddress().GetPort(), 3658);
    EXPECT_EQ(mRelay.fLastPublicAddress().GetIPv4(), nimbral::IpAddress("203.0.113.9", 3658).GetIPv4());
}

TEST_F(tRelayFixture, OtherResultsAnswerOkUnlessAFireAndForgetOneFailed)
{
    struct tCase
    {
        const char* mName;
        EResult::Code mCode;
        Ekr::u32 mTag;
        Ekr::u32 mUserData;
        EResult::Code mAnswer;
    };
    // The last row shows that the tag alone does not mark a request as fire-and-forget; the third
    // shows that the marks alone do not make a failure.
    const tCase cases[] = {
        {"failed, with a result target", EResult::Failed, 0, 0, EResult::Ok},
        {"failed, no result target", EResult::Failed, Ekr::u32(-2), Ekr::u32(-1), EResult::Failed},
        {"ok, no result target", EResult::Ok, Ekr::u32(-2), Ekr::u32(-1), EResult::Ok},
        {"failed, tag only", EResult::Failed, Ekr::u32(-2), 0, EResult::Ok},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // User data fills the upper 32 bits and the tag the lower 32: tag -2 with user data -1
        // gives 0xFFFFFFFFFFFFFFFE.
        nimbral::ResultEvent result(EResult(c.mCode),
                                    (Ekr::u64(c.mUserData) << 32) | Ekr::u64(c.mTag));
        EXPECT_EQ(mRelay.OnEvent(result).GetCode(), c.mAnswer);
    }

    // An event that is no result at all is reported as not handled.
    nimbral::punch::inEvent::Start notResult;
    EXPECT_EQ(mRelay.OnEvent(notResult).GetCode(), EResult::NotImplemented);
}

TEST_F(tRelayFixture, RequestsFailWithoutAPunchClient)
{
    nimbral::Testing::RecordingEngine engine;
    nimbral::ResultRelayer relayer(*engine.core);
    EXPECT_EQ(mRelay.DetermineNATType(relayer).GetCode(), EResult::Failed);
    EXPECT_EQ(mRelay.ResolvePublicAddress(relayer, 0, 0).GetCode(), EResult::Failed);
    // A null target shows that the relay refused before arming.
    EXPECT_EQ(relayer.GetTarget(), nullptr);
    // Pumped first, so a request that was posted after all would appear in the record.
    engine.Pump();
    EXPECT_TRUE(engine.requests.empty());
}
} // namespace
} // namespace Gav
