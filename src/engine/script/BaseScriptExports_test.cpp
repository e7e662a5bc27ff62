/*
 * Runs short scripts against the exported interfaces and compares their results, the captured log
 * and the recorded shell requests with expected values. The fixture registers the engine classes
 * and sets the United States locale before each test. Several tests keep their cases in a table
 * and name the failing script in the message. The log mask, the language and the shell requests
 * are global state, so the tests that touch them put them back or clear them, while TearDown
 * resets the locale.
 */
#include "engine/script/BaseScriptExports.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/script/tScriptTestVm_test.hpp"
#include "platform/shell/Shell.hpp"

namespace Ekr
{
namespace
{
class BaseScriptExports : public tScriptTestVm
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so its VM is there when the engine
        // classes are registered.
        tScriptTestVm::SetUp();
        tLocMgr::fInstance().mLocale = LOCALE_UNITED_STATES;
        fVm().fRegisterEngineClasses();
    }
    void TearDown() override
    {
        // The manager outlives the fixture, so a locale left behind would reach the tests that
        // follow.
        tLocMgr::fInstance().mLocale = LOCALE_NO_LOCALE;
        tScriptTestVm::TearDown();
    }
};

TEST_F(BaseScriptExports, ConstantsOfLogGroupsLanguagesRegionsLocalesAndFonts)
{
    struct tCase
    {
        const char* mName;
        s32 mValue;
    };
    // The count entries show that the closing count is published along with the names.
    // "FONT_COUNT" is the sixth font name and so has the value 5.
    const tCase cases[] = {
        {"LOG_GROUP_NONE", 0},   {"LOG_GROUP_SCRIPT", 8}, {"LOG_GROUP_PATHFINDING", 22},
        {"LANGUAGE_ENGLISH", 0}, {"LANGUAGE_COUNT", 11},  {"LANGUAGE_CHINESE_SIMPLIFIED", 8},
        {"REGION_GERMANY", 3},   {"REGION_COUNT", 7},     {"LOCALE_UNITED_STATES", 36},
        {"LOCALE_COUNT", 38},    {"FONT_FANCY_LARGE", 4}, {"FONT_COUNT", 5},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(fEval<s32>(c.mName), c.mValue) << c.mName;
    }
}

TEST_F(BaseScriptExports, LogFunctionsWriteALineOnlyWhileTheirGroupIsEnabled)
{
    const u64 mask = fLogEnabledMask();
    // Only two groups are on, so the audio lines must not appear. 72 is 64 + 8, and a shift that
    // wrapped at 64 would take it for the script group, which is on here.
    fSetLogEnabledMask((u64(1) << LOG_GROUP_SCRIPT) | (u64(1) << LOG_GROUP_NONE));
    struct tCase
    {
        const char* mScript;
        const char* mLog;
    };
    const tCase cases[] = {
        {"LogOutput(LOG_GROUP_SCRIPT, \"x\", true);", "x\n"},
        {"LogWarning(0, \"y\", false);", "WARNING: y\n"},
        {"LogOutput(LOG_GROUP_AUDIO, \"x\", true); LogWarning(LOG_GROUP_AUDIO, \"y\", true);", ""},
        // An id beyond the table names no group, whatever its low bits say.
        {"LogOutput(72, \"x\", true); LogOutput(-1, \"x\", true);", ""},
        {"BreakPoint(\"z\");", ""},
    };
    for (const tCase& c : cases)
    {
        // Without this the lines of earlier cases would remain, and the cases that expect an empty
        // log would fail.
        mLog.fClear();
        EXPECT_TRUE(fRun(c.mScript)) << c.mScript;
        EXPECT_EQ(mLog.fText(), c.mLog) << c.mScript;
    }
    // A failed EXPECT does not leave the test, so the saved mask is put back in that case too.
    fSetLogEnabledMask(mask);
}

