/*
 * Checks registered class descriptors against a table of expected layouts taken from
 * StoredClassRows.inc: size, class id, bases and members, in order. The descriptors have to be
 * built before the registry is indexed by name, and each row then picks its descriptor from that
 * index. The two later tests need no table file; they ask fDescriptorOf for math template
 * instances and string handles directly and check what those describe.
 */
#include "engine/anim/files/tKeyFrameAnimation.hpp"
#include "engine/math/MathDescriptors.hpp"
#include "engine/math/tFrustum.hpp"
#include "engine/math/tMatrix4.hpp"
#include "engine/math/tObb.hpp"
#include "engine/nav/graph/BuiltNavGraphRecords.hpp"
#include "engine/nav/graph/SpatialTreeRecords.hpp"
#include "engine/resource/lip/lip.hpp"
#include "engine/rtti/tClassTable.hpp"
#include "engine/scene/files/tPluginMiniMapData.hpp"
#include "engine/rtti/tClassDescriptor.hpp"
#include "engine/rtti/tDescribe.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace Ekr::Rtti
{
namespace
{
// One expected base class. Rows are matched with the descriptor's bases by position, so their
// order counts as well as their content.
struct tBaseRow
{
    u32 mOffset;
    const char* mType;
};

// One expected member, also matched by position. The type is the declared one, with a trailing
// star for a pointer, and must not be empty because the test reads its last character.
struct tMemberRow
{
    u32 mOffset;
    const char* mType;
    const char* mName;
};

struct tClassRow
{
    const char* mName;
    u32 mSize;
    // 0 stands for a class with no fixed id, whose descriptor must then answer a run-time id.
    tClassId mFixedId;
    // Compared with the descriptor's mIsSerializable, so it has to be 0 or 1 as that field holds
    // it.
    u32 mPolymorphic;
    std::vector<tBaseRow> mBases;
    std::vector<tMemberRow> mMembers;
};

const std::vector<tClassRow>& fStoredClassRows()
{
    // Built once, on the first call, and then shared by reference. The included file lands inside
    // the braces, so it may hold only row initialisers.
    static const std::vector<tClassRow> cRows = {
#include "StoredClassRows.inc"
    };
    return cRows;
}

// Every registered descriptor by name; of two with one name, both are kept.
std::multimap<std::string, const tClassDescriptor*> fDescriptorsByName()
{
    std::multimap<std::string, const tClassDescriptor*> byName;
    // The callback captures nothing; the map reaches it through the context pointer and is cast
    // back to the exact type passed below.
    fDescriptorRegistry().fForEach(
        [](const tClassDescriptor& descriptor, void* context) {
            // A descriptor without a name cannot be a key, as building a std::string from null is
            // undefined.
            if (descriptor.mName != nullptr)
            {
                static_cast<std::multimap<std::string, const tClassDescriptor*>*>(context)->emplace(
                    descriptor.mName, &descriptor);
            }
        },
        &byName);
    return byName;
}

// The registered descriptor of a class, by its name with or without its namespace, of the
// expected size when several share a name.
const tClassDescriptor* fFindDescriptor(const std::multimap<std::string, const tClassDescriptor*>& byName,
                                        const tClassRow& row)
{
    const std::string name = row.mName;
    const tClassDescriptor* found = nullptr;
    for (const auto& [registered, descriptor] : byName)
    {
        const std::size_t scope = registered.find("::");
        // Besides an exact match, one leading scope is accepted if it starts with a capital:
        // "Math::tPlane" matches the row "tPlane". "lip::tPlane" does not, nor does a name with
        // two scopes, so a row for such a class must spell the name out in full.
        const bool sameName = registered == name ||
                              (scope != std::string::npos && registered.substr(scope + 2) == name &&
                               registered.find("::", scope + 2) == std::string::npos &&
                               registered[0] >= 'A' && registered[0] <= 'Z');
        // The first match is kept whatever its size, so a class with a wrong size fails the size
        // check instead of seeming absent. For a row of size 24, a candidate of 48 is taken first
        // and then replaced by one of 24; in the other order the 48 is passed over.
        if (sameName && (found == nullptr || descriptor->mSize == row.mSize))
        {
            found = descriptor;
        }
    }
    return found;
}

// Turns null into an empty string, so a missing name shows up as a failed comparison and never as
// a read through null.
std::string fText(const char* text)
{
    return text != nullptr ? text : "";
}

// The list has no stored length: it ends at the first entry whose mTypeOf is null. A null list
// counts as empty.
u32 fListLength(const tBaseDescriptor* bases)
{
    u32 count = 0;
    while (bases != nullptr && bases[count].mTypeOf != nullptr)
    {
        ++count;
    }
    return count;
}

// Member lists end the same way as base lists, with a null mTypeOf.
u32 fListLength(const tMemberDescriptor* members)
{
    u32 count = 0;
    while (members != nullptr && members[count].mTypeOf != nullptr)
    {
        ++count;
    }
    return count;
}

// Builds the descriptors of every file class and definition kind and of the records no file
// class reaches, with all they reach, so that the registry lists them.
void fBuildStoredClassDescriptors()
{
    // Starting points that the rows' fixed ids do not supply. Whatever these reach is built along
    // with them.
    std::vector<tDescriptorAccessor> roots = {
        &fDescriptorOf<lip::tEntityData>,      &fDescriptorOf<lip::tPluginMiniMapData>,
        &fDescriptorOf<lip::tBuiltNavGraph>,   &fDescriptorOf<lip::tOctree>,
        &fDescriptorOf<lip::tQuadtree>,        &fDescriptorOf<lip::tPolySoupOctree>,
        &fDescriptorOf<lip::tKeyFrameAnimation::tBracket>};
    for (const tClassRow& row : fStoredClassRows())
    {
        // Rows with id 0 are not looked up and depend on being reached from another root. An id
        // with no record class is skipped here, leaving the layout test to report the row if
        // nothing else builds it.
        if (const tRecordClass* record = row.mFixedId != 0 ? fFindRecordClass(row.mFixedId) : nullptr)
        {
            roots.push_back(record->mDescribe);
        }
    }
    fBuildReachable(roots.data(), static_cast<u32>(roots.size()));
}

TEST(StoredClassDescriptors, EveryClassIsRegisteredAsLaidOut)
{
    fBuildStoredClassDescriptors();
    // A snapshot of the registry, so it must be taken after the build above; descriptors
    // registered later would not be in it.
    const auto byName = fDescriptorsByName();
    for (const tClassRow& row : fStoredClassRows())
    {
        SCOPED_TRACE(row.mName);
        const tClassDescriptor* descriptor = fFindDescriptor(byName, row);
        EXPECT_NE(descriptor, nullptr);
        if (descriptor == nullptr)
        {
            // Moves on to the next row, where an ASSERT would end the test and hide the state of
            // the remaining classes.
            continue;
        }
        EXPECT_EQ(descriptor->mSize, row.mSize);
        if (row.mFixedId != 0)
        {
            EXPECT_EQ(descriptor->fClassId(), row.mFixedId);
        }
        else
        {
            EXPECT_TRUE(fIsRunTimeClassId(descriptor->fClassId())) << std::hex << descriptor->fClassId();
        }
        EXPECT_EQ(descriptor->mIsSerializable, row.mPolymorphic);
        EXPECT_EQ(descriptor->mIsBuiltIn, 0u);

        const tBaseDescriptor* bases = descriptor->fBasesBegin();
        EXPECT_EQ(fListLength(bases), row.mBases.size());
        // Runs to the shorter of the two lists. A difference in length has been reported just
        // above, and neither list is read past its end.
        for (std::size_t i = 0; i < std::min<std::size_t>(row.mBases.size(), fListLength(bases)); ++i)
        {
            EXPECT_EQ(bases[i].mOffset, row.mBases[i].mOffset) << row.mBases[i].mType;
            EXPECT_EQ(fText(bases[i].mTypeName), row.mBases[i].mType);
        }

        const tMemberDescriptor* members = descriptor->fMembersBegin();
        EXPECT_EQ(fListLength(members), row.mMembers.size());
        for (std::size_t i = 0; i < std::min<std::size_t>(row.mMembers.size(), fListLength(members)); ++i)
        {
            const tMemberRow& expected = row.mMembers[i];
            SCOPED_TRACE(expected.mName);
            EXPECT_EQ(fText(members[i].mName), expected.mName);
            EXPECT_EQ(members[i].mOffset, expected.mOffset);
            EXPECT_EQ(fText(members[i].mTypeName), expected.mType);
            // A pointer is declared with its star; nothing in these files is a counted run.
            const std::size_t length = std::strlen(expected.mType);
            // The last character decides: a type ending in a star expects 1, any other 0.
            EXPECT_EQ(members[i].mIsPointer, expected.mType[length - 1] == '*' ? 1u : 0u);
            EXPECT_EQ(members[i].mCount, 1u);
            EXPECT_EQ(members[i].mCountOffset, 0u);
            EXPECT_EQ(members[i].mCountWidth, 0u);
        }
    }
}
// One expected template instance. Names carry no arguments, so several rows share a template name
// and differ in size or argument.
struct tInstanceRow
{
    const tClassDescriptor& (*mDescribe)();
    const char* mTemplate;
    u32 mSize;
    // The type name of the instance's first member, which need not be the template's own argument:
    // tAabb<f64> expects tVector3.
    const char* mArgument;
};

// Further instances of the math templates compiled files hold, with their sizes.
TEST(StoredClassDescriptors, MathInstancesHaveTheirTemplateNamesAndSizes)
{
    using namespace Math;
    // Sizes follow from the parts: six f32 planes of 16 bytes make 96, six f64 planes of 32 make
    // 192, and three f64 vectors of 24 make 72.
    const tInstanceRow cRows[] = {
        {&fDescriptorOf<tAabb<f64>>, "tAabb", 48, "tVector3"},
        {&fDescriptorOf<tPlane<f32>[6]>, "tFixedArray", 96, "tPlane"},
        {&fDescriptorOf<tPlane<f64>[6]>, "tFixedArray", 192, "tPlane"},
        {&fDescriptorOf<tVector3<f64>[3]>, "tFixedArray", 72, "tVector3"},
        {&fDescriptorOf<tFrustum<f32>>, "tFrustum", 96, "tFixedArray"},
        {&fDescriptorOf<tFrustum<f64>>, "tFrustum", 192, "tFixedArray"},
        {&fDescriptorOf<tMatrix3<f64>>, "tMatrix3", 96, "tVector4"},
        {&fDescriptorOf<tMatrix4<f32>>, "tMatrix4", 64, "tVector4"},
        {&fDescriptorOf<tMatrix4<f64>>, "tMatrix4", 128, "tVector4"},
        {&fDescriptorOf<tObb<f64>>, "tObb", 120, "tVector3"},
        {&fDescriptorOf<tPlane<f64>>, "tPlane", 32, "f64"},
        {&fDescriptorOf<tQuaternion<f64>>, "tQuaternion", 32, "f64"},
        {&fDescriptorOf<tSphere<f32>>, "tSphere", 16, "tVector3"},
        {&fDescriptorOf<tSphere<f64>>, "tSphere", 32, "tVector3"},
        {&fDescriptorOf<tVector1<s32>>, "tVector1", 4, "s32"},
        {&fDescriptorOf<tVector1<u32>>, "tVector1", 4, "u32"},
        {&fDescriptorOf<tVector1<f64>>, "tVector1", 8, "f64"},
        {&fDescriptorOf<tVector2<s32>>, "tVector2", 8, "s32"},
        {&fDescriptorOf<tVector2<f64>>, "tVector2", 16, "f64"},
        {&fDescriptorOf<tVector3<s32>>, "tVector3", 12, "s32"},
        {&fDescriptorOf<tVector3<f64>>, "tVector3", 24, "f64"},
        {&fDescriptorOf<tVector4<s32>>, "tVector4", 16, "s32"},
        {&fDescriptorOf<tVector4<u32>>, "tVector4", 16, "u32"},
        {&fDescriptorOf<tVector4<f64>>, "tVector4", 32, "f64"},
    };
    // Ids seen so far. Instances that share a template name must still answer different class ids,
    // so each new one is compared with all before it.
    std::vector<tClassId> ids;
    for (const tInstanceRow& row : cRows)
    {
        const tClassDescriptor& descriptor = row.mDescribe();
        SCOPED_TRACE(std::string(row.mTemplate) + " " + std::to_string(row.mSize));
        EXPECT_EQ(fText(descriptor.mName), row.mTemplate);
        EXPECT_EQ(descriptor.mSize, row.mSize);
        EXPECT_TRUE(fDescriptorRegistry().fContains(&descriptor));
        EXPECT_TRUE(fIsRunTimeClassId(descriptor.fClassId()));
        EXPECT_EQ(descriptor.mIsBuiltIn, 0u);
        EXPECT_EQ(descriptor.mIsSerializable, 0u);
        EXPECT_EQ(fListLength(descriptor.fBasesBegin()), 0u);
        // Members are public and typed by the instance's argument.
        const tMemberDescriptor* members = descriptor.fMembersBegin();
        // The first member is read next, so an empty list has to stop the test here.
        ASSERT_GE(fListLength(members), 1u);
        EXPECT_EQ(fText(members[0].mAccess), "public");
        ASSERT_NE(members[0].fType(), nullptr);
        EXPECT_EQ(fText(members[0].fType()->mName), row.mArgument);
        for (tClassId seen : ids)
        {
            EXPECT_NE(seen, descriptor.fClassId());
        }
        ids.push_back(descriptor.fClassId());
    }
    // The double frustum is one plane array of 192 bytes at 0.
    const tMemberDescriptor* planes = fDescriptorOf<tFrustum<f64>>().fMembersBegin();
    EXPECT_EQ(fListLength(planes), 1u);
    EXPECT_EQ(fText(planes[0].mName), "mPlanes");
    EXPECT_EQ(planes[0].mOffset, 0u);
    // This is the name the member is declared with. The type it resolves to answers "tFixedArray",
    // as the frustum rows above expect.
    EXPECT_EQ(fText(planes[0].mTypeName), "tPlaneArray");
    EXPECT_EQ(planes[0].fType()->mSize, 192u);
    // The fixed arrays hold their elements as "mItems" with the element count.
    const tMemberDescriptor* items = fDescriptorOf<tPlane<f32>[6]>().fMembersBegin();
    EXPECT_EQ(fText(items[0].mName), "mItems");
    // The count belongs to the member inside the array's descriptor, and here equals the array's
    // extent, 6 for tPlane<f32>[6].
    EXPECT_EQ(items[0].mCount, 6u);
    EXPECT_EQ(fDescriptorOf<tVector3<f64>[3]>().fMembersBegin()[0].mCount, 3u);
}

// A string or path handle is four bytes holding one private pointer to its text record.
TEST(StoredClassDescriptors, StringHandlesHoldOnePrivatePointer)
{
    struct tHandleRow
    {
        // Held by reference, so the row describes the registered descriptor itself and not a copy.
        const tClassDescriptor& mDescriptor;
        const char* mName;
        const char* mPointee;
    };
    const tHandleRow cRows[] = {{fDescriptorOf<lip::Path>(), "tFilePathPtr", "tFilePathPtrString"},
                                {fDescriptorOf<lip::Str>(), "tStringPtr", "tStringPtrString"}};
    for (const tHandleRow& row : cRows)
    {
        SCOPED_TRACE(row.mName);
        const tClassDescriptor& descriptor = row.mDescriptor;
        EXPECT_EQ(fText(descriptor.mName), row.mName);
        EXPECT_EQ(descriptor.mSize, 4u);
        EXPECT_TRUE(fIsRunTimeClassId(descriptor.fClassId()));
        EXPECT_EQ(descriptor.mIsBuiltIn, 0u);
        EXPECT_EQ(descriptor.mIsSerializable, 0u);
        EXPECT_EQ(fListLength(descriptor.fBasesBegin()), 0u);
        const tMemberDescriptor* members = descriptor.fMembersBegin();
        // Exactly one member is required before members[0] is used; with none, that entry would be
        // the list's end mark.
        ASSERT_EQ(fListLength(members), 1u);
        const tMemberDescriptor& p = members[0];
        EXPECT_EQ(fText(p.mName), "mP");
        EXPECT_EQ(p.mOffset, 0u);
        // The declared type name carries the star, while fType() below leads to the pointee's own
        // descriptor, whose name has none.
        EXPECT_EQ(fText(p.mTypeName), std::string(row.mPointee) + "*");
        EXPECT_EQ(fText(p.mAccess), "private");
        ASSERT_NE(p.fType(), nullptr);
        EXPECT_EQ(fText(p.fType()->mName), row.mPointee);
        EXPECT_EQ(p.mIsBuiltIn, 0u);
        EXPECT_EQ(p.mIsPointer, 1u);
        // A count of 1 with no count field marks a pointer to a single record, not to a counted
        // run.
        EXPECT_EQ(p.mCount, 1u);
        EXPECT_EQ(p.mCountOffset, 0u);
        EXPECT_EQ(p.mCountWidth, 0u);
    }
}
} // namespace
} // namespace Ekr::Rtti
