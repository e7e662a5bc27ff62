/*
 * Checks the math descriptors from three sides. A table compares name, size and member layout for
 * chosen instances, a second test follows the links from members to the descriptors of their
 * types, and a third walks the registry to count what start-up put there. Descriptors are fetched
 * through accessors or the registry, and links are compared by address.
 */
#include "engine/math/MathDescriptors.hpp"

#include "engine/math/tFrustum.hpp"
#include "engine/math/tMatrix4.hpp"
#include "engine/math/tObb.hpp"
#include "engine/math/tPRSXform.hpp"
#include "engine/rtti/MemberList_test.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace Ekr::Math
{
namespace
{
using Rtti::fDescriptorOf;
using Rtti::fMemberList;
using Rtti::tClassDescriptor;
using Rtti::tDescriptorAccessor;

// One expected descriptor; the table below holds a row per checked instance.
struct tCase
{
    // A function pointer, so filling the table calls no accessor; the test does that row by row.
    tDescriptorAccessor mDescribe;
    const char* mName;
    u32 mSize;
    // Each member is written as offset, name and type, followed by a space, the last one included.
    // The type is the resolved one, "f32" and not the "t" written in the descriptor, and an array
    // member ends in its count, as in "tPlanex6".
    const char* mMembers;
};

// Sizes and offsets follow from the component size. A box has 3 + 9 + 3 components: 60 bytes for
// f32 and 120 for f64, where the extents start at 12 * 8 = 96.
const tCase cCases[] = {
    {&fDescriptorOf<tVec1f>, "tVector1", 4, "0 x:f32 "},
    {&fDescriptorOf<tVec1i>, "tVector1", 4, "0 x:s32 "},
    {&fDescriptorOf<tVec1u>, "tVector1", 4, "0 x:u32 "},
    {&fDescriptorOf<tVec1d>, "tVector1", 8, "0 x:f64 "},
    {&fDescriptorOf<tVec2i>, "tVector2", 8, "0 x:s32 4 y:s32 "},
    {&fDescriptorOf<tVec2d>, "tVector2", 16, "0 x:f64 8 y:f64 "},
    {&fDescriptorOf<tVector2<u8>>, "tVector2", 2, "0 x:u8 1 y:u8 "},
    {&fDescriptorOf<tVec3u>, "tVector3", 12, "0 x:u32 4 y:u32 8 z:u32 "},
    {&fDescriptorOf<tVec3d>, "tVector3", 24, "0 x:f64 8 y:f64 16 z:f64 "},
    {&fDescriptorOf<tVector3<u16>>, "tVector3", 6, "0 x:u16 2 y:u16 4 z:u16 "},
    {&fDescriptorOf<tVec4i>, "tVector4", 16, "0 x:s32 4 y:s32 8 z:s32 12 w:s32 "},
    {&fDescriptorOf<tVec4d>, "tVector4", 32, "0 x:f64 8 y:f64 16 z:f64 24 w:f64 "},
    {&fDescriptorOf<tQuatd>, "tQuaternion", 32, "0 x:f64 8 y:f64 16 z:f64 24 w:f64 "},
    {&fDescriptorOf<tMat3d>, "tMatrix3", 96, "0 mRow0:tVector4 32 mRow1:tVector4 64 mRow2:tVector4 "},
    {&fDescriptorOf<tMat4f>, "tMatrix4", 64,
     "0 mRow0:tVector4 16 mRow1:tVector4 32 mRow2:tVector4 48 mRow3:tVector4 "},
    {&fDescriptorOf<tMat4d>, "tMatrix4", 128,
     "0 mRow0:tVector4 32 mRow1:tVector4 64 mRow2:tVector4 96 mRow3:tVector4 "},
    {&fDescriptorOf<tPlaned>, "tPlane", 32, "0 a:f64 8 b:f64 16 c:f64 24 d:f64 "},
    {&fDescriptorOf<tSpheref>, "tSphere", 16, "0 mCenter:tVector3 12 mRadius:f32 "},
    {&fDescriptorOf<tSphered>, "tSphere", 32, "0 mCenter:tVector3 24 mRadius:f64 "},
    {&fDescriptorOf<tAabbd>, "tAabb", 48, "0 mMin:tVector3 24 mMax:tVector3 "},
    {&fDescriptorOf<tObbf>, "tObb", 60, "0 mCenter:tVector3 12 mAxes:tFixedArray 48 mExtents:tVector3 "},
    {&fDescriptorOf<tObbd>, "tObb", 120, "0 mCenter:tVector3 24 mAxes:tFixedArray 96 mExtents:tVector3 "},
    {&fDescriptorOf<tFrustumf>, "tFrustum", 96, "0 mPlanes:tFixedArray "},
    {&fDescriptorOf<tFrustumd>, "tFrustum", 192, "0 mPlanes:tFixedArray "},
    {&fDescriptorOf<tPRSXformf>, "tPRSXform", 48,
     "0 mPosition:tVector3 12 pad0:f32 16 mRotation:tQuaternion 32 mScale:tVector3 44 pad1:f32 "},
    // The fixed arrays inside the boxes and frusta.
    {&fDescriptorOf<tPlanef[6]>, "tFixedArray", 96, "0 mItems:tPlanex6 "},
    {&fDescriptorOf<tPlaned[6]>, "tFixedArray", 192, "0 mItems:tPlanex6 "},
    {&fDescriptorOf<tVec3d[3]>, "tFixedArray", 72, "0 mItems:tVector3x3 "},
};

TEST(MathDescriptors, NamesSizesAndMembersOfEachInstance)
{
    for (const tCase& c : cCases)
    {
        const tClassDescriptor& descriptor = c.mDescribe();
        // Instances of a template share its name, so the size helps to tell which row failed.
        SCOPED_TRACE(std::string(c.mName) + " of " + std::to_string(c.mSize) + " bytes");
        EXPECT_STREQ(descriptor.mName, c.mName);
        EXPECT_EQ(descriptor.mSize, c.mSize);
        EXPECT_EQ(fMemberList(descriptor), c.mMembers);
        // Only the kind of id is checked, since its value is not fixed by the source.
        EXPECT_TRUE(Rtti::fIsRunTimeClassId(descriptor.fClassId()));
        EXPECT_EQ(descriptor.mIsSerializable, 0u);
        EXPECT_FALSE(descriptor.fNeedsRelocation()) << "plain values";
    }
}

TEST(MathDescriptors, MembersPointAtTheDescriptorsOfTheirInstances)
{
    const tClassDescriptor& box = fDescriptorOf<tObbd>();
    // Compared by address, because the name "tVector3" would also match the instances of other
    // component types.
    EXPECT_EQ(box.mMembers[0].fType(), &fDescriptorOf<tVec3d>());
    EXPECT_STREQ(box.mMembers[1].mTypeName, "tFixedArray<tVector3<t>,3>");
    EXPECT_EQ(box.mMembers[1].fType(), &fDescriptorOf<tVec3d[3]>());
    EXPECT_EQ(box.mMembers[1].mCount, 1u) << "the axes are one fixed-array value";
    EXPECT_EQ(fDescriptorOf<tVec3d[3]>().mMembers[0].fType(), &fDescriptorOf<tVec3d>());
    // The written text is kept as given, even where it differs from the name of the descriptor it
    // leads to, here "tFixedArray".
    EXPECT_STREQ(fDescriptorOf<tFrustumf>().mMembers[0].mTypeName, "tPlaneArray");
    EXPECT_EQ(fDescriptorOf<tFrustumf>().mMembers[0].fType(), &fDescriptorOf<tPlanef[6]>());
    EXPECT_STREQ(fDescriptorOf<tSpheref>().mMembers[0].mTypeName, "tVector3<t>");
    EXPECT_STREQ(fDescriptorOf<tVec4f>().mMembers[3].mTypeName, "t");
    EXPECT_EQ(fDescriptorOf<tVec4f>().mMembers[3].mIsBuiltIn, 1u);
    // Index 2 is the rotation, because pad0 takes index 1.
    EXPECT_EQ(fDescriptorOf<tPRSXformf>().mMembers[2].fType(), &fDescriptorOf<tQuatf>());
    // A matrix is aligned as its component type, not to a whole row of 16 or 32 bytes.
    EXPECT_EQ(fDescriptorOf<tMat3f>().mAlign, 4u);
    EXPECT_EQ(fDescriptorOf<tMat3d>().mAlign, 8u);
}

// Each test runs in a process of its own: what the registry holds here was built before the
// entry point.
TEST(MathDescriptors, EveryInstanceIsRegisteredAtStartUpWithAnIdOfItsOwn)
{
    // Gathers the results of the walk; it reaches the callback through the context pointer, as the
    // lambda captures nothing.
    struct tSeen
    {
        std::map<std::string, u32> mCountByName;
        // A set drops repeated ids, so two instances sharing one would make the final size too
        // small.
        std::set<Rtti::tClassId> mMathIds;
    } seen;
    Rtti::fDescriptorRegistry().fForEach(
        [](const tClassDescriptor& descriptor, void* context)
        {
            auto& s = *static_cast<tSeen*>(context);
            // Building a std::string from a null pointer is undefined, so a descriptor without a
            // name is counted under the empty string.
            const std::string name = descriptor.mName != nullptr ? descriptor.mName : "";
            ++s.mCountByName[name];
            // The prefixes cover the four vector and two matrix templates. Fixed arrays are left
            // out, so their ids do not enter the total.
            if (name.starts_with("tVector") || name == "tQuaternion" || name == "tPlane" ||
                name == "tSphere" || name == "tAabb" || name == "tObb" || name.starts_with("tMatrix") ||
                name == "tFrustum" || name == "tPRSXform")
            {
                s.mMathIds.insert(descriptor.fClassId());
            }
        },
        &seen);
    const std::map<std::string, u32> expected = {
        {"tVector1", 4}, {"tVector2", 6}, {"tVector3", 6}, {"tVector4", 5}, {"tQuaternion", 2},
        {"tPlane", 2},   {"tSphere", 2},  {"tAabb", 2},    {"tObb", 2},     {"tMatrix3", 2},
        {"tMatrix4", 2}, {"tFrustum", 2}, {"tPRSXform", 1}};
    for (const auto& [name, count] : expected)
    {
        // A name that was never seen reads as 0 here and fails the comparison.
        EXPECT_EQ(seen.mCountByName[name], count) << name;
    }
    // 4 + 6 + 6 + 5 vectors, eight templates with two instances each, and one tPRSXform: 21 + 16 +
    // 1.
    EXPECT_EQ(seen.mMathIds.size(), 38u) << "one run-time id per instance";
    // A lower bound, since other types may register fixed arrays too. The four are the axes and
    // the planes, each for f32 and f64.
    EXPECT_GE(seen.mCountByName["tFixedArray"], 4u) << "the axes and plane arrays are reached";
    EXPECT_EQ(Rtti::fClassIdOf<tVec3f>(), fDescriptorOf<tVec3f>().fClassId());
}
} // namespace
} // namespace Ekr::Math
