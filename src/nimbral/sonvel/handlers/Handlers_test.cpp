// The callback interfaces and their bindings: default answers, the order of the dispatch tests
// (exact and kind), the bindings without an owner, and handler registration on a core.
#include "nimbral/core/Core.hpp"
#include "nimbral/sonvel/events/PeerChannel.hpp"
#include "nimbral/sonvel/handlers/ObjectAdapters.hpp"
#include "nimbral/sonvel/handlers/ObjectHandler.hpp"
#include "nimbral/sonvel/handlers/SimulationHandlerAdapter.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbral::sonvel
{
namespace
{
class HandlersTest : public Vorn::Testing::LeakChecked
{
};

namespace out = object::outEvent;

// Sends a default-built event of type T to a handler that overrides nothing and returns the
// numeric code. T therefore needs a default constructor, and the result shows the base class's own
// answer for that event.
template <class T>
S32 DispatchDefault()
{
    ObjectHandler handler;
    const T event;
    return handler.DispatchEvent(event).GetCode();
}

TEST_F(HandlersTest, AnObjectHandlerImplementingNothingAcceptsNotificationsOnly)
{
    // Held as S32 so that the expected codes have the same type as what DispatchDefault returns.
    const S32 ok = EResult::Ok;
    const S32 none = EResult::NotImplemented;
    // Each row holds a label, then the actual code and the expected one. The dispatches run while
    // the table is being built, before the loop compares anything. Messages and the memento read
    // expect NotImplemented because an unhandled payload must not look accepted, while state
    // changes and results may be ignored with Ok.
    const std::pair<const char*, std::pair<S32, S32>> rows[] = {
        {"Ready", {DispatchDefault<out::Ready>(), ok}},
        {"ReplicaResolved", {DispatchDefault<out::ReplicaResolved>(), ok}},
        {"ResolvedReplicaReady", {DispatchDefault<out::ResolvedReplicaReady>(), ok}},
        {"ReplicaGone", {DispatchDefault<out::ReplicaGone>(), ok}},
        {"MasterResolved", {DispatchDefault<out::MasterResolved>(), ok}},
        {"MasterGone", {DispatchDefault<out::MasterGone>(), ok}},
        {"ReplicaMessage", {DispatchDefault<out::ReplicaMessage>(), none}},
        {"MasterBroadcast", {DispatchDefault<out::MasterBroadcast>(), none}},
        {"MasterUnicast", {DispatchDefault<out::MasterUnicast>(), none}},
        {"ReadMemento", {DispatchDefault<out::ReadMemento>(), none}},
        {"MasterRoleAcquired", {DispatchDefault<out::MasterRoleAcquired>(), ok}},
        {"MasterRoleLost", {DispatchDefault<out::MasterRoleLost>(), ok}},
        {"MasterRoleMigrated", {DispatchDefault<out::MasterRoleMigrated>(), ok}},
        {"GiveMasterRoleFail", {DispatchDefault<out::GiveMasterRoleFail>(), ok}},
        {"GiveMasterRole", {DispatchDefault<out::GiveMasterRole>(), ok}},
        {"ReplaceGoneMaster", {DispatchDefault<out::ReplaceGoneMaster>(), ok}},
        {"AcquireMasterRoleFail", {DispatchDefault<out::AcquireMasterRoleFail>(), ok}},
        {"SessionMigrationStart", {DispatchDefault<out::SessionMigrationStart>(), ok}},
        {"SessionMigrationEnd", {DispatchDefault<out::SessionMigrationEnd>(), ok}},
        {"MementoTransmissionThresholdRaise", {DispatchDefault<out::MementoTransmissionThresholdRaise>(), ok}},
        {"MementoTransmissionThresholdClear", {DispatchDefault<out::MementoTransmissionThresholdClear>(), ok}},
        {"MessageTransmissionThresholdRaise", {DispatchDefault<out::MessageTransmissionThresholdRaise>(), ok}},
        {"MessageTransmissionThresholdClear", {DispatchDefault<out::MessageTransmissionThresholdClear>(), ok}},
        {"ResolvedLegacy", {DispatchDefault<out::ResolvedLegacy>(), ok}},
        {"object result", {DispatchDefault<object::ResultEvent>(), ok}},
        {"creation result", {DispatchDefault<object::resultEvent::Create>(), ok}},
        {"plain result", {DispatchDefault<ResultEvent>(), ok}},
        // Not an object notification at all, and a request about an object.
        {"plain event", {DispatchDefault<Event>(), none}},
        {"request", {DispatchDefault<object::inEvent::Refresh>(), none}},
    };
    // The label is streamed into the failure text, since the codes alone would not tell which row
    // broke.
    for (const auto& [name, answers] : rows)
        EXPECT_EQ(answers.first, answers.second) << name;

    // Synchronous functions ask the handler to produce data, so a handler without an
    // implementation cannot answer Ok as it does for notifications. A null function gets the same
    // NotImplemented answer.
    ObjectHandler handler;
    object::outFunc::WriteMemento write;
    object::outFunc::WriteSimulationInfo info;
    EXPECT_EQ(handler.DispatchFunction(&write).GetCode(), EResult::NotImplemented);
    EXPECT_EQ(handler.DispatchFunction(&info).GetCode(), EResult::NotImplemented);
    EXPECT_EQ(handler.DispatchFunction(nullptr).GetCode(), EResult::NotImplemented);
}

// Records which callback each event reached.
class RecordingObjectHandler : public ObjectHandler
{
public:
    // The general result callback: it also gets object results and creation results of a finer
    // class, which the exact test for Create passes over.
    EResult OnResult(const ResultEvent&) noexcept override { return Note("Result"); }
    EResult OnCreateResult(const object::resultEvent::Create&) noexcept override { return Note("CreateResult"); }
    EResult OnReplicaGone(const ObjectEvent&) noexcept override { return Note("ReplicaGone"); }
    EResult OnReady(const ObjectEvent&) noexcept override { return Note("Ready"); }
    EResult OnWriteMemento(object::outFunc::WriteMemento&, BitStream*) noexcept override
    {
        return Note("WriteMemento");
    }
    // Logs the callback's name and accepts the event, giving the overrides a common body.
    EResult Note(const char* name) noexcept
    {
        seen.push_back(name);
        return EResult::Ok;
    }
    // Names in order of arrival. The codes alone would not do, because the default callbacks for
    // results and notifications answer Ok as well.
    std::vector<std::string> seen;
};

// A finer kind of two notifications: one the dispatch takes by kind, one it takes exactly.
class FinerReplicaGone : public out::ReplicaGone
{
public:
    NIMBRAL_DYNAMIC_TYPE(FinerReplicaGone, "HandlersTest::FinerReplicaGone", out::ReplicaGone)
};
class FinerReady : public out::Ready
{
public:
    NIMBRAL_DYNAMIC_TYPE(FinerReady, "HandlersTest::FinerReady", out::Ready)
};
// Derived from Create so that the exact test misses it; it is still a kind of ResultEvent and
// falls through to OnResult.
class FinerCreate : public object::resultEvent::Create
{
public:
    NIMBRAL_DYNAMIC_TYPE(FinerCreate, "HandlersTest::FinerCreate", object::resultEvent::Create)
};

// Runs the same binding first without and then with an owner, so the difference in the answers
// comes from the owner alone.
TEST_F(HandlersTest, ResultsAndNotificationsReachTheirCallbacksThroughTheBinding)
{
    RecordingObjectHandler handler;
    ObjectHandlerBinding binding;
    Event plain;
    // Failed marks the missing owner, which is looked at before the event's type; a handler given
    // this plain event would answer NotImplemented instead.
    EXPECT_EQ(binding.OnEvent(plain).GetCode(), EResult::Failed);
    object::outFunc::WriteMemento write;
    EXPECT_EQ(binding.OnSyncEvent(CallRecord{}, &write).GetCode(), EResult::Failed);
    // The binding is given a pointer, so the handler has to live as long as events can arrive
    // through it.
    binding.SetOwner(&handler);

    object::resultEvent::Create created;
    object::ResultEvent objectResult;
    ResultEvent result;
    FinerCreate finerCreate;
    out::ReplicaGone gone;
    FinerReplicaGone finerGone;
    FinerReady finerReady;
    // The element type is spelled out because pointers to different classes give the list no
    // common type to deduce. In order, created reaches OnCreateResult, the next three reach
    // OnResult, and gone and finerGone both reach OnReplicaGone, which is taken by kind.
    for (Event* event : std::initializer_list<Event*>{&created, &objectResult, &result, &finerCreate, &gone,
                                                     &finerGone})
        EXPECT_EQ(binding.OnEvent(*event).GetCode(), EResult::Ok);
    // A finer Ready is no Ready to the exact test.
    EXPECT_EQ(binding.OnEvent(finerReady).GetCode(), EResult::NotImplemented);
    // Functions go through OnSyncEvent, by pointer and with a call record, yet end up at the same
    // owner.
    EXPECT_EQ(binding.OnSyncEvent(CallRecord{}, &write).GetCode(), EResult::Ok);
    // Six accepted events and one function make seven entries; finerReady left none, so it was
    // refused without reaching a callback.
    EXPECT_EQ(handler.seen, (std::vector<std::string>{"CreateResult", "Result", "Result", "Result", "ReplicaGone",
                                                      "ReplicaGone", "WriteMemento"}));
}

// Records a field of the event along with the callback's name, which shows that the observer was
// handed the event that was sent and not just one of the right type.
class RecordingObserver : public ObjectObserver
{
public:
    EResult OnDiscovered(const objectObserver::outEvent::Discovered& event) noexcept override
    {
        seen.push_back("Discovered " + std::to_string(event.sessionRefId));
        return EResult::Ok;
    }
    EResult OnGone(const objectObserver::outEvent::Gone& event) noexcept override
    {
        seen.push_back("Gone " + std::to_string(event.objectRefId));
        return EResult::Ok;
    }
    EResult OnResult(const ResultEvent&) noexcept override
    {
        seen.push_back("Result");
        return EResult::Ok;
    }
    std::vector<std::string> seen;
};

// An observer event that is also a kind of result event cannot exist in this layer's tree; one
// that is neither Discovered nor Gone stands for it.
class OtherObserverEvent : public objectObserver::outEvent::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(OtherObserverEvent, "HandlersTest::OtherObserverEvent", objectObserver::outEvent::Event)
};
// A result of a derived class; the observer and the simulation handler accept it by kind, the
// peer-channel handler does not.
class FinerResult : public ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(FinerResult, "HandlersTest::FinerResult", ResultEvent)
};

