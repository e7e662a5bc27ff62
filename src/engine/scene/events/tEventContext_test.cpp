/*
 * Checks that what reflection says about each context kind agrees with the live objects. A table
 * lists the kinds with a factory, the expected names and a function that finds the value's
 * address; one loop looks each descriptor up in the registry by name and compares its id, size,
 * base and single member with a fresh object. Ids handed out at run time are collected on the way
 * and compared after the loop.
 */
#include "engine/scene/events/tEventContext.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace Ekr
{
namespace
{
using Rtti::fDescriptorOf;
using Rtti::tClassDescriptor;

// The registered descriptor of the name, found by walking the registry.
const tClassDescriptor* fRegisteredNamed(const char* name)
{
    // The callback handed to fForEach captures nothing, so the name and the result travel through
    // its context pointer.
    struct tSearch
    {
        const char* mName;
        const tClassDescriptor* mFound;
    } search{name, nullptr};
    Rtti::fDescriptorRegistry().fForEach(
        [](const tClassDescriptor& descriptor, void* context)
        {
            auto* s = static_cast<tSearch*>(context);
            // The null test comes first because strcmp needs two real strings and a descriptor may
            // have no name. The walk isn't cut short, so the last match would win.
            if (descriptor.mName != nullptr && std::strcmp(descriptor.mName, s->mName) == 0)
            {
                s->mFound = &descriptor;
            }
        },
        &search);
    return search.mFound;
}

// One row of the table: how to make a context of the kind and what its descriptor must say about
// it.
struct tKindCase
{
    const char* mName;
    std::function<tRefCounterPtr<tEventContext>()> mMake;
    // 0 for a kind whose id is handed out at run time.
    Rtti::tClassId mFixedId;
    const char* mValueType;
    // The value's described type; null for one that is named only.
    const char* mValueDescriptor;
    std::function<const void*(tEventContext&)> mValue;
};

// The cast is unchecked, so a row must pair this function with the same kind its factory makes.
template <typename tKind>
const void* fValueOf(tEventContext& context)
{
    return &static_cast<tKind&>(context).mValue;
}

TEST(EventContext, EveryKindIsDescribedWithItsClassIdAndValue)
{
    // The bool row shows that a member's written type name and its described type can differ:
    // "bool" is described by "u8".
    const tKindCase cases[] = {
        {"tStringEventContext", [] { return tRefCounterPtr<tEventContext>(new tStringEventContext()); },
         0x536C745E, "tStringPtr", "tStringPtr", &fValueOf<tStringEventContext>},
        {"tIntEventContext", [] { return tRefCounterPtr<tEventContext>(new tIntEventContext(3)); },
         0x99A7774D, "s32", "s32", &fValueOf<tIntEventContext>},
        {"tBoolEventContext", [] { return tRefCounterPtr<tEventContext>(new tBoolEventContext(true)); },
         0x60303F9B, "bool", "u8", &fValueOf<tBoolEventContext>},
        {"tObjectEventContext", [] { return tRefCounterPtr<tEventContext>(new tObjectEventContext()); }, 0,
         "tScriptObject", nullptr, &fValueOf<tObjectEventContext>},
        {"tVec3fEventContext", [] { return tRefCounterPtr<tEventContext>(new tVec3fEventContext()); }, 0,
         "Math::tVec3f", "tVector3", &fValueOf<tVec3fEventContext>},
    };
    const tClassDescriptor& base = fDescriptorOf<tEventContext>();
    // Comparing addresses shows that the registry holds the very descriptor fDescriptorOf returns,
    // not an equal one.
    EXPECT_EQ(fRegisteredNamed("tEventContext"), &base) << "registered before the entry point";
    EXPECT_EQ(base.fClassId(), 0x93FF1B7Du);
    EXPECT_EQ(base.mIsSerializable, 1u);
    EXPECT_EQ(base.mMembers[0].fType(), nullptr) << "the base holds no value";
    const tRefCounterPtr<tEventContext> bare(new tEventContext());
    EXPECT_EQ(&bare->fClassDescriptor(), &base);

    // There is room for exactly the two rows whose mFixedId is 0. Another such row needs a larger
    // array, since the loop doesn't check the bound.
    Rtti::tClassId runTimeIds[2] = {};
    u32 runTimeCount = 0;
    for (const tKindCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const tClassDescriptor* described = fRegisteredNamed(c.mName);
        // A missing descriptor has to end the test here, as the lines below dereference it.
        ASSERT_NE(described, nullptr);
        const tRefCounterPtr<tEventContext> context = c.mMake();
        EXPECT_EQ(&context->fClassDescriptor(), described);
        EXPECT_EQ(described->fClassId(), context->fClassId());
        if (c.mFixedId != 0)
        {
            EXPECT_EQ(described->fClassId(), c.mFixedId);
        }
        else
        {
            EXPECT_TRUE(Rtti::fIsRunTimeClassId(described->fClassId()));
            runTimeIds[runTimeCount++] = described->fClassId();
        }
        // The class query answers the descriptor's id, so casts and the reflection agree.
        EXPECT_EQ(context->fQueryDerived(described->fClassId()), context.fGetRawPtr());
        EXPECT_EQ(described->mSize, context->fSize());
        EXPECT_EQ(described->mIsSerializable, 1u);
        EXPECT_TRUE(described->fIsA(base));
        EXPECT_FALSE(base.fIsA(*described));

        const Rtti::tMemberDescriptor& value = described->mMembers[0];
        ASSERT_NE(value.fType(), nullptr);
        EXPECT_EQ(described->mMembers[1].fType(), nullptr) << "one member";
        EXPECT_STREQ(value.mName, "mValue");
        EXPECT_STREQ(value.mTypeName, c.mValueType);
        if (c.mValueDescriptor != nullptr)
        {
            EXPECT_STREQ(value.fType()->mName, c.mValueDescriptor);
        }
        else
        {
            EXPECT_EQ(value.fType()->mName, nullptr) << "an empty descriptor";
        }
        // The offset reaches the value in any object of the kind.
        EXPECT_EQ(reinterpret_cast<const char*>(context.fGetRawPtr()) + value.mOffset, c.mValue(*context));
        // The value must end inside the object.
        EXPECT_LE(value.mOffset + value.fType()->mSize, described->mSize);
    }
    // The ids stand in table order, so index 0 is the object kind and index 1 the vector kind.
    ASSERT_EQ(runTimeCount, 2u);
    EXPECT_NE(runTimeIds[0], runTimeIds[1]);
    EXPECT_EQ(runTimeIds[0], tObjectEventContext::fKindClassId());
    EXPECT_EQ(runTimeIds[1], tVec3fEventContext::fKindClassId());
    // Kinds are unrelated to each other.
    EXPECT_FALSE(fDescriptorOf<tIntEventContext>().fIsA(fDescriptorOf<tBoolEventContext>()));
}
} // namespace
} // namespace Ekr
