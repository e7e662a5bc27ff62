#include "avuservices/services/contextStorage.hpp"

#include "avuservices/core/facade.hpp"
#include "avuservices/services/eventClient.hpp"
#include "avuservices/testSupport/injectedSteadyClock.hpp"
#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace avuservices
{
namespace
{

using testing::LibraryScope;

class EventContextsTest : public testing::InjectedSteadyClock
{
protected:
    EventContextsTest() : InjectedSteadyClock(5000000000ull) {}

    static int32_t push(EventClientInternal& internal, EventInfoBase* record)
    {
        SmartPointer<EventInfoBase> held(record);
        return held->applyContext(internal);
    }
};

TEST_F(EventContextsTest, OneOpenContextPerTypeWithIdsAndDurations)
{
    LibraryScope library;
    Facade facade;
    EventClientInternal& internal = facade.getEventClient()->getInternal();

    EventInfoContextStart level("level", "forest", 99);
    SmartPointer<EventInfoBase> levelStart(level.clone());
    EXPECT_EQ(levelStart->applyContext(internal), 0);
    EXPECT_EQ(static_cast<EventInfoContextStart*>(levelStart.get())->contextId, 0u);
    EXPECT_EQ(push(internal, AVU_NEW EventInfoContextStart("mode", "siege", 0)), 0);

    // A second context of an open type, in any letter case, is refused.
    EXPECT_EQ(push(internal, AVU_NEW EventInfoContextStart("Level", "desert", 0)), 6);
    EXPECT_TRUE(library.lines().contains(
        R"(Cannot store context {Level,desert} as a context with type : "Level" is already stored)"));
    EXPECT_TRUE(library.lines().contains("Couldn't add context {Level,desert}"));
    EXPECT_EQ(push(internal, AVU_NEW EventInfoContextStart("", "desert", 0)), 5);
    EXPECT_EQ(push(internal, AVU_NEW EventInfoContextStart("level", "", 0)), 5);

    // Ids by type then name: "level" before "mode".
    EXPECT_EQ(internal.getContexts().getContextIds(), (Vector<int32_t>{0, 1}));

    now() += 1234567890ull;
    SmartPointer<EventInfoBase> levelStop(AVU_NEW EventInfoContextStop("level", "forest", 0, 0));
    EXPECT_EQ(levelStop->applyContext(internal), 0);
    EXPECT_EQ(static_cast<EventInfoContextStop*>(levelStop.get())->contextId, 0u);
    EXPECT_EQ(static_cast<EventInfoContextStop*>(levelStop.get())->contextDuration, 1234u);

    EXPECT_EQ(push(internal, AVU_NEW EventInfoContextStop("level", "forest", 0, 0)), 7);
    EXPECT_TRUE(library.lines().contains("Context {level,forest} is not opened."));
    EXPECT_EQ(internal.getContexts().getContextIds(), (Vector<int32_t>{1}));

    // The type is free again; ids keep counting.
    EXPECT_EQ(push(internal, AVU_NEW EventInfoContextStart("level", "desert", 0)), 0);
    EXPECT_EQ(internal.getContexts().getContextIds(), (Vector<int32_t>{2, 1}));
    // Events without context change nothing.
    EXPECT_EQ(push(internal, AVU_NEW EventInfoCustom("x")), 0);
}

} // namespace
} // namespace avuservices
