/*
 * Runs the controller against a recording engine: what it posts is pumped and then read back as
 * request names or event copies, and the engine's answers are delivered by hand to the controller
 * or its observer adapter. The fixture removes the two factory entries the controller registers,
 * because they belong to no engine and could remain from another test. The tests follow an
 * object's life from type registration through creation and discovery to its id text. The last one
 * needs no controller and reads the memento from raw bytes.
 */
#include "game/multiplayer/tNetObjectController.hpp"

#include "game/multiplayer/tNetSampleObject.hpp"
#include "game/multiplayer/tNimbralMessage.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "nimbral/sonvel/descriptors/ObjectDescriptor.hpp"
#include "nimbral/sonvel/engine/EngineQueries.hpp"
#include "nimbral/sonvel/engine/SEngineParamStartUp.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"
#include "nimbral/sonvel/events/RegistryEvents.hpp"
#include "nimbral/stream/BitStream.hpp"
#include "nimbral/testing/RecordingEngine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
using nimbral::EResult;
using nimbral::NameId;
namespace registry = nimbral::sonvel::registry::inEvent;

template <class T>
bool fHasEntry()
{
    // Starts as false, so a lookup that writes nothing reads as no entry.
    bool has = false;
    nimbral::HasFactoryEntry(nimbral::GetFactoryTypeId<T>(), has);
    return has;
}

struct tObjectFixture : ::testing::Test
{
    tObjectFixture()
    {
        nimbral::UnregisterFactoryEntry(nimbral::GetFactoryTypeId<tNimbralMessage>());
        nimbral::UnregisterFactoryEntry(nimbral::GetFactoryTypeId<Ekr::Net::NimbralObjectMemento>());
        // The library's engine knows its descriptor class; the recording one is told here.
        nimbral::RegisterDefaultEngineFactoryEntry<nimbral::sonvel::ObjectDescriptor>();
    }
    // Kept out of the constructor so that a test can first set up the factory entries the
    // controller is to find.
    void fStart()
    {
        mController.Init(mEngine.core, nullptr, nullptr, nullptr);
        nimbral::sonvel::engine::SEngineParamStartUp parameters;
        mController.Startup(&parameters);
        mEngine.Pump();
    }
    // Runs even after a test that has torn the controller down itself, so a second Teardown must
    // do no harm.
    ~tObjectFixture() override { mController.Teardown(); }

    nimbral::Testing::RecordingEngine mEngine;
    tOZMNetwork mNetwork;
    // Declared last and so destroyed first, while the engine and the network it refers to still
    // exist.
    tNetObjectController mController{mNetwork};
};

TEST_F(tObjectFixture, RegistersTheTypeOnceWhicheverEntriesExist)
{
    // Both entries are there already, the message entry from the peer channel.
    ASSERT_GE(nimbral::RegisterDefaultEngineFactoryEntry<Ekr::Net::NimbralObjectMemento>().GetCode(), EResult::Ok);
    ASSERT_GE(nimbral::RegisterDefaultEngineFactoryEntry<tNimbralMessage>().GetCode(), EResult::Ok);
    fStart();
    // Each text ends with the cookie's two halves, tag -2 and user data -1. The order is that of
    // posting, and the lookups by index below depend on it: type 0, group 1, memento 2, protocols
    // 3 and 4.
    EXPECT_EQ(mEngine.requests,
              (std::vector<std::string>{"AddObjectType -2/-1", "AddObjectGroupType -2/-1", "AddObjectMementoEntry -2/-1",
                                        "AddObjectProtocolEntry -2/-1", "AddObjectProtocolEntry -2/-1"}));
    const auto* type = mEngine.Request<registry::AddObjectType>(0);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->typeId, NameId("NimbralSampleObject"));
    const auto* group = mEngine.Request<registry::AddObjectGroupType>(1);
    ASSERT_NE(group, nullptr);
    const auto* memento = mEngine.Request<registry::AddObjectMementoEntry>(2);
    ASSERT_NE(memento, nullptr);
    EXPECT_EQ(memento->entryId, NameId("NimbralSampleObjectMemento"));
    EXPECT_EQ(memento->messageTypeId, NameId("Ekr::Net::NimbralObjectMemento"));
    EXPECT_EQ(memento->transport, NameId("NetDataContainerStream"));
    EXPECT_EQ(memento->parameters[0], 100);
    EXPECT_EQ(memento->parameters[1], 100);
    EXPECT_EQ(memento->parameters[2], 0);
    const char* expected[][2] = {{"broadcast", "tNimbralMessage_Broadcast"}, {"unicast", "tNimbralMessage_Unicast"}};
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(expected[i][0]);
        const auto* entry = mEngine.Request<registry::AddObjectProtocolEntry>(3 + i);
        ASSERT_NE(entry, nullptr);
        // protocolId holds the object type the entry belongs to; the protocol's own name is in
        // entryId.
        EXPECT_EQ(entry->protocolId, NameId("NimbralSampleObject"));
        EXPECT_EQ(entry->kind, NameId(expected[i][0]));
        EXPECT_EQ(entry->entryId, NameId(expected[i][1]));
        EXPECT_EQ(entry->transport, NameId("ReliableOrdered"));
        // Session time on the broadcast only: the library refuses a unicast entry with it.
        EXPECT_EQ(entry->sessionTime, i == 0);
    }

    // Both entries go, although this test and not the controller was the first to register them.
    mController.Teardown();
    EXPECT_FALSE(fHasEntry<Ekr::Net::NimbralObjectMemento>());
    EXPECT_FALSE(fHasEntry<tNimbralMessage>());
}

