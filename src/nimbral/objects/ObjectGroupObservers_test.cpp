/*
 * Tests the observer table through its life cycle of add, activate, resolve and remove, then the
 * events that Invoke hands to a poster. The first test uses a counter as the registration, so
 * handler ids show which adds were accepted. The second records clones of the posted events and
 * checks their type, target and fields.
 */
#include "nimbral/objects/ObjectGroupObservers.hpp"

#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace nimbral::sonvel
{
namespace
{
// Stores a clone of each event with its target, since the events Invoke posts are locals that are
// gone by the time the test looks at them.
class RecordingPoster : public ObjectEventPoster
{
public:
    EResult PostEvent(Event& event, S32 target) noexcept override
    {
        posted.emplace_back(event.Clone(), target);
        return EResult::Ok;
    }
    ~RecordingPoster() override
    {
        // The poster owns its clones, so they are deleted here; the test must not use them after
        // the poster is gone.
        for (auto& [event, target] : posted)
            DeleteObject(event);
    }
    std::vector<std::pair<Event*, S32>> posted;
};

class ObjectGroupObserversTest : public Vorn::Testing::LeakChecked
{
};
} // namespace

TEST_F(ObjectGroupObserversTest, OneObserverPerGroupAndInstance)
{
    Testing::CapturingLogContext log;
    log.mLogger.SetGlobalLevel(4);
    ObjectGroupObservers observers;
    const NameId towers("NetObjectGroup.Towers");
    S32 next = 100;
    // Runs only for an accepted add, so refused ones use up no id: towers 1 gets 100, towers 2^32
    // + 1 gets 101 and the default group gets 102.
    const auto registration = [&next]() { return next++; };
    EXPECT_EQ(observers.Add(&log, towers, 1, -1, registration).GetCode(), EResult::Failed);
    ASSERT_EQ(observers.Add(&log, towers, 1, 7, registration).GetCode(), EResult::Ok);
    EXPECT_EQ(observers.Add(&log, towers, 1, 7, registration).GetCode(), EResult::Failed);
    // Instances compare in full: 2^32 + 1 is not 1.
    ASSERT_EQ(observers.Add(&log, towers, (U64(1) << 32) + 1, 7, registration).GetCode(), EResult::Ok);
    EXPECT_EQ(observers.GetCount(), 2u);
    EXPECT_EQ(log.mLines[3].text,
              "ObjectManager_Main::AddObjectGroupObserver (ObjectGroupType NetObjectGroup.Towers)"
              "(ObjectGroupInstanceId 1)");

    // Inactive until the scan activates it with its own handler.
    S32 handler = 0;
    EXPECT_EQ(observers.Resolve(&log, handler, towers, 1).GetCode(), EResult::Failed);
    // The variable started at 0, so -1 shows that Resolve writes its output on failure too.
    EXPECT_EQ(handler, -1);
    // 101 is a live handler id, but it belongs to the other instance, so it cannot activate this
    // one.
    EXPECT_EQ(observers.Activate(&log, 101, towers, 1).GetCode(), EResult::Failed);
    ASSERT_EQ(observers.Activate(&log, 100, towers, 1).GetCode(), EResult::Ok);
    ASSERT_EQ(observers.Resolve(&log, handler, towers, 1).GetCode(), EResult::Ok);
    EXPECT_EQ(handler, 100);
    // Activation is per key: towers 1 is active by now, while this instance still has its initial
    // 0.
    EXPECT_EQ(observers.Resolve(&log, handler, towers, (U64(1) << 32) + 1).GetCode(), EResult::Failed);

    // The default group never has one, even when added.
    const NameId& fallback = ObjectDescriptor::DefaultGroup();
    ASSERT_EQ(observers.Add(&log, fallback, 0, 7, registration).GetCode(), EResult::Ok);
    // Add and Activate treat the default group like any other; only Resolve turns it away, even
    // with an active entry.
    ASSERT_EQ(observers.Activate(&log, 102, fallback, 0).GetCode(), EResult::Ok);
    EXPECT_EQ(observers.Resolve(&log, handler, fallback, 0).GetCode(), EResult::Failed);

    S32 removed = 0;
    ASSERT_EQ(observers.Remove(&log, towers, 1, removed).GetCode(), EResult::Ok);
    EXPECT_EQ(removed, 100);
    EXPECT_EQ(observers.Remove(&log, towers, 1, removed).GetCode(), -999955);
    // Handler 100 matched before, but the key is gone, so the lookup fails before ids are
    // compared.
    EXPECT_EQ(observers.Activate(&log, 100, towers, 1).GetCode(), EResult::Failed);
}

TEST_F(ObjectGroupObserversTest, NotificationsCarryTheObject)
{
    RecordingPoster poster;
    ObjectDescriptor descriptor;
    const U8 guid[] = {0xAB, 0x01};
    descriptor.SetGuid(guid, 2);
    ReplicationMode mode;
    mode.mode = ReplicationMode::ManualMode();
    MigrationSettings settings;
    settings.SetAcquireMasterRole(MigrationSettings::Active());
    // Handler -1 is the case without an observer: the result is Ok and the poster stays empty.
    EXPECT_EQ(ObjectGroupObservers::Invoke(nullptr, poster, 3, -1, 40, true, 2, descriptor, mode, settings)
                  .GetCode(),
              EResult::Ok);
    EXPECT_TRUE(poster.posted.empty());

    Testing::CapturingLogContext log;
    log.mLogger.SetGlobalLevel(4);
    ASSERT_EQ(
        ObjectGroupObservers::Invoke(&log, poster, 3, 100, 40, true, 2, descriptor, mode, settings).GetCode(),
        EResult::Ok);
    ASSERT_EQ(ObjectGroupObservers::Invoke(&log, poster, 3, 100, 40, false, 2, descriptor, mode, settings)
                  .GetCode(),
              EResult::Ok);
    ASSERT_EQ(poster.posted.size(), 2u);
    // Each Invoke with a handler writes two lines, the call and then the out-event, so 0 and 1
    // belong to the discovery. The GUID bytes 0xAB and 0x01 print as AB01, keeping the leading
    // zero.
    EXPECT_EQ(log.mLines[0].text,
              "ObjectManager_Common::InvokeObjectGroupObserver (ObjectRefId 40)(Discovery True)"
              "(MasterPeerId 2)");
    EXPECT_EQ(log.mLines[1].text, "[[E_OUT]] objectObserver::outEvent::Discovered: (GUID AB01) ");
    // Asserted rather than expected, because the static_cast below is valid only for this event
    // type.
    ASSERT_TRUE(IsA<objectObserver::outEvent::Discovered>(*poster.posted[0].first));
    const auto& found = static_cast<const objectObserver::outEvent::Discovered&>(*poster.posted[0].first);
    EXPECT_EQ(poster.posted[0].second, 100);
    EXPECT_EQ(found.word, 1u);
    EXPECT_EQ(found.sessionRefId, 3);
    EXPECT_EQ(found.masterPeerId, 2);
    EXPECT_EQ(found.replicationMode.mode, ReplicationMode::ManualMode());
    EXPECT_TRUE(found.migrationSettings.IsEnabled());
    EXPECT_TRUE(found.descriptor.GetGuid() == descriptor.GetGuid());
    ASSERT_TRUE(IsA<objectObserver::outEvent::Gone>(*poster.posted[1].first));
    // Both calls passed object id 40, but only Gone has it filled in, so it is checked here and
    // not on the first event.
    EXPECT_EQ(static_cast<const objectObserver::outEvent::Gone&>(*poster.posted[1].first).objectRefId, 40);
}
} // namespace nimbral::sonvel
