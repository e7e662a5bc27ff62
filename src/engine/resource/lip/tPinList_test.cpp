#include "engine/resource/lip/tPinList.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr
{
namespace
{
// Pins `count` texts of each kind named after `stem` and returns their ids, strings first.
std::vector<u32> fPinTexts(tPinList& pins, const std::string& stem, u32 count)
{
    std::vector<u32> ids;
    for (u32 i = 0; i < count; ++i)
    {
        u32 id = 0;
        EXPECT_TRUE(pins.fPin(tStringPtr(stem + std::to_string(i)), id));
        ids.push_back(id);
    }
    for (u32 i = 0; i < count; ++i)
    {
        u32 id = 0;
        EXPECT_TRUE(pins.fPin(tFilePathPtr(stem + "/path" + std::to_string(i)), id));
        ids.push_back(id);
    }
    return ids;
}

// The first ids of each kind lie in the list and the rest in a block: every pin holds one
// reference whatever the count, a take-over moves them all (into an empty list or behind the
// pins already there) and the release gives each back once.
TEST(PinList, PinsHoldOneReferenceEachInPlaceAndBeyond)
{
    for (const u32 count : {0u, 1u, 4u, 5u, 13u})
    {
        for (const u32 alreadyHeld : {0u, 3u, 6u})
        {
            const std::string stem =
                "PinList.case" + std::to_string(count) + "." + std::to_string(alreadyHeld);
            // One handle of each text held outside the lists: its count shows the pins.
            std::vector<tStringPtr> strings;
            std::vector<tFilePathPtr> paths;
            for (u32 i = 0; i < count; ++i)
            {
                strings.emplace_back(stem + std::to_string(i));
                paths.emplace_back(stem + "/path" + std::to_string(i));
            }
            tPinList target;
            const std::vector<u32> before = fPinTexts(target, stem + ".held", alreadyHeld);
            {
                tPinList prepared;
                const std::vector<u32> ids = fPinTexts(prepared, stem, count);
                ASSERT_EQ(prepared.fCount(), 2 * count);
                for (u32 i = 0; i < count; ++i)
                {
                    EXPECT_EQ(ids[i], strings[i].fId());
                    EXPECT_EQ(ids[count + i], paths[i].fId());
                    EXPECT_EQ(strings[i].fRefCount(), 2);
                    EXPECT_EQ(paths[i].fRefCount(), 2);
                }
                ASSERT_TRUE(target.fTakeOver(prepared));
                EXPECT_EQ(prepared.fCount(), 0u);
            }
            EXPECT_EQ(target.fCount(), 2 * (count + alreadyHeld)) << stem;
            for (u32 i = 0; i < count; ++i)
            {
                EXPECT_EQ(strings[i].fRefCount(), 2) << stem << " " << i;
                EXPECT_EQ(paths[i].fRefCount(), 2) << stem << " " << i;
            }
            target.fReleaseAll();
            EXPECT_EQ(target.fCount(), 0u);
            for (u32 i = 0; i < count; ++i)
            {
                EXPECT_EQ(strings[i].fRefCount(), 1) << stem << " " << i;
                EXPECT_EQ(paths[i].fRefCount(), 1) << stem << " " << i;
            }
            EXPECT_FALSE(tStringPtr::fInternTable().fContains(stem + ".held0"));
        }
    }
}
} // namespace
} // namespace Ekr