TEST_F(HandlersTest, TheObserverTakesDiscoveryLossAndResultsOnly)
{
    // Without overrides, discovery and loss answer NotImplemented and only results answer Ok,
    // unlike ObjectHandler, whose default for notifications such as Ready is Ok.
    ObjectObserver silent;
    objectObserver::outEvent::Discovered discovered;
    discovered.sessionRefId = 4;
    objectObserver::outEvent::Gone gone;
    // Recorded in decimal below: 0x200007 is 2097152 + 7 = 2097159.
    gone.objectRefId = 0x200007;
    EXPECT_EQ(silent.Dispatch(discovered).GetCode(), EResult::NotImplemented);
    EXPECT_EQ(silent.Dispatch(gone).GetCode(), EResult::NotImplemented);
    EXPECT_EQ(silent.Dispatch(ResultEvent()).GetCode(), EResult::Ok);

    RecordingObserver observer;
    ObjectObserverBinding binding;
    // The missing owner gives Failed here, while the sync call after it answers NotImplemented
    // with or without an owner.
    EXPECT_EQ(binding.OnEvent(discovered).GetCode(), EResult::Failed);
    // Functions are never taken, owner or not.
    EXPECT_EQ(binding.OnSyncEvent(CallRecord{}, &gone).GetCode(), EResult::NotImplemented);
    binding.SetOwner(&observer);
    EXPECT_EQ(binding.OnSyncEvent(CallRecord{}, &gone).GetCode(), EResult::NotImplemented);
    OtherObserverEvent other;
    FinerResult finer;
    ResultEvent result;
    Event plain;
    EXPECT_EQ(binding.OnEvent(discovered).GetCode(), EResult::Ok);
    EXPECT_EQ(binding.OnEvent(gone).GetCode(), EResult::Ok);
    // Being an observer event is not enough; only the Discovered and Gone kinds have a callback.
    EXPECT_EQ(binding.OnEvent(other).GetCode(), EResult::NotImplemented);
    EXPECT_EQ(binding.OnEvent(result).GetCode(), EResult::Ok);
    EXPECT_EQ(binding.OnEvent(finer).GetCode(), EResult::Ok);
    EXPECT_EQ(binding.OnEvent(plain).GetCode(), EResult::NotImplemented);
    // Six events were sent and four are recorded: other and plain were refused without a callback,
    // and finer arrived as an ordinary result.
    EXPECT_EQ(observer.seen, (std::vector<std::string>{"Discovered 4", "Gone 2097159", "Result", "Result"}));
}

