/*
 * Tests the records that managers hand each other: that the class check tells them apart, that
 * handler ids start at -1, that copies are independent of their source, and that the type entries
 * have the expected depth, distinct ids and names. The records are built directly in the tests,
 * without an engine or any manager. The type test reads a table by position, so the order of that
 * table is part of the test.
 */
#include "nimbral/sonvel/engine/ManagerParams.hpp"

#include "nimbral/sonvel/descriptors/DefaultApplicationDescriptor.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <set>

namespace nimbral::sonvel
{
namespace
{
using ManagerParamsTest = Vorn::Testing::LeakChecked;

TEST_F(ManagerParamsTest, ReceivingStepsAcceptOnlyARecordOfTheirClass)
{
    ObjectSimulationManagerMainInitParams simulation;
    LanManagerMainStartupParams lan;
    const ActorParam* none = nullptr;
    EXPECT_FALSE(IsRecordOf<LanManagerMainStartupParams>(none));
    // The cast to the root class hides the record's own type from the template, so the answer has
    // to come from the run-time type, as it does for a receiving step that is handed only an
    // ActorParam pointer.
    EXPECT_FALSE(IsRecordOf<LanManagerMainStartupParams>(static_cast<const ActorParam*>(&simulation)));
    EXPECT_TRUE(IsRecordOf<LanManagerMainStartupParams>(static_cast<const ActorParam*>(&lan)));
    ProductSonvelImplNetworkInitResult result;
    ProductSonvelImplNetworkStartupResult startupResult;
    EXPECT_TRUE(IsRecordOf<ProductSonvelImplNetworkInitResult>(static_cast<const ActorResult*>(&result)));
    // Both results derive directly from ActorResult, so sharing a root must not be enough to pass.
    EXPECT_FALSE(
        IsRecordOf<ProductSonvelImplNetworkInitResult>(static_cast<const ActorResult*>(&startupResult)));
}

TEST_F(ManagerParamsTest, HandlerIdsStartAbsent)
{
    const ProductSonvelImplNetworkInitResult result;
    EXPECT_EQ(result.peerManager, nullptr);
    EXPECT_EQ(result.streamPacker, nullptr);
    for (S32 id :
         {result.peerManagerHandler, result.simulationHandler, result.lanHandler, result.sessionHandler,
          result.playerHandler, result.groupHandler, result.banHandler, result.statisticsHandler})
        EXPECT_EQ(id, -1);
    // With LAN discovery off the session and group managers get -1 for the LAN manager.
    EXPECT_EQ(session::SessionManagerNetStartupParams().lanNetworkHandler, -1);
    EXPECT_EQ(group::GroupManagerStartUpParam().lanNetworkHandler, -1);
    EXPECT_EQ(LanManagerMainStartupParams().lanNetworkHandler, -1);
    // The value goes through the constructor that the record macro writes; without an argument the
    // same field would be -1.
    EXPECT_EQ(ChatterManagerMainStartupParams(12).value, 12);
    const ProductSonvelImplNetworkStartupParams startup;
    EXPECT_EQ(startup.sessionMainHandler, -1);
    EXPECT_EQ(startup.chatterHandler, -1);
}

TEST_F(ManagerParamsTest, RecordsOwnTheirCopies)
{
    // The group manager's list is the record's own.
    group::GroupManagerStartUpParam record;
    record.list.PushBack(4);
    record.list.PushBack(9);
    // The copy is taken before the source changes. If the two lists shared their storage, the
    // copy's first element would read 7 below instead of 4.
    group::GroupManagerStartUpParam copy(record);
    record.list[0] = 7;
    ASSERT_EQ(copy.list.Count(), 2u);
    EXPECT_EQ(copy.list[0], 4);

    // The start-up record keeps a descriptor of the caller's class.
    DefaultApplicationDescriptor descriptor;
    descriptor.applicationId.Set(0x55);
    ProductSonvelImplMainStartupParams startup;
    ASSERT_TRUE(startup.applicationDescriptor.Set(descriptor));
    // Changing the caller's descriptor after Set shows whether the record kept a copy: a kept
    // reference would read 0x66, a copy still reads 0x55.
    descriptor.applicationId.Set(0x66);
    // The downcast relies on the container keeping the class it was given, here
    // DefaultApplicationDescriptor.
    const auto* held = static_cast<const DefaultApplicationDescriptor*>(startup.applicationDescriptor.Get());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->applicationId.Get(), 0x55u);