TEST_F(tObjectFixture, MasterObjectsCarryTheIdentityAndACountedId)
{
    fStart();
    // Drops the five registration requests, so that what is recorded from here on belongs to the
    // creations.
    mEngine.requests.clear();
    nimbral::ResultRelayer relayer(*mEngine.core);
    ASSERT_GE(mController.CreateObject(relayer, 4, 0).GetCode(), EResult::Ok);
    ASSERT_GE(mController.CreateObject(relayer, 4, 0).GetCode(), EResult::Ok);
    mEngine.Pump();
    std::vector<std::vector<nimbral::U8>> ids;
    for (const nimbral::Event* copy : mEngine.copies)
    {
        // The copies hold events of several kinds, so the type is checked before the cast.
        if (!nimbral::IsA<nimbral::sonvel::object::inEvent::Create>(*copy))
            continue;
        const auto& create = static_cast<const nimbral::sonvel::object::inEvent::Create&>(*copy);
        ASSERT_NE(create.container, nullptr);
        const auto& descriptor = static_cast<const nimbral::sonvel::ObjectDescriptor&>(*create.container);
        EXPECT_EQ(descriptor.GetObjectType(), NameId("NimbralSampleObject"));
        EXPECT_EQ(descriptor.GetGroup(), NameId("NimbralSampleObjectGroup"));
        EXPECT_EQ(descriptor.GetValue(), 1u);
        ids.emplace_back(descriptor.GetGuid().GetData(), descriptor.GetGuid().GetData() + descriptor.GetGuid().GetCount());
    }
    // No identity bytes here: the ids are the counter alone, 0 then 1, most significant first.
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], (std::vector<nimbral::U8>{0, 0, 0, 0}));
    EXPECT_EQ(ids[1], (std::vector<nimbral::U8>{0, 0, 0, 1}));

    // The second creation fails: the manager still hears of it, with no object, and the listener goes.
    ASSERT_EQ(mController.GetPendingCount(), 2u);
    // The cookie's first half is the request number: 1 answers the first creation, 2 the second.
    nimbral::sonvel::object::resultEvent::Create made(EResult(EResult::Ok), nimbral::MakeCookie(1, 0));
    // An arbitrary handle, which fFindMaster(4) must lead back to.
    made.objectRefId = 17;
    mEngine.Deliver(made, mController.GetRefId());
    EXPECT_TRUE(mNetwork.fHasMasterObject());
    ASSERT_NE(mController.fFindMaster(4), nullptr);
    EXPECT_EQ(mController.fFindMaster(4)->GetObjectRefId(), 17);
    ASSERT_NE(mController.fFindMaster(4)->fGetGameObject(), nullptr);
    EXPECT_EQ(mController.fFindMaster(4)->fGetGameObject()->fGetListener(), mController.fFindMaster(4));
    nimbral::sonvel::object::resultEvent::Create refused(EResult(EResult::Failed), nimbral::MakeCookie(2, 0));
    mEngine.Deliver(refused, mController.GetRefId());
    // The network keeps the latest news: the refusal clears the flag, while the controller still
    // counts object 17 in session 4.
    EXPECT_FALSE(mNetwork.fHasMasterObject());
    EXPECT_EQ(mController.GetPendingCount(), 0u);
    EXPECT_EQ(mController.GetObjectCount(4), 1u);
}