// Uses the free function DispatchPeerChannelEvent, which takes the handler as a pointer, so no
// binding is involved.
TEST_F(HandlersTest, APeerChannelHandlerImplementingNothingRefusesMessagesAndDerivedResults)
{
    PeerChannelHandler handler;
    peerChannel::outEvent::PeerBroadcast broadcast;
    peerChannel::outEvent::PeerUnicast unicast;
    peerChannel::outEvent::MessageTransmissionThresholdRaise raise;
    peerChannel::outEvent::MessageTransmissionThresholdClear clear;
    ResultEvent result;
    FinerResult finer;
    // Broadcasts and unicasts carry messages, so an unimplemented callback refuses them; the
    // threshold notices below may be ignored with Ok.
    EXPECT_EQ(DispatchPeerChannelEvent(&handler, broadcast).GetCode(), EResult::NotImplemented);
    EXPECT_EQ(DispatchPeerChannelEvent(&handler, unicast).GetCode(), EResult::NotImplemented);
    EXPECT_EQ(DispatchPeerChannelEvent(&handler, raise).GetCode(), EResult::Ok);
    EXPECT_EQ(DispatchPeerChannelEvent(&handler, clear).GetCode(), EResult::Ok);
    EXPECT_EQ(DispatchPeerChannelEvent(&handler, result).GetCode(), EResult::Ok);
    // The result is matched by its exact class, so even a derived class that adds nothing is
    // refused.
    EXPECT_EQ(DispatchPeerChannelEvent(&handler, finer).GetCode(), EResult::NotImplemented);
    // The same result was accepted above, so Failed comes from the null handler alone.
    EXPECT_EQ(DispatchPeerChannelEvent(nullptr, result).GetCode(), EResult::Failed);
}

