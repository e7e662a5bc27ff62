/*
 * Checks that cloning a list event or a data event gives a separate event with the same elements,
 * in the same order and with each sample's own type.
 */
#include "nimbral/stats/CounterEvents.hpp"

#include "vorn/testing/LeakChecked.hpp"

namespace nimbral
{
namespace
{
using CounterEventsTest = Vorn::Testing::LeakChecked;

TEST_F(CounterEventsTest, ClonesCopyEveryElementWithItsKind)
{
    CounterListEvent list(nullptr, 16);
    // The seventeenth descriptor exceeds the initial capacity of 16, so the list grows to 32
    // before it is cloned. The loop index is also the instance, so At(16) must report instance 16.
    for (U32 i = 0; i < 17; ++i)
        list.Add(CounterDescriptor(1, "VoiceEngine", "LocalCapturedSamples", i));
    EXPECT_EQ(list.GetCapacity(), 32u);
    Event* listCopy = list.Clone();
    ASSERT_NE(listCopy, nullptr);
    ASSERT_TRUE(IsA<CounterListEvent>(*listCopy));
    const auto& copiedList = static_cast<const CounterListEvent&>(*listCopy);
    EXPECT_FALSE(copiedList.IsCallerOwned());
    EXPECT_EQ(copiedList.GetCount(), 17u);
    EXPECT_EQ(copiedList.GetCapacity(), 32u);
    // Different addresses prove that the clone holds its own descriptor and does not share the
    // original's.
    EXPECT_NE(copiedList.At(16), list.At(16));
    EXPECT_EQ(copiedList.At(16)->instance, 16u);
    EXPECT_EQ(copiedList.At(17), nullptr);
    Event::Destroy(listCopy);

    const CounterId id = CounterDescriptor(1, "VoiceEngine", "RemoteDecodedBytes", 0).identifier;
    CounterDataEvent data;
    EXPECT_TRUE(data.Add(CounterDataSingle(id, 7)));
    EXPECT_TRUE(data.Add(CounterDataDual(id, 3, 4)));
    // A plain base sample is neither single nor dual, so Add refuses it and the count stays 2.
    EXPECT_FALSE(data.Add(CounterDataBase(id)));
    Event* dataCopy = data.Clone();
    const auto& copiedData = static_cast<const CounterDataEvent&>(*dataCopy);
    ASSERT_EQ(copiedData.GetCount(), 2u);
    ASSERT_TRUE(IsA<CounterDataSingle>(*copiedData.At(0)));
    EXPECT_EQ(static_cast<const CounterDataSingle*>(copiedData.At(0))->value, 7u);
    ASSERT_TRUE(IsA<CounterDataDual>(*copiedData.At(1)));
    EXPECT_EQ(static_cast<const CounterDataDual*>(copiedData.At(1))->secondValue, 4u);
    Event::Destroy(dataCopy);
}
} // namespace
} // namespace nimbral
