/*
 * Tests the choice of language and region, the load order and look-up of string tables, the fonts
 * and the date formats against sources held in memory. The fixture attaches a fresh set of fake
 * sources to the one process-wide manager and detaches it afterwards, so no test sees another's
 * tables. A test fills in the fake's rows, files and platform answers, calls the manager, and then
 * compares both its answers and the calls the fake has logged. The two plain tests need no
 * manager, as they call free functions.
 */
#include "engine/base/localisation/tLocMgr.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/localisation/tDateTime.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/localisation/tFakeStringTable_test.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace Ekr
{
namespace
{
using Testing::tFakeStringTable;
using Testing::tTexts;

// A language table, a folder of tables and the platform's answers, all in memory.
class tFakeSources final : public tLocMgr::tSources
{
public:
    // One row of the language table. Its position in mRows is the language value the manager asks
    // with, so the order of the rows matters.
    struct tRow
    {
        std::string mName;
        std::string mIso;
        std::string mDirectory;
        bool mWide = false;
        bool mAsian = false;
    };

    void fLoadLanguageTable() override { ++mLanguageLoads; }
    tStringPtr fLanguageIso(s32 row) override
    {
        // A row out of range answers null, which the manager has to tolerate as a language the
        // table lacks.
        return fRow(row) ? tStringPtr(fRow(row)->mIso) : tStringPtr();
    }
    tFilePathPtr fLocalizationDirectory(s32 row) override
    {
        return fRow(row) ? tFilePathPtr(fRow(row)->mDirectory) : tFilePathPtr();
    }
    bool fIsWideLanguage(s32 row) override { return fRow(row) && fRow(row)->mWide; }
    bool fIsAsianLanguage(s32 row) override { return fRow(row) && fRow(row)->mAsian; }
    s32 fLanguageRow(const tStringPtr& rowName) override
    {
        for (std::size_t i = 0; i < mRows.size(); ++i)
        {
            if (mRows[i].mName == rowName.fView())
            {
                return static_cast<s32>(i);
            }
        }
        return -1;
    }
    tStringPtr fSteamLanguageTarget(const tStringPtr& steamName) override
    {
        const auto found = mSteamMap.find(std::string(steamName.fView()));
        // Keeps two kinds of miss apart: an unmapped name answers null, a name mapped to ""
        // answers an empty string.
        return found != mSteamMap.end() ? tStringPtr(found->second) : tStringPtr();
    }
    bool fTableExists(const tFilePathPtr& path) override
    {
        return mFiles.count(std::string(path.fView())) != 0;
    }
    tLocMgr::tStringTablePtr fLoadTable(const tFilePathPtr& path) override
    {
        const std::string name(path.fView());
        // Logged before the look-up, so a request for a file that does not exist shows in mLoads
        // too.
        mLoads.push_back(name);
        const auto found = mFiles.find(name);
        if (found == mFiles.end())
        {
            return {};
        }
        // Each table reports into this object's mReports by reference, so a table must not be used
        // after the sources are gone. The pointer returned below takes over the ownership.
        auto* table = new tFakeStringTable(name, found->second, mReports);
        // Indexing the map adds an empty list for a table without paths, so such a table has a
        // path count of 0.
        table->mPaths = mPaths[name];
        return tLocMgr::tStringTablePtr(table);
    }
    bool fLoadFont(s32 slot, const tStringPtr& name, const tFilePathPtr& path) override
    {
        // One line per call, such as "0 Font_Fixed_Small gui\font\fixed.ttf", lets a test compare
        // slot, name, path and order at once.
        mFonts.push_back(std::to_string(slot) + " " + std::string(name.fView()) + " " +
                         std::string(path.fView()));
        return true;
    }
    void fReleaseFonts() override { ++mFontReleases; }
    // No resources here: every slot answers the one null font, and the slots asked are kept.
    const tFontResourcePtr& fFont(s32 slot) const override
    {
        // The method is const in the interface, so the log it writes has to be mutable.
        mFontSlotsAsked.push_back(slot);
        static tNeverDestroyed<tFontResourcePtr> none;
        return none.fGet();
    }
    u32 fUserDefaultLcid() override { return mLcid; }
    s32 fUserNationId() override { return mNation; }
    std::string fSteamGameLanguage() override { return mSteamLanguage; }

    const tRow* fRow(s32 row) const
    {
        // The sign is tested before the cast, which would turn -1 into a huge index. The pointer
        // is good only until mRows changes.
        return row >= 0 && static_cast<std::size_t>(row) < mRows.size() ? &mRows[row] : nullptr;
    }

    std::vector<tRow> mRows;
    std::map<std::string, std::string> mSteamMap;
    std::map<std::string, tTexts> mFiles;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> mPaths;
    std::vector<std::string> mLoads;
    std::vector<std::u16string> mReports;
    std::vector<std::string> mFonts;
    // These defaults give English and North America, so a test sets only what it wants to differ.
    u32 mLcid = 0x0409;
    s32 mNation = 244;
    std::string mSteamLanguage;
    s32 mLanguageLoads = 0;
    s32 mFontReleases = 0;
    mutable std::vector<s32> mFontSlotsAsked;
};

class LocMgr : public ::testing::Test
{
protected:
    LocMgr()
    {
        // Drops what earlier use of the shared manager left behind, before the new sources are
        // attached and can count a release.
        mManager.fUnload();
        mManager.fSetSources(&mSources);
        // Rows 0 to 2 of the language table, as a game might author them.
        mSources.mRows = {
            {"english", "en", "loc\\en", false, false}, {"german", "de", "loc\\de", false, false},
            {"spanish", "es", "", false, false},        {"french", "fr", "loc\\fr", false, false},
            {"italian", "it", "loc\\it", false, false}, {"japanese", "ja", "loc\\ja", true, true}};
    }
    ~LocMgr() override
    {
        // Runs while the sources are still attached and alive: the tables refer to their report
        // list, and the manager passes the font release on to them. Only then is the pointer
        // removed, as mSources dies with the fixture.
        mManager.fUnload();
        mManager.fSetSources(nullptr);
        // Put back by hand because fUnload leaves the language and region alone.
        mManager.mLanguage = LANGUAGE_ENGLISH;
        mManager.mRegion = REGION_REST_OF_WORLD;
    }

    static std::string fNarrow(const tLocalizedString& text) { return text.fToCString(); }

    tLocMgr& mManager = tLocMgr::fInstance();
    tFakeSources mSources;
};
} // namespace

TEST(LocMgrChoice, LocaleIdsGiveLanguages)
{
    struct tCase
    {
        u32 mLcid;
        s32 mLanguage;
    };
    // Covers regional variants, such as 0x0816 beside 0x0416 for Portuguese, and the ways into
    // English: 0x0413 has a primary language without a case, while 0x0004 and 0x1804 are Chinese
    // with sub-languages 0 and 6, outside the known 1 to 5.
    const tCase cases[] = {
        {0x0407, LANGUAGE_GERMAN},
        {0x0C07, LANGUAGE_GERMAN},
        {0x0409, LANGUAGE_ENGLISH},
        {0x040A, LANGUAGE_SPANISH},
        {0x040C, LANGUAGE_FRENCH},
        {0x0410, LANGUAGE_ITALIAN},
        {0x0411, LANGUAGE_JAPANESE},
        {0x0412, LANGUAGE_KOREAN},
        {0x0419, LANGUAGE_RUSSIAN},
        {0x0416, LANGUAGE_PORTUGUESE},
        {0x0816, LANGUAGE_PORTUGUESE},
        {0x0413, LANGUAGE_ENGLISH},
        {0x0404, LANGUAGE_CHINESE_TRADITIONAL},
        {0x0C04, LANGUAGE_CHINESE_TRADITIONAL},
        {0x1404, LANGUAGE_CHINESE_TRADITIONAL},
        {0x0804, LANGUAGE_CHINESE_SIMPLIFIED},
        {0x1004, LANGUAGE_CHINESE_SIMPLIFIED},
        {0x0004, LANGUAGE_ENGLISH},
        {0x1804, LANGUAGE_ENGLISH},
        {0x0000, LANGUAGE_ENGLISH},
    };
    for (const tCase& c : cases)
    {
        // The locale id is printed in hexadecimal, as the table above writes it.
        EXPECT_EQ(fLanguageFromLcid(c.mLcid), c.mLanguage) << std::hex << c.mLcid;
    }
}

TEST(LocMgrChoice, NationIdsGiveRegions)
{
    struct tCase
    {
        s32 mNation;
        s32 mRegion;
    };
    // Besides listed ids, this has three that must reach the default: 1, 32 and the -1 the manager
    // passes without sources.
    const tCase cases[] = {
        {94, REGION_GERMANY},        {183, REGION_EUROPE},       {242, REGION_EUROPE},
        {14, REGION_EUROPE},         {12, REGION_AUSTRALIA},     {134, REGION_KOREA},
        {244, REGION_NORTH_AMERICA}, {39, REGION_NORTH_AMERICA}, {166, REGION_NORTH_AMERICA},
        {122, REGION_ASIA},          {237, REGION_ASIA},         {1, REGION_REST_OF_WORLD},
        {-1, REGION_REST_OF_WORLD},  {32, REGION_REST_OF_WORLD},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(fRegionFromNationId(c.mNation), c.mRegion) << c.mNation;
    }
}

TEST_F(LocMgr, SteamLanguageOverridesTheLocaleAndTheDevVariableOverridesBoth)
{
    // German serves as the base so that a Steam name that fails to resolve can be told from the
    // English default.
    mSources.mLcid = 0x0407;
    mSources.mSteamMap = {{"french", "french"}, {"klingon", ""}, {"latin", "latin"}};
    mManager.fChooseLanguage();
    EXPECT_EQ(mManager.fLanguage(), LANGUAGE_GERMAN) << "no Steam language";
    EXPECT_EQ(mSources.mLanguageLoads, 1);

    struct tCase
    {
        const char* mSteam;
        s32 mLanguage;
    };
    // Each failing name stops at a different step: "klingon" has an empty target, "latin" a target
    // whose row is -1, and "swahili" a null target.
    const tCase cases[] = {
        {"french", LANGUAGE_FRENCH},
        {"klingon", LANGUAGE_GERMAN}, // mapped to nothing
        {"latin", LANGUAGE_GERMAN},   // mapped to a language the table lacks
        {"swahili", LANGUAGE_GERMAN}, // not mapped
    };
    for (const tCase& c : cases)
    {
        mSources.mSteamLanguage = c.mSteam;
        mManager.fChooseLanguage();
        EXPECT_EQ(mManager.fLanguage(), c.mLanguage) << c.mSteam;
    }

    // The Steam language stays valid here, so Italian can only come from the dev variable; 4 is
    // its language value.
    mSources.mSteamLanguage = "french";
    const tScopedDevVar doLanguage("Localization_Override_DoLanguage", "true");
    const tScopedDevVar language("Localization_Override_Language", "4");
    mManager.fChooseLanguage();
    EXPECT_EQ(mManager.fLanguage(), LANGUAGE_ITALIAN);
}

TEST_F(LocMgr, RegionComesFromTheNationUnlessOverridden)
{
    mSources.mNation = 94;
    mManager.fChooseRegion();
    EXPECT_EQ(mManager.fRegion(), REGION_GERMANY);
    // The nation id is still the German one, so the second choice shows that the override wins.
    const tScopedDevVar doValue("Localization_Override_DoValue", "true");
    const tScopedDevVar value("Localization_Override_Value", "5");
    mManager.fChooseRegion();
    EXPECT_EQ(mManager.fRegion(), REGION_KOREA);
}

TEST_F(LocMgr, TablesLoadInOrderAndLaterTablesWin)
{
    mSources.mLcid = 0x0407;
    // "Title" and "Patched" occur in two tables each to show which one wins. There is no "text_2",
    // so "text_pc_2" must stay unread although it exists.
    mSources.mFiles = {
        {"loc\\de\\text.locb", {{"Title", u"Belagerung"}, {"Only_Text", u"text"}, {"Patched", u"alt"}}},
        {"loc\\de\\text_pc.locb", {{"Patched", u"pc"}}},
        {"loc\\de\\text_1.locb", {{"Second", u"zwei"}}},
        {"loc\\de\\text_pc_2.locb", {{"Never", u"never"}}},
        {"loc\\de\\gameconfig.locb", {{"Title", u"Belagerung III"}}},
        {"loc\\de\\res.locb", {}},
    };
    mSources.mPaths["loc\\de\\res.locb"] = {{"Font_Simple_Med", "gui\\font\\simple.fntml"},
                                            {"Logo", "gui\\logo.png"},
                                            {"Font_Fixed_Small", "gui\\font\\fixed.ttf"}};
    mManager.fLoadStringTables();
    EXPECT_EQ(mManager.fLanguage(), LANGUAGE_GERMAN);
    // "text_pc_1" is missing from the log because the manager asks whether a file exists before it
    // loads a numbered table.
    const std::vector<std::string> loads = {"loc\\de\\text.locb", "loc\\de\\text_pc.locb",
                                            "loc\\de\\text_1.locb", "loc\\de\\gameconfig.locb",
                                            "loc\\de\\res.locb"};
    EXPECT_EQ(mSources.mLoads, loads);
    // The four are text, text_pc, text_1 and gameconfig. It is an ASSERT because the look-ups
    // below mean little with another set of tables.
    ASSERT_EQ(mManager.fStringTables().size(), 4u) << "res is not a string table";

    EXPECT_EQ(fNarrow(mManager.fLocString(tStringPtr("Title"))), "Belagerung III");
    EXPECT_EQ(fNarrow(mManager.fLocString(tStringPtr("Patched"))), "pc");
    EXPECT_EQ(fNarrow(mManager.fLocString(tStringPtr("Only_Text"))), "text");
    EXPECT_EQ(fNarrow(mManager.fLocString(tStringPtr("Second"))), "zwei");
    EXPECT_TRUE(mSources.mReports.empty());

    // All four tables miss the id, yet only the one at index 0 may report it.
    EXPECT_EQ(fNarrow(mManager.fLocString(tStringPtr("Nowhere"))), "@Nowhere@");
    EXPECT_EQ(mSources.mReports, std::vector<std::u16string>{u"Nowhere"}) << "one report, by the first table";

    // Filled beforehand so that the failed look-up can be seen to leave it untouched.
    tLocalizedString found = tLocalizedString::fFromCString("unchanged");
    EXPECT_FALSE(mManager.fFindLocString(tStringPtr("Nowhere"), found));
    EXPECT_EQ(fNarrow(found), "unchanged");
    EXPECT_FALSE(mManager.fLocStringExists(tStringPtr("Nowhere")));
    EXPECT_TRUE(mManager.fFindLocString(tStringPtr("Title"), found));
    EXPECT_EQ(fNarrow(found), "Belagerung III");
    EXPECT_TRUE(mManager.fLocStringExists(tStringPtr("Second")));
    EXPECT_EQ(mSources.mReports.size(), 1u) << "finding reports nothing";

    mManager.fLoadFonts();
    // The order is that of the path entries, not of the slots, and "Logo" is passed over because
    // it names no font slot.
    const std::vector<std::string> fonts = {"2 Font_Simple_Med gui\\font\\simple.fntml",
                                            "0 Font_Fixed_Small gui\\font\\fixed.ttf"};
    EXPECT_EQ(mSources.mFonts, fonts);
    // Fonts are asked of the sources by slot; slots out of range, and a manager without
    // sources, answer null without asking.
    for (const s32 slot : {2, 0, -1, 5})
    {
        // Slots 2 and 0 are null only because the fake holds no fonts; the log checked below tells
        // them from -1 and 5, which are turned away earlier.
        EXPECT_FALSE(mManager.fFontForIndex(slot)) << slot;
    }
    EXPECT_EQ(mSources.mFontSlotsAsked, (std::vector<s32>{2, 0}));
    mManager.fSetSources(nullptr);
    EXPECT_FALSE(mManager.fFontForIndex(0));
    mManager.fSetSources(&mSources);
    // Still two entries, so the call made without sources did not reach the fake.
    EXPECT_EQ(mSources.mFontSlotsAsked.size(), 2u);

    // A reload loads the tables again instead of appending to the old ones.
    mSources.mLoads.clear();
    mManager.fOnResourcesReloaded();
    EXPECT_EQ(mSources.mLoads, loads);
    // Eight tables would mean the old list had been kept and appended to.
    EXPECT_EQ(mManager.fStringTables().size(), 4u);
}

TEST_F(LocMgr, WithoutALanguageRowOrTablesTheDefaultsHold)
{
    mSources.mRows.clear();
    // French is chosen from the locale alone, so the language holds even though no row describes
    // it.
    mSources.mLcid = 0x040C;
    EXPECT_EQ(fNarrow(mManager.fLocString(tStringPtr("Title"))), "") << "nothing loaded yet";
    mManager.fLoadStringTables();
    EXPECT_EQ(mManager.fLanguage(), LANGUAGE_FRENCH);
    EXPECT_EQ(mManager.fLocalizationDirectory(), tFilePathPtr("loc/en"));
    EXPECT_FALSE(mManager.fIsWideLanguage());
    EXPECT_FALSE(mManager.fIsAsianLanguage());
    // Only "res" is requested, as it is the one table loaded without asking first whether it
    // exists.
    EXPECT_EQ(mSources.mLoads, std::vector<std::string>{"loc\\en\\res.locb"});
    EXPECT_TRUE(mManager.fStringTables().empty());
    EXPECT_EQ(fNarrow(mManager.fLocString(tStringPtr("Title"))), "");
    // With an empty table list there is no first table to report the id, so the text is empty
    // rather than "@Title@".
    EXPECT_TRUE(mSources.mReports.empty());

    // An empty directory cell also falls back; gameconfig alone takes the first table's role.
    mManager.fUnload();
    mSources.mRows = {{"english", "en", ""}, {"german", "de", ""}, {"spanish", "es", ""}};
    // 0x0C0A keeps 0x0A in its low ten bits, Spanish, whose row exists but names no directory.
    mSources.mLcid = 0x0C0A;
    mSources.mFiles = {{"loc\\en\\gameconfig.locb", {{"Title", u"Siege"}}}};
    mManager.fLoadStringTables();
    EXPECT_EQ(mManager.fLanguage(), LANGUAGE_SPANISH);
    EXPECT_EQ(fNarrow(mManager.fLocString(tStringPtr("Title"))), "Siege");
    // Being the only table, gameconfig stands at index 0 and so does the reporting.
    EXPECT_EQ(fNarrow(mManager.fLocString(tStringPtr("Other"))), "@Other@");
    EXPECT_EQ(mSources.mReports.size(), 1u);
}

TEST_F(LocMgr, LanguageFlagsComeFromTheLanguageRow)
{
    mSources.mLcid = 0x0411;
    mManager.fChooseLanguage();
    // The flags and the directory come from the Japanese row, reached by using the language value
    // as its index.
    EXPECT_TRUE(mManager.fIsWideLanguage());
    EXPECT_TRUE(mManager.fIsAsianLanguage());
    EXPECT_EQ(mManager.fLocalizationDirectory(), tFilePathPtr("loc\\ja"));
    EXPECT_EQ(mManager.fLanguageCode(), tStringPtr("ja"));
}

TEST_F(LocMgr, DatesFillTheTokensOfTheFormat)
{
    // Dates made from fields keep them in any zone without a daylight change that day; UTC has none.
    const char* zone = std::getenv("TZ");
    // Copied at once, because the text getenv points to may not survive the setenv below.
    const std::string savedZone = zone != nullptr ? zone : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the changed variable before any date is built.
    tzset();
    mSources.mFiles = {{"loc\\en\\text.locb",
                        {{"Date_Long", u"{DD}.{MM}.{YYYY} {HH}:{mm}"},
                         {"Date_12", u"{hh} {AMPM}"},
                         {"Date_All", u"{YY}/{MM}/{DD} {hh}:{mm}:{ss} {AMPM} {DD}"}}}};
    mManager.fLoadStringTables();
    tLocalizedString out;
    // The constructor takes the full year and a month counted from 1, so 3 must come out as "03"
    // after the formatter has added its own 1.
    const Time::tDateTime date(2013, 3, 7, 9, 5, 0);
    mManager.fFormatDate(date, tStringPtr("Date_Long"), out);
    EXPECT_EQ(fNarrow(out), "07.03.2013 09:05");
    mManager.fFormatDate(Time::tDateTime(2009, 11, 30, 23, 59, 8), tStringPtr("Date_All"), out);
    // Year 2009 also checks the padding of the short year: 2009 % 100 is 9, written "09".
    EXPECT_EQ(fNarrow(out), "09/11/30 11:59:08 PM 30") << "a token given twice is replaced twice";

    struct tCase
    {
        s32 mHour;
        const char* mExpected;
    };
    // Takes the hours on both sides of midnight and noon, where the twelve-hour clock changes its
    // half or wraps from 12 to 1.
    const tCase cases[] = {{0, "12 AM"},  {1, "01 AM"},  {11, "11 AM"},
                           {12, "12 PM"}, {13, "01 PM"}, {23, "11 PM"}};
    for (const tCase& c : cases)
    {
        mManager.fFormatDate(Time::tDateTime(2013, 3, 7, c.mHour), tStringPtr("Date_12"), out);
        EXPECT_EQ(fNarrow(out), c.mExpected) << c.mHour;
    }
    // A variable that was unset is removed again rather than set to empty. The checks above are
    // all EXPECT, which carry on after a failure, so this restoring is still reached.
    if (zone != nullptr)
    {
        setenv("TZ", savedZone.c_str(), 1);
    }
    else
    {
        unsetenv("TZ");
    }
    tzset();
}
} // namespace Ekr
