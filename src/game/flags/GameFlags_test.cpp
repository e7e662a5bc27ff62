#include "game/flags/GameFlags.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/script/tScriptTestVm_test.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace Gav
{
namespace
{
using Ekr::s32;
using Ekr::tStringPtr;
using Ekr::u32;

using tToString = const tStringPtr& (*)(u32) noexcept;
using tToValue = s32 (*)(const tStringPtr&) noexcept;

struct tStringCase
{
    const char* mCall;
    tToString mConvert;
    u32 mValue;
    const char* mExpected; // "" for the empty string
};

TEST(GameFlags, ValuesGiveTheirStrings)
{
    const tStringCase cases[] = {
        {"TEAMEnumToString(2)", &TEAMEnumToString, 2, "TEAM_NONE"},
        {"TEAMEnumToValueString(2)", &TEAMEnumToValueString, 2, "NONE"},
        {"TEAMEnumToString(3)", &TEAMEnumToString, 3, ""},
        {"TEAMEnumToValueString(0)", &TEAMEnumToValueString, 0, "0"},
        {"UNIT_ID_DEPEnumToValueString(205)", &UNIT_ID_DEPEnumToValueString, 205,
         "COLDWAR_USA_SUPPORT_HELO_PAD"},
        {"UNIT_ID_DEPEnumToValueString(206)", &UNIT_ID_DEPEnumToValueString, 206, ""},
        {"COMBOEnumToValueString(6)", &COMBOEnumToValueString, 6, "20"},
        {"SURFACE_TYPEEnumToValueString(25)", &SURFACE_TYPEEnumToValueString, 25, "STARPOWER_STARBRIGHT"},
        {"SURFACE_TYPEEnumToValueString(26)", &SURFACE_TYPEEnumToValueString, 26, ""},
        {"AUDIO_TYPE_IDEnumToValueString(0)", &AUDIO_TYPE_IDEnumToValueString, 0, "DEFAULT"},
        {"AUDIO_TYPE_IDEnumToValueString(179)", &AUDIO_TYPE_IDEnumToValueString, 179,
         "VEHICLE_KAISER_GOTHA_AI"},
        {"AUDIO_TYPE_IDEnumToValueString(180)", &AUDIO_TYPE_IDEnumToValueString, 180, ""},
        {"DIFFICULTYEnumToValueString(4)", &DIFFICULTYEnumToValueString, 4, "GENERAL"},
        {"DIFFICULTYEnumToValueString(5)", &DIFFICULTYEnumToValueString, 5, ""},
        {"ON_SCREEN_MESSAGEEnumToString(59)", &ON_SCREEN_MESSAGEEnumToString, 59,
         "ON_SCREEN_MESSAGE_MESSAGE_FINAL_WAVE"},
        {"GAME_CONTROLSEnumToString(24)", &GAME_CONTROLSEnumToString, 24, "GAME_CONTROLS__JUMP"},
        {"GAME_CONTROLSEnumToValueString(69)", &GAME_CONTROLSEnumToValueString, 69, "MENU_LAST_SUBPAGE"},
        {"GAME_CONTROLSEnumToValueString(70)", &GAME_CONTROLSEnumToValueString, 70, ""},
        {"ORVIA_ACCOUNT_STATUSEnumToValueString(0)", &ORVIA_ACCOUNT_STATUSEnumToValueString, 0, "UNKNOWN"},
        {"PLATFORM_TYPEEnumToString(0)", &PLATFORM_TYPEEnumToString, 0, "PLATFORM_TYPE_TUTORIAL"},
        {"PLATFORM_TYPEEnumToString(1)", &PLATFORM_TYPEEnumToString, 1, ""},
        {"TEAMEnumToString(-1 as u32)", &TEAMEnumToString, 0xFFFFFFFFu, ""},
        // The value tables.
        {"AIFLAGEnumToValueString(7)", &AIFLAGEnumToValueString, 7, "SHELL_SHOCKED"},
        {"AIFLAGEnumToValueString(8)", &AIFLAGEnumToValueString, 8, ""},
        {"GAME_EVENTEnumToString(13)", &GAME_EVENTEnumToString, 13, "GAME_EVENT_UNIT_DESTROYED"},
        {"GAME_EVENTEnumToString(61)", &GAME_EVENTEnumToString, 61, ""},
    };
    for (const tStringCase& c : cases)
    {
        const tStringPtr& text = c.mConvert(c.mValue);
        if (*c.mExpected == '\0')
        {
            EXPECT_TRUE(text.fNull()) << c.mCall << " gave " << text;
        }
        else
        {
            EXPECT_EQ(text, tStringPtr(c.mExpected)) << c.mCall;
        }
    }
}

struct tValueCase
{
    const char* mCall;
    tToValue mConvert;
    const char* mText; // null for the null handle
    s32 mExpected;
};

TEST(GameFlags, StringsGiveTheirValues)
{
    // Every look-up goes through a fresh handle of the text, as a data file's string arrives.
    const tValueCase cases[] = {
        {"TEAMValueStringToEnum", &TEAMValueStringToEnum, "NONE", 2},
        {"TEAMValueStringToEnum", &TEAMValueStringToEnum, "1", 1},
        {"TEAMValueStringToEnum", &TEAMValueStringToEnum, "TEAM_NONE", -1},
        {"TEAMValueStringToEnum", &TEAMValueStringToEnum, "none", -1},
        {"TEAMValueStringToEnum", &TEAMValueStringToEnum, nullptr, -1},
        {"TEAMStringToEnum", &TEAMStringToEnum, "TEAM_NONE", 2},
        {"TEAMStringToEnum", &TEAMStringToEnum, "NONE", -1},
        {"UNIT_TYPEValueStringToEnum", &UNIT_TYPEValueStringToEnum, "HERO", 14},
        {"UNIT_TYPEValueStringToEnum", &UNIT_TYPEValueStringToEnum, "TURRETS", -1},
        {"UNIT_TYPEValueStringToRequiredEnum", &UNIT_TYPEValueStringToRequiredEnum, "TURRETS", -1},
        {"UNIT_ID_DEPValueStringToEnum", &UNIT_ID_DEPValueStringToEnum, "TOY_BOX", 102},
        {"UNIT_ID_DEPValueStringToEnum", &UNIT_ID_DEPValueStringToEnum, "BUILD_SITE", 85},
        {"PLAYER_IDValueStringToEnum", &PLAYER_IDValueStringToEnum, "7", 7},
        {"PLAYER_IDValueStringToEnum", &PLAYER_IDValueStringToEnum, "8", -1},
        {"CARGO_INDEXValueStringToEnum", &CARGO_INDEXValueStringToEnum, "1", 0},
        {"CARGO_INDEXValueStringToEnum", &CARGO_INDEXValueStringToEnum, "0", -1},
        {"NAVMESHMODIFIERValueStringToEnum", &NAVMESHMODIFIERValueStringToEnum, "NAVMESHSLOW", 2},
        {"NAVMESHMODIFIERStringToEnum", &NAVMESHMODIFIERStringToEnum, "NAVMESHMODIFIER_NAVMESHSLOW", 2},
        {"NAVMESHMODIFIERStringToRequiredEnum", &NAVMESHMODIFIERStringToRequiredEnum, "NAVMESHSLOW", -1},
        {"COMBOValueStringToEnum", &COMBOValueStringToEnum, "10", 5},
        {"COMBOValueStringToEnum", &COMBOValueStringToEnum, "6", -1},
        {"TARGET_INDEXValueStringToEnum", &TARGET_INDEXValueStringToEnum, "1", 2},
        {"WEAPON_INDEXValueStringToEnum", &WEAPON_INDEXValueStringToEnum, "26", 25},
        {"WEAPON_INDEXValueStringToEnum", &WEAPON_INDEXValueStringToEnum, "0", -1},
        {"AUDIO_TYPE_IDValueStringToEnum", &AUDIO_TYPE_IDValueStringToEnum, "TOYBOX", 71},
        {"AUDIO_TYPE_IDValueStringToEnum", &AUDIO_TYPE_IDValueStringToEnum, "TOY_BOX", -1},
        {"ON_SCREEN_MESSAGEValueStringToEnum", &ON_SCREEN_MESSAGEValueStringToEnum, "30_SECOND_WARNING", 0},
        {"ON_SCREEN_MESSAGEValueStringToEnum", &ON_SCREEN_MESSAGEValueStringToEnum, "MESSAGE_FINAL_WAVE", 59},
        // Equal value strings in different enumerations are unrelated.
        {"MAP_TYPEValueStringToEnum", &MAP_TYPEValueStringToEnum, "SURVIVAL", 3},
        {"GAME_MODE_FLAGSValueStringToEnum", &GAME_MODE_FLAGSValueStringToEnum, "SURVIVAL", 3},
        {"CHALLENGE_MODEValueStringToEnum", &CHALLENGE_MODEValueStringToEnum, "SURVIVAL", 0},
        {"LOCALEValueStringToEnum", &LOCALEValueStringToEnum, "GERMANY", 13},
        {"REGIONValueStringToEnum", &REGIONValueStringToEnum, "GERMANY", 3},
        {"GAME_CONTROLSValueStringToEnum", &GAME_CONTROLSValueStringToEnum, "_JUMP", 24},
        {"GAME_CONTROLSValueStringToEnum", &GAME_CONTROLSValueStringToEnum, "JUMP", -1},
        {"THROTTLEValueStringToEnum", &THROTTLEValueStringToEnum, "10", 10},
        {"PLATFORM_TYPEValueStringToRequiredEnum", &PLATFORM_TYPEValueStringToRequiredEnum, "TUTORIAL", 0},
        // The value tables: the null handle meets the terminator, whose value is 0.
        {"AIFLAGValueStringToEnum", &AIFLAGValueStringToEnum, "HAS_TARGET", 1},
        {"AIFLAGValueStringToEnum", &AIFLAGValueStringToEnum, "SHOCKED", -1},
        {"AIFLAGValueStringToEnum", &AIFLAGValueStringToEnum, nullptr, 0},
        {"AIFLAGStringToEnum", &AIFLAGStringToEnum, "AIFLAG_IN_COVER", 3},
        {"GAME_EVENTStringToEnum", &GAME_EVENTStringToEnum, "GAME_EVENT_REACHED_GOAL_BOX", 59},
        {"GAME_EVENTValueStringToEnum", &GAME_EVENTValueStringToEnum, nullptr, 0},
        {"GAME_EVENTValueStringToEnum", &GAME_EVENTValueStringToEnum, "", -1},
    };
    const Ekr::tLogCapture log;
    for (const tValueCase& c : cases)
    {
        EXPECT_EQ(c.mConvert(tStringPtr(c.mText)), c.mExpected)
            << c.mCall << "(" << (c.mText ? c.mText : "null") << ")";
    }
    EXPECT_EQ(log.fText(), "") << "conversions, the required forms included, report nothing";
}

TEST(GameFlags, EnumeratorsAreTheValues)
{
    static_assert(TEAM_NONE == 2 && UNIT_TYPE_HERO == 14 && GAME_CONTROLS__JUMP == 24);
    static_assert(ON_SCREEN_MESSAGE_30_SECOND_WARNING == 0 && UNIT_ID_DEP_TOY_BOX == 102);
    static_assert(NAVMESHMODIFIER_NAVMESHSOLID == 0 && NAVMESHMODIFIER_NAVMESHCARVE == 1 &&
                  NAVMESHMODIFIER_NAVMESHSLOW == 2);
    static_assert(GAME_EVENT_REACHED_GOAL_BOX == 59 && AIFLAG_SHELL_SHOCKED == 7);
    static_assert(GameFlags::cEnumCount == 95);
}

TEST(GameFlags, ByIdReachesEveryEnumerationAndNothingElse)
{
    EXPECT_EQ(GameFlags::fValueStringToEnumById(26, tStringPtr("WATER")), 11);
    EXPECT_EQ(GameFlags::fEnumToValueStringById(21, 0), tStringPtr("CASUAL"));
    EXPECT_EQ(GameFlags::fEnumToStringById(1, 2), tStringPtr("TEAM_NONE"));
    EXPECT_EQ(GameFlags::fStringToEnumById(72, tStringPtr("GAME_CONTROLS__JUMP")), 24);
    EXPECT_EQ(GameFlags::fStringToRequiredEnumById(72, tStringPtr("GAME_CONTROLS__JUMP")), 24);
    EXPECT_EQ(GameFlags::fValueStringToRequiredEnumById(104, tStringPtr("LINKED")), 2);

    // Ids that name nothing, as data files may hold them.
    const std::set<u32> unused = {0, 7, 10, 17, 28, 37, 40, 83, 84, 102};
    for (const u32 id : {0u, 7u, 10u, 17u, 28u, 37u, 40u, 83u, 84u, 102u, 105u, 0xFFFFFFFFu})
    {
        EXPECT_EQ(GameFlags::fEnumName(id), nullptr) << id;
        EXPECT_TRUE(GameFlags::fEnumToStringById(id, 0).fNull()) << id;
        EXPECT_TRUE(GameFlags::fEnumToValueStringById(id, 0).fNull()) << id;
        EXPECT_EQ(GameFlags::fStringToEnumById(id, tStringPtr("TEAM_0")), -1) << id;
        EXPECT_EQ(GameFlags::fStringToRequiredEnumById(id, tStringPtr("TEAM_0")), -1) << id;
        EXPECT_EQ(GameFlags::fValueStringToEnumById(id, tStringPtr("0")), -1) << id;
        EXPECT_EQ(GameFlags::fValueStringToRequiredEnumById(id, tStringPtr("0")), -1) << id;
    }
    // Every other id up to 104 names an enumeration whose entries convert both ways.
    u32 named = 0;
    for (u32 id = 1; id <= GameFlags::cMaxId; ++id)
    {
        if (unused.count(id) != 0)
        {
            continue;
        }
        ASSERT_NE(GameFlags::fEnumName(id), nullptr) << id;
        ++named;
        const std::string prefix = std::string(GameFlags::fEnumName(id)) + "_";
        const u32 count = GameFlags::fValueCount(id);
        ASSERT_GT(count, 0u) << id;
        for (u32 value = 0; value < count; ++value)
        {
            const tStringPtr& valueString = GameFlags::fEnumToValueStringById(id, value);
            const tStringPtr& fullName = GameFlags::fEnumToStringById(id, value);
            EXPECT_EQ(std::string(fullName.fView()), prefix + std::string(valueString.fView())) << id;
            EXPECT_EQ(GameFlags::fValueStringToEnumById(id, valueString), static_cast<s32>(value)) << id;
            EXPECT_EQ(GameFlags::fStringToEnumById(id, fullName), static_cast<s32>(value)) << id;
        }
        EXPECT_TRUE(GameFlags::fEnumToValueStringById(id, count).fNull()) << id;
    }
    EXPECT_EQ(named, 95u);
    EXPECT_STREQ(GameFlags::fEnumName(78), "NAVMESHMODIFIER");
    EXPECT_EQ(GameFlags::fValueCount(4), 206u);
    EXPECT_EQ(GameFlags::fValueCount(30), 180u);
}

class GameFlagsScript : public Ekr::tScriptTestVm
{
protected:
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        GameFlags::fExportScriptInterface(fVm());
    }
};

TEST_F(GameFlagsScript, TheTableHoldsTheSixConversionsOfEveryEnumeration)
{
    EXPECT_EQ(fEval<Ekr::s32>("(function() { local n = 0; foreach (k, v in GameFlags) { if (typeof v == "
                              "\"function\") ++n; } return n; })()"),
              570);
    EXPECT_EQ(fEval<Ekr::s32>("GameFlags.len()"), 570);
    EXPECT_EQ(fEval<std::string>("GameFlags.DIFFICULTYEnumToValueString(0)"), "CASUAL");
    EXPECT_EQ(fEval<Ekr::s32>("GameFlags.ORVIA_ACCOUNT_STATUSValueStringToRequiredEnum(\"LINKED\")"), 2);
}

TEST_F(GameFlagsScript, ArgumentsAreTruncatedOrTurnedIntoText)
{
    const struct
    {
        const char* mExpression;
        const char* mExpected;
    } strings[] = {
        {"GameFlags.TEAMEnumToString(-1)", ""},         {"GameFlags.TEAMEnumToString(1.9)", "TEAM_1"},
        {"GameFlags.TEAMEnumToString(-0.5)", "TEAM_0"}, {"GameFlags.TEAMEnumToString(-1.0)", ""},
        {"GameFlags.TEAMEnumToString(3)", ""},          {"GameFlags.TEAMEnumToString(1e20)", ""},
        {"GameFlags.TEAMEnumToValueString(2)", "NONE"}, {"GameFlags.TEAMEnumToString(\"2\")", ""},
        {"GameFlags.TEAMEnumToString(null)", ""},       {"GameFlags.TEAMEnumToString()", ""},
    };
    for (const auto& c : strings)
    {
        EXPECT_EQ(fEval<std::string>(c.mExpression), c.mExpected) << c.mExpression;
    }
    const struct
    {
        const char* mExpression;
        Ekr::s32 mExpected;
    } values[] = {
        {"GameFlags.UPGRADE_HEALTHValueStringToEnum(3)", 3},
        {"GameFlags.TEAMValueStringToEnum(\"NONE\")", 2},
        {"GameFlags.TEAMValueStringToEnum(\"none\")", -1},
        {"GameFlags.TEAMStringToEnum(\"TEAM_NONE\")", 2},
        {"GameFlags.TEAMStringToRequiredEnum(\"TEAM_3\")", -1},
        {"GameFlags.TEAMValueStringToEnum()", -1},
    };
    for (const auto& c : values)
    {
        EXPECT_EQ(fEval<Ekr::s32>(c.mExpression), c.mExpected) << c.mExpression;
    }
}
} // namespace
} // namespace Gav
