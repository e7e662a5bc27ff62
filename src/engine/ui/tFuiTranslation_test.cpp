// Text fields translated at run time: the string id's localised text in UTF-8, from the engine
// heap, and what ids without a text give.

#include "engine/base/localisation/tFakeStringTable_test.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/ui/tFuiSystem.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Ekr
{
namespace
{
using Testing::tEnglishSources;

class FuiTranslation : public ::testing::Test
{
protected:
    FuiTranslation()
    {
        mSources.mTexts = {{"MENU_TITLE", u"Gr\u00f6\u00dfe \u6226"}, {"BLANK", u""}};
        tLocMgr& loc = tLocMgr::fInstance();
        loc.fUnload();
        loc.fSetSources(&mSources);
        loc.fLoadStringTables();
    }
    ~FuiTranslation() override
    {
        tLocMgr::fInstance().fUnload();
        tLocMgr::fInstance().fSetSources(nullptr);
    }

    // The translation as Flash receives it; null when none.
    static bool fTranslate(bool ifKnown, const std::string& id, char*& text, u32& length)
    {
        const auto function = ifKnown ? &tFuiSystem::fTranslateIfKnown : &tFuiSystem::fTranslate;
        return function(nullptr, id.data(), static_cast<u32>(id.size()), &text, &length);
    }

    tEnglishSources mSources;
};

TEST_F(FuiTranslation, IdsBecomeTheirUtf8TextsOrTheManagersAnswer)
{
    struct tCase
    {
        const char* mId;
        bool mIfKnown;
        bool mAnswer;
        const char* mText;
    };
    // "Größe 戦" in UTF-8; an unknown id gets the manager's "@id@"; an empty text comes as null.
    const tCase cases[] = {
        {"MENU_TITLE", false, true,
         "Gr\xc3\xb6\xc3\x9f"
         "e \xe6\x88\xa6"},
        {"MENU_TITLE_LONGER", false, true, "@MENU_TITLE_LONGER@"},
        {"BLANK", false, true, nullptr},
        {"MENU_TITLE", true, true,
         "Gr\xc3\xb6\xc3\x9f"
         "e \xe6\x88\xa6"},
        {"BLANK", true, true, nullptr},
    };
    for (const tCase& test : cases)
    {
        char* text = nullptr;
        u32 length = 99;
        EXPECT_EQ(fTranslate(test.mIfKnown, test.mId, text, length), test.mAnswer) << test.mId;
        if (test.mText == nullptr)
        {
            EXPECT_EQ(text, nullptr) << test.mId;
            EXPECT_EQ(length, 0u) << test.mId;
        }
        else
        {
            ASSERT_NE(text, nullptr) << test.mId;
            EXPECT_EQ(std::string(text, length), test.mText) << test.mId;
        }
        tFuiSystem::fFreeTranslation(nullptr, text, length);
    }

    // Only when asked to know the id first does an unknown one leave the destination alone.
    char sentinel = 'x';
    char* text = &sentinel;
    u32 length = 5;
    EXPECT_FALSE(fTranslate(true, "NOWHERE", text, length));
    EXPECT_EQ(text, &sentinel);
    EXPECT_EQ(length, 5u);
}
} // namespace
} // namespace Ekr