// A simulation handler implementing nothing answers Ok to what its dispatch routes (a result of a
// class derived from nimbral::ResultEvent included, unlike the peer-channel handler) and Not
// implemented to any other event; without a handler the adapter fails.
TEST_F(HandlersTest, ASimulationHandlerTakesDerivedResultsAndRefusesOtherEvents)
{
    // Overrides just the callbacks whose routing is checked; the others keep the defaults of
    // SimulationHandler.
    struct Recording : SimulationHandler
    {
        EResult OnCreateCameraResult(const simulation::resultEvent::CreateCamera&) noexcept override
        {
            seen.push_back("CreateCamera");
            return EResult::Ok;
        }
        EResult OnResult(const ResultEvent&) noexcept override
        {
            seen.push_back("Result");
            return EResult::Ok;
        }
        EResult OnCameraReady(const simulation::outEvent::CameraReady&) noexcept override
        {
            seen.push_back("CameraReady");
            return EResult::Ok;
        }
        EResult OnWriteCameraState(const simulation::outFunc::WriteCameraState&,
                                   simulation::outFunc::WriteCameraStateReturn& output) noexcept override
        {
            // Keeps the address so the test can tell that the caller's own return object arrived,
            // not a copy.
            written = &output;
            seen.push_back("WriteCameraState");
            return EResult::Ok;
        }
        std::vector<std::string> seen;
        const simulation::outFunc::WriteCameraStateReturn* written = nullptr;
    } handler;
    SimulationHandlerAdapter adapter(&handler);
    simulation::resultEvent::CreateCamera created;
    // Has no callback of its own, so it arrives at OnResult, as does the finer result after it.
    simulation::ResultEvent simulationResult;
    FinerResult finer;
    // Belongs to the simulation's out-events like CameraReady, but the dispatch has no route for
    // it, so it is refused.
    simulation::outEvent::CameraState state;
    simulation::inEvent::CreateCamera request;
    EXPECT_EQ(adapter.OnEvent(created).GetCode(), EResult::Ok);
    EXPECT_EQ(adapter.OnEvent(simulationResult).GetCode(), EResult::Ok);
    EXPECT_EQ(adapter.OnEvent(finer).GetCode(), EResult::Ok);
    EXPECT_EQ(adapter.OnEvent(state).GetCode(), EResult::NotImplemented);
    EXPECT_EQ(adapter.OnEvent(request).GetCode(), EResult::NotImplemented);
    // Three entries for five events: the state and the request were refused before any callback
    // ran.
    EXPECT_EQ(handler.seen, (std::vector<std::string>{"CreateCamera", "Result", "Result"}));
    // The camera's notice and its state call; any other call is not implemented.
    handler.seen.clear();
    simulation::outEvent::CameraReady ready;
    simulation::outFunc::WriteCameraState write;
    EXPECT_EQ(adapter.OnEvent(ready).GetCode(), EResult::Ok);
    // The state call travels with its return, into which the handler writes; without one it fails.
    EXPECT_EQ(adapter.OnSyncEvent(CallRecord{}, &write).GetCode(), EResult::Failed);
    simulation::outFunc::WriteCameraStateReturn output;
    // Has to be set before the call is dispatched, because the callback takes the return by
    // reference and needs an object to refer to.
    write.output = &output;
    EXPECT_EQ(adapter.OnSyncEvent(CallRecord{}, &write).GetCode(), EResult::Ok);
    EXPECT_EQ(handler.written, &output);
    // An event that is not the state call is refused on the synchronous path too, with
    // NotImplemented and not the Failed of a missing return.
    EXPECT_EQ(adapter.OnSyncEvent(CallRecord{}, &request).GetCode(), EResult::NotImplemented);
    // One WriteCameraState for two attempts: the call without a return failed before it reached
    // the handler.
    EXPECT_EQ(handler.seen, (std::vector<std::string>{"CameraReady", "WriteCameraState"}));
    // Built without a handler, so even a result that was accepted above gives Failed.
    SimulationHandlerAdapter lone;
    EXPECT_EQ(lone.OnEvent(created).GetCode(), EResult::Failed);
}