TEST_F(tObjectFixture, DiscoveredReplicasGetAListenerWithItsGameObject)
{
    fStart();
    nimbral::sonvel::objectObserver::outEvent::Discovered discovered;
    discovered.sessionRefId = 4;
    discovered.descriptor.SetObjectType(NameId("NimbralSampleObject"));
    // Sent to the observer adapter and not to the controller: the adapter passes it on to the
    // replica factory set in the constructor.
    mEngine.Deliver(discovered, mController.GetObserverAdapter().GetRefId());
    ASSERT_EQ(mController.GetPendingCount(), 1u);
    // GetNextRequestId gives the number the next request will get, so one less is the request this
    // discovery has just made. The cast proves that the game's own listener was built and not a
    // plain library handler.
    auto* listener = dynamic_cast<tNetObjectListener*>(mController.FindPending(mController.GetNextRequestId() - 1));
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->GetRole(), nimbral::DefaultObjectHandler::ROLE_REPLICA);
    ASSERT_NE(listener->fGetGameObject(), nullptr);
    EXPECT_EQ(listener->fGetGameObject()->fGetListener(), listener);
}

TEST_F(tObjectFixture, ObjectIdTextIsUpperCaseHexadecimal)
{
    fStart();
    nimbral::sonvel::ObjectDescriptor descriptor;
    const nimbral::U8 id[] = {0x01, 0xAB};
    descriptor.SetGuid(id, 2);
    // Stands alone on the stack, made without the controller argument that CreateObjectHandler
    // passes.
    tNetObjectListener listener(*mEngine.core, 3, descriptor, 1, mNetwork);
    // Filled beforehand to show that the text is replaced and not appended to. Each byte gives two
    // digits, so 0x01 keeps its leading zero.
    Vorn::String text("stale");
    listener.GetObjectIdText(text);
    EXPECT_EQ(std::string(text.CStr()), "01AB");
}

TEST(tNimbralObjectMemento, ReadsTwoBigEndianMembersAndFailsShortOnes)
{
    struct tCase
    {
        std::vector<nimbral::U8> mBytes;
        EResult::Code mResult;
        // The first member as it stands after the read, also when the read fails: with 7 bytes it
        // is complete and stays 5, and only the second member falls short; with 3 bytes it is
        // never set and stays 0.
        nimbral::U32 mFirst;
    };
    const tCase cases[] = {
        {{0, 0, 0, 5, 0, 0, 0, 7}, EResult::Ok, 5},
        {{0, 0, 0, 5, 0, 0, 0}, EResult::Failed, 5},
        {{0, 0, 5}, EResult::Failed, 0},
        {{}, EResult::Failed, 0},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mBytes.size());
        std::vector<nimbral::U8> bytes = c.mBytes;
        // The buffer always has the full 8 bytes, so a short case fails by the stream's bit count
        // and not by the end of the memory: 7 bytes give 56 readable bits where two members need
        // 64.
        bytes.resize(8);
        nimbral::BitStream stream(8, nimbral::U32(c.mBytes.size() * 8), bytes.data());
        Ekr::Net::NimbralObjectMemento memento;
        nimbral::DeserializeDataVisitor reader(nimbral::TouchedMask(), stream);
        memento.Accept(reader);
        // Accept itself reports nothing here; the outcome of the read is kept in the visitor.
        EXPECT_EQ(reader.GetResult().GetCode(), c.mResult);
        EXPECT_EQ(memento.mFirst.Get(), c.mFirst);
        if (c.mResult == EResult::Ok)
        {
            // Looked at only after a full read, as the cases state no value for it otherwise.
            EXPECT_EQ(memento.mSecond.Get(), 7u);
        }
    }
}
} // namespace
} // namespace Gav