    // The session manager's start-up event keeps its values in a clone and asks for no result.
    session::SessionManagerStartupParam event;
    event.values[2] = 8;
    // Reply target and cookie get values other than the -1 and 0 expected of the clone, so the
    // checks below fail if Clone carries the routing over.
    event.SetReplyTo(3);
    event.SetCookie(9);
    Event* clone = event.Clone();
    ASSERT_NE(clone, nullptr);
    const auto& cloned = static_cast<const session::SessionManagerStartupParam&>(*clone);
    EXPECT_EQ(cloned.values[0], -1);
    EXPECT_EQ(cloned.values[2], 8);
    EXPECT_EQ(cloned.GetReplyTo(), -1);
    EXPECT_EQ(cloned.GetCookie(), 0u);
    // The clone is an object of its own and this test has to give it back; the original lives on
    // the stack.
    Event::Destroy(clone);
}

TEST_F(ManagerParamsTest, TypeNamesAreTheRecordsOwn)
{
    // The last two checks of this test use positions 4 and 25, so a new record belongs at the end
    // of the table, or those two positions must be changed with it.
    const DynamicType* types[] = {
        &ProductSonvelImplMainInitParams::GetStaticType(),
        &ProductSonvelImplMainStartupParams::GetStaticType(),
        &ProductSonvelImplNetworkInitParams::GetStaticType(),
        &ProductSonvelImplNetworkInitResult::GetStaticType(),
        &ProductSonvelImplNetworkStartupParams::GetStaticType(),
        &ProductSonvelImplNetworkStartupResult::GetStaticType(),
        &ObjectSimulationManagerMainInitParams::GetStaticType(),
        &latency::LatencyManagerMainInitParams::GetStaticType(),
        &latency::LatencyManagerMainStartupParams::GetStaticType(),
        &ChatterManagerMainInitParams::GetStaticType(),
        &ChatterManagerMainStartupParams::GetStaticType(),
        &ObjectTypeRegistryStartUpParam::GetStaticType(),
        &ObjectSimulationManagerCommonStartupParams::GetStaticType(),
        &ObjectSimulationManagerMainStartupParams::GetStaticType(),
        &LanManagerMainStartupParams::GetStaticType(),
        &session::SessionManagerCommonStartupParams::GetStaticType(),
        &session::SessionManagerMainStartupParams::GetStaticType(),
        &session::SessionTimeManagerMainStartupParams::GetStaticType(),
        &session::SessionManagerNetStartupParams::GetStaticType(),
        &session::SessionTimeManagerNetStartupParams::GetStaticType(),
        &session::SessionManagerStartupParam::GetStaticType(),
        &LanManagerNetInitParams::GetStaticType(),
        &ObjectSimulationManagerNetInitParams::GetStaticType(),
        &ObjectSimulationManagerNetStartupParams::GetStaticType(),
        &internal::SecureKeyManagerNetStartupParams::GetStaticType(),
        &group::GroupManagerStartUpParam::GetStaticType(),
        &LanManagerNetStartupParams::GetStaticType(),
    };
    std::set<U32> ids;
    for (const DynamicType* type : types)
    {
        // Records sit right under their root (an event for the session manager's start-up).
        EXPECT_EQ(type->GetDepth(), 2u) << type->GetName();
        // Entry 0 would be the shared root, so the ids are taken from entry 1, the level of the
        // record itself. The insertion reports false for an id already in the set, which fails the
        // test with the name of the later record.
        EXPECT_TRUE(ids.insert(type->GetEntry(1).GetId()).second) << type->GetName();
    }
    EXPECT_STREQ(types[4]->GetName(), "nimbral::sonvel::ProductSonvelImplNetworkStartupParams");
    EXPECT_STREQ(types[25]->GetName(), "nimbral::sonvel::group::GroupManagerStartUpParam");
}
} // namespace
} // namespace nimbral::sonvel
