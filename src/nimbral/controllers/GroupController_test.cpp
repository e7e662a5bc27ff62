/*
 * Drives the LAN group controller against a recording engine and checks the requests it posts, the
 * group records it keeps and what its listeners hear. GroupScope starts a controller, and its
 * Create plays the engine's side by answering a creation request. Calls on the controller queue
 * requests that show up in engine.requests after Pump, so the tests pump before reading them and
 * clear the list to compare just the later ones. Notifications go the other way, handed straight
 * to OnEvent without a pump.
 */
#include "nimbral/controllers/GroupController.hpp"
#include "nimbral/sonvel/engine/SEngineParamStartUp.hpp"
#include "nimbral/testing/RecordingEngine.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <string>
#include <vector>

namespace nimbral
{
namespace
{
using GroupControllerTest = Vorn::Testing::LeakChecked;
using Testing::RecordingEngine;

// Listeners given the same vector write into one sequence, so a test can check the order in which
// they were called as well as the calls themselves.
class GroupLogListener : public GroupListener
{
public:
    GroupLogListener(std::vector<std::string>& log, const char* name) : mLog(log), mName(name) {}
    void OnGroupAdded(S32 id) noexcept override { mLog.push_back(mName + " added " + std::to_string(id)); }
    void OnGroupRemoved(S32 id) noexcept override
    {
        mLog.push_back(mName + " removed " + std::to_string(id));
    }

private:
    // Held by reference: the vector must outlive the listener.
    std::vector<std::string>& mLog;
    std::string mName;
};

// A LAN group controller started on the recording engine.
struct GroupScope
{
    GroupScope()
    {
        // Init comes before Startup, as it gives the controller the core on which the startup
        // requests are posted.
        controller.Init(engine.core, nullptr, nullptr, nullptr);
        sonvel::engine::SEngineParamStartUp parameters;
        controller.Startup(&parameters);
        // Delivers the startup requests now, so a test that looks at engine.requests finds the two
        // handler registrations already recorded.
        engine.Pump();
    }
    // The body runs before the members are destroyed, so the engine and its core are still alive
    // during Teardown.
    ~GroupScope() { controller.Teardown(); }
    // Files a group through the engine's good answer to its creation.
    void Create(S32 groupRefId, const char* name)
    {
        // The answer is addressed to this relayer's reference id, so it has to live until Deliver
        // has returned.
        ResultRelayer relayer(*engine.core);
        // A failed ASSERT leaves just this helper; the calling test carries on without the group.
        ASSERT_GE(controller.CreateGroup(relayer, name, nullptr, true).GetCode(), EResult::Ok);
        engine.Pump();
        sonvel::group::resultEvent::Create created(EResult::Ok, 0);
        created.sessionRefId = groupRefId;
        // Echoes the descriptor that was requested, so the record filed under groupRefId carries
        // the name passed in. The pump above is what makes the request available to Last.
        created.descriptor = engine.Last<sonvel::group::inEvent::Create>()->descriptor;
        engine.Deliver(created, relayer.GetRefId());
    }
    RecordingEngine engine;
    LanGroupController controller;
};

// The same request is sent twice, first with no group and then with two, so that the answer
// depends on the controller's groups alone.
TEST_F(GroupControllerTest, AddPeerRequestsAreRefusedUntilAGroupExists)
{
    GroupScope scope;
    EXPECT_EQ(scope.engine.requests,
              (std::vector<std::string>{"SetAddPeerRequestHandler 0/0", "SetDiscoveryHandler 0/0"}));
    // Drops the startup requests, so the next comparison sees just the reaction to the peer.
    scope.engine.requests.clear();
    sonvel::group::outEvent::AddPeerRequest request;
    request.requestId = 4;
    scope.controller.OnEvent(request);
    scope.engine.Pump();
    EXPECT_EQ(scope.engine.requests, (std::vector<std::string>{"RefuseAddPeerRequest -2/-1"}));
    EXPECT_TRUE(scope.engine.Last<sonvel::group::inEvent::RefuseAddPeerRequest>()->reason ==
                "No Group created");

    // Admitted into the group with the lowest id.
    scope.Create(20, "second");
    // Created after 20 on purpose: choosing the oldest group would give 20, choosing the lowest id
    // gives 12.
    scope.Create(12, "first");
    scope.engine.requests.clear();
    scope.controller.OnEvent(request);
    scope.engine.Pump();
    EXPECT_EQ(scope.engine.requests, (std::vector<std::string>{"AcceptAddPeerRequest -2/-1"}));
    auto* accept = scope.engine.Last<sonvel::group::inEvent::AcceptAddPeerRequest>();
    EXPECT_EQ(accept->sessionRefId, 12);
    // The answer carries the id of the request it settles, the 4 set above.
    EXPECT_EQ(accept->requestId, 4);
}

TEST_F(GroupControllerTest, CreateGroupFillsTheDescriptor)
{
    GroupScope scope;
    std::vector<std::string> log;
    GroupLogListener listener(log, "listener");
    scope.controller.AddListener(&listener);
    scope.Create(12, "arena");
    auto* create = scope.engine.Last<sonvel::group::inEvent::Create>();
    EXPECT_TRUE(create->descriptor.name.Get() == "arena");
    EXPECT_TRUE(create->descriptor.firstFlag.Get());
    EXPECT_TRUE(create->descriptor.firstFlag.IsTouched());
    EXPECT_TRUE(create->descriptor.secondFlag.Get());
    // The controller names itself as the handler of the new group.
    EXPECT_EQ(create->groupHandlerRefId, scope.controller.GetRefId());
    GroupRecord* record = scope.controller.FindGroup(12);
    // ASSERT rather than EXPECT, because the next line dereferences the record.
    ASSERT_NE(record, nullptr);
    // Five elements for the five letters of "arena".
    EXPECT_EQ(record->key.Count(), 5u);
    EXPECT_EQ(log, (std::vector<std::string>{"listener added 12"}));
}

// Checks that an unknown group is turned down locally and that deletion takes effect without
// waiting for the engine.
TEST_F(GroupControllerTest, AddPeerAndDeleteGroupActOnTheLocalRecordFirst)
{
    GroupScope scope;
    std::vector<std::string> log;
    GroupLogListener first(log, "first"), second(log, "second");
    scope.controller.AddListener(&first);
    scope.controller.AddListener(&second);
    scope.Create(12, "arena");
    scope.engine.requests.clear();

    ResultRelayer relayer(*scope.engine.core);
    // No group 99 exists, so the call fails at once. The single RequestAddPeer found below shows
    // that it posted nothing.
    EXPECT_EQ(scope.controller.AddPeer(relayer, 1, 2, 99).GetCode(), EResult::Failed);
    EXPECT_GE(scope.controller.AddPeer(relayer, 1, 2, 12).GetCode(), EResult::Ok);
    scope.engine.Pump();
    EXPECT_EQ(scope.engine.requests, (std::vector<std::string>{"RequestAddPeer 0/0"}));
    EXPECT_EQ(scope.engine.Last<sonvel::group::inEvent::RequestAddPeer>()->attachmentTypeId,
              GetFactoryTypeId<sonvel::GroupJoinAttachment>());

    // Nothing answers the delete: the listeners heard of it and the record is gone all the same.
    EXPECT_GE(scope.controller.DeleteGroup(relayer, 12).GetCode(), EResult::Ok);
    EXPECT_EQ(scope.controller.FindGroup(12), nullptr);
    // Additions are told in order of registration and removals in the reverse order.
    EXPECT_EQ(log, (std::vector<std::string>{"first added 12", "second added 12", "second removed 12",
                                             "first removed 12"}));
    // Pumped after the checks above, which shows that the record and the listeners were dealt with
    // before the engine saw the request.
    scope.engine.Pump();
    EXPECT_TRUE(scope.engine.Last<sonvel::group::inEvent::Delete>()->reason == "Delete");
}

// Peer 5 arrives with the group's key, peer 6 without one and peer 7 for a session that has no
// group, which covers the three outcomes of a connection notice.
TEST_F(GroupControllerTest, PeerNotificationsKeepThePeerSets)
{
    GroupScope scope;
    scope.Create(12, "arena");
    namespace out = sonvel::group::outEvent;
    // Made from the name the group was created with, so it matches the group's key.
    const Vorn::Vector<U8> key = sonvel::MakeGroupKey("arena");
    out::PeerConnected withKey;
    withKey.sessionRefId = 12;
    withKey.peerId = 5;
    withKey.peerKey = key;
    out::PeerConnected withoutKey;
    withoutKey.sessionRefId = 12;
    withoutKey.peerId = 6;
    out::PeerConnected elsewhere;
    elsewhere.sessionRefId = 99;
    elsewhere.peerId = 7;
    scope.controller.OnEvent(withKey);
    scope.controller.OnEvent(withoutKey);
    scope.controller.OnEvent(elsewhere);
    GroupRecord* record = scope.controller.FindGroup(12);
    // Both peers count as connected; the key decides just whether a peer also enters
    // connectedWithKey, as 5 does and 6 does not.
    EXPECT_TRUE(record->connected.Contains(5) && record->connected.Contains(6));
    EXPECT_FALSE(record->connected.Contains(7));
    EXPECT_TRUE(record->connectedWithKey.Contains(5));
    EXPECT_FALSE(record->connectedWithKey.Contains(6));

    out::PeerGone gone;
    gone.sessionRefId = 12;
    gone.peerId = 5;
    scope.controller.OnEvent(gone);
    // A departure has to clear both sets, or a peer that left would still pass as one with the
    // key.
    EXPECT_FALSE(record->connected.Contains(5));
    EXPECT_FALSE(record->connectedWithKey.Contains(5));

    // Sessions found on the local network are kept once per key, until the next search.
    sonvel::lan::outEvent::DiscoveredSession found;
    found.sessionKey = key;
    sonvel::GroupJoinAttachment announced;
    found.data.Set(announced);
    scope.controller.OnEvent(found);
    // The same session announced again must not add a second entry.
    scope.controller.OnEvent(found);
    EXPECT_EQ(scope.controller.GetPeers().Count(), 1u);
    ResultRelayer relayer(*scope.engine.core);
    EXPECT_EQ(scope.controller.DiscoverSessions(relayer).GetCode(), EResult::Ok);
    // The list is emptied by the call itself, with no pump in between.
    EXPECT_EQ(scope.controller.GetPeers().Count(), 0u);
}
} // namespace
} // namespace nimbral