TEST_F(BaseScriptExports, LocStringAndStringUtilInTheCurrentLocale)
{
    struct tCase
    {
        const char* mExpression;
        const char* mText;
    };
    // The placeholder {Name} is filled by "name", so case does not matter there. An integer is
    // inserted plainly, a float with two decimals. Slice(1, 3) on "abcdef" gives the characters at
    // 1, 2 and 3, and 125 seconds are 2 * 60 + 5, hence 2:05.
    const tCase cases[] = {
        {"LocString.LocalizeNumber(-1234567).ToCString()", "-1,234,567"},
        {"LocString.LocalizeNumber(1234.5).ToCString()", "1,234.5"},
        {"LocString.LocalizeNumber(\"12\").ToCString()", "(null) loc string"},
        {"LocString.ConstructMoneyString(\"12345\").ToCString()", "$12,345"},
        {"(LocString.FromCString(\"ab\") % \"cd\" % LocString.FromCString(\"e\")).ToCString()", "abcde"},
        {"LocString.FromCString(\"ab\").JoinWithCString(\"c\").JoinWithLocString(LocString.FromCString(\"d\")"
         ")"
         ".ToCString()",
         "abcd"},
        {"LocString.FromCString(\"Hi {Name}, {N}\").Replace(\"name\", LocString.FromCString(\"Bo\"))"
         ".Replace(\"N\", 3).ToCString()",
         "Hi Bo, 3"},
        {"LocString.FromCString(\"a{V}\").Replace(\"V\", 2.5).ToCString()", "a2.50"},
        {"LocString.FromCString(\"a{V}\").ReplaceCString(\"V\", \"b\").ToCString()", "ab"},
        {"LocString.FromCString(\"abcdef\").Slice(1, 3).ToCString()", "bcd"},
        {"LocString.ConstructTimeString(125.0, false).ToCString()", "2:05"},
        {"StringUtil.AddCommaEvery3Digits(\"1234567\")", "1,234,567"},
        {"StringUtil.FloatToString(2.5, 2)", "2.50"},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(fEval<std::string>(c.mExpression), c.mText) << c.mExpression;
    }
    // A default-constructed text counts 0, while the empty string counts 1 and "abc" counts 3 + 1.
    EXPECT_EQ(fEval<s32>("LocString().Length()"), 0);
    EXPECT_EQ(fEval<s32>("LocString.EmptyString().Length()"), 1);
    EXPECT_EQ(fEval<s32>("LocString.FromCString(\"abc\").Length()"), 4);
    EXPECT_TRUE(fEval<bool>("LocString.FromCString(\"a b\").IsWhiteSpace(1)"));
    // "_cmp" answers 1 for equal texts and 0 for different ones; it is no three-way order, so
    // equal texts compare as greater.
    EXPECT_TRUE(fEval<bool>("LocString.FromCString(\"a\") > LocString.FromCString(\"a\")"));
    // Different texts give 0, which Squirrel reads as equal: `>` fails and `<=` holds, even for
    // "b" and "a".
    EXPECT_FALSE(fEval<bool>("LocString.FromCString(\"a\") > LocString.FromCString(\"b\")"));
    EXPECT_TRUE(fEval<bool>("LocString.FromCString(\"b\") <= LocString.FromCString(\"a\")"));
    // The separators swap without a new VM or a new export, because they are looked up at each
    // call. TearDown resets the locale.
    tLocMgr::fInstance().mLocale = LOCALE_GERMANY;
    EXPECT_EQ(fEval<std::string>("StringUtil.AddCommaEvery3Digits(\"1234567\")"), "1.234.567");
    EXPECT_EQ(fEval<std::string>("LocString.LocalizeNumber(1234.5).ToCString()"), "1.234,5");
}

TEST_F(BaseScriptExports, OpenUrlHandsOnlyWebAddressesToTheDesktop)
{
    Platform::fClearShellRequests();
    EXPECT_EQ(fEval<std::string>("typeof OsUtil.OpenUrl(\"https://example.org/a b\")"), "null");
    EXPECT_TRUE(fRun("OsUtil.OpenUrl(\"file:///etc/passwd\"); OsUtil.OpenUrl(\"/bin/sh\");"));
    // Only the https address was handed on, with its space unchanged. The file address and the
    // bare path left no request, and the log holds a warning.
    EXPECT_EQ(Platform::fShellRequests(), std::vector<std::string>{"https://example.org/a b"});
    EXPECT_NE(mLog.fText().find("WARNING: OsUtil.OpenUrl"), std::string::npos);
    Platform::fClearShellRequests();
}

TEST_F(BaseScriptExports, LocMgrIsTheOneManager)
{
    tLocMgr::fInstance().mLanguage = LANGUAGE_GERMAN;
    EXPECT_EQ(fEval<s32>("LocMgr.Language()"), LANGUAGE_GERMAN);
    EXPECT_TRUE(fEval<bool>("LocMgr.Language() == LANGUAGE_GERMAN"));
    EXPECT_EQ(fEval<s32>("LocMgr.Locale()"), LOCALE_UNITED_STATES);
    EXPECT_EQ(fEval<s32>("LocMgr.LocStringExists(\"missing\")"), 0);
    // An unknown id still gives a usable LocString, whose length of 1 is that of an empty text.
    EXPECT_EQ(fEval<s32>("LocMgr.LocString(\"missing\").Length()"), 1);
    tLocMgr::fInstance().mLanguage = LANGUAGE_ENGLISH;
    mLog.fClear();
    // `call` puts a LocString in the place of `this`. The binder has to refuse it before native
    // code reads it as a tLocMgr, so the run fails and the log names the reason.
    EXPECT_FALSE(fRun("LocMgr.Language.call(LocString(), 1);"));
    EXPECT_NE(mLog.fText().find("'this' is an instance of another class!"), std::string::npos);
}

TEST_F(BaseScriptExports, EnumNamesPublishFullNamesWithTheirValues)
{
    const char* const names[] = {"Off", "On"};
    // The prefix and an underscore go before each name, and the value is the position: SWITCH_Off
    // is 0 and SWITCH_On is 1.
    tEnumNames enumeration("SWITCH", names, 2);
    tScriptTable table(fSq());
    fPublishEnumNames(enumeration, table);
    // The table is bound under a name of its own so that script can read the values back through
    // it and not through the constant table.
    fVm().fRootTable().fBind("Switch", table);
    EXPECT_EQ(fEval<s32>("Switch.SWITCH_On"), 1);
    EXPECT_EQ(fEval<s32>("Switch.SWITCH_Off"), 0);
}
} // namespace
} // namespace Ekr