// Follows a binding's reference id through registration, removal and a second removal on a running
// core.
TEST_F(HandlersTest, RemovingTwiceIsHarmlessAndNoHandlerIdIsRefused)
{
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    // The core is started before handlers are added to it; the assertion stops the test if that
    // fails, as the later steps depend on it.
    ASSERT_TRUE(core->Startup(CoreSettings()).HasSucceeded());
    ObjectHandler owner;
    ObjectHandlerBinding binding(&owner);
    ASSERT_EQ(core->AddHandler(&binding, __FILE__, __LINE__).GetCode(), EResult::Ok);
    // Registration writes the id into the binding itself; -1 means that it is not registered.
    EXPECT_NE(binding.GetRefId(), -1);
    EXPECT_EQ(core->RemoveHandler(&binding).GetCode(), EResult::Ok);
    // Removal resets the id, so a stale one cannot be used to address the binding.
    EXPECT_EQ(binding.GetRefId(), -1);
    // The binding now holds -1, and removing it again still answers Ok and leaves the id as it is,
    // so callers need not track whether they have already removed it.
    EXPECT_EQ(core->RemoveHandler(&binding).GetCode(), EResult::Ok);
    EXPECT_EQ(binding.GetRefId(), -1);
    out::Ready ready;
    // Invoking the id of an unregistered handler yields its own error code, distinct from the
    // Failed of a binding without an owner.
    EXPECT_EQ(core->GetHolder().Invoke(&ready, -1).GetCode(), EResult::InvalidHandlerReferenceId);
    // The core is held by a plain pointer, so it has to be ended explicitly; the binding was
    // removed from it before.
    core->Destroy();
}
} // namespace
} // namespace nimbral::sonvel
