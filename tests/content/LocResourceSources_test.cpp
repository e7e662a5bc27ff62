/*
 * Runs the localisation manager against files written into a test depot and checks the language
 * choice, the order of string tables, reloading and font installation. The fixture connects the
 * manager to a tLocResourceSources over that depot and records each installed font. The manager,
 * the user locale and the Steam state outlive a single test, so the fixture sets them at the start
 * and puts them back at the end. Each test writes its files first and then asks the manager to
 * load or choose, since that is when the files are read.
 */
#include "ContentDepot.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/resource/localisation/tLocResourceSources.hpp"
#include "engine/resource/localisation/tLocalizationFile.hpp"
#include "engine/resource/localisation/tLocalizationImage_test.hpp"
#include "engine/resource/lip/tByteFile.hpp"
#include "lipwriter/ImageWriter.hpp"
#include "platform/kernel/UserLocale.hpp"
#include "platform/steam/SteamApps.hpp"
#include "platform/steam/SteamClient.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Ekr::Testing
{
namespace
{
using tStrings = std::vector<std::pair<std::string, std::u16string>>;
using tPaths = std::vector<std::pair<std::string, std::string>>;

// Paths of the tables name TrueType fonts.
std::string fLocTableImage(const tStrings& strings, const tPaths& paths)
{
    return fLocalizationImage(strings, paths, 0x7CE467F5);
}

std::string fTrueTypeImage(const std::string& bytes)
{
    lip::ImageWriter writer;
    const u32 root = writer.fRoot<lip::tTtfFile>();
    writer.fFileHeader(Rtti::FixedId::tTtfFile, 0);
    // The array is tied to the mData member of the root, and the call returns the offset at which
    // its bytes start. The loop then fills it byte by byte.
    const u32 data =
        writer.fArray<u8>(root + offsetof(lip::tByteFile, mData), static_cast<u32>(bytes.size()));
    for (u32 i = 0; i < bytes.size(); ++i)
    {
        writer.fWrite<u8>(data + i, static_cast<u8>(bytes[i]));
    }
    const std::vector<u8> image = writer.fFinish();
    // Built from a range, the string keeps zero bytes inside the image, which a C string would cut
    // off.
    return std::string(image.begin(), image.end());
}

// SteamLanguageMap turns the name Steam reports into a row name of Languages. The pirate row
// exists but maps to nothing, which is a different case from a name with no row at all.
constexpr std::string_view cLanguages = R"(
[table Languages]
row      | LanguageIso:s | LocalizationDirectory:Filepath | IsWideLanguage:Bool | IsAsianLanguage:Bool
english  | en            | loc/en                         | false               | false
german   | de            | loc/de                         | false               | false
spanish  | es            |                                | false               | false
french   | fr            | loc/fr                         | false               | false
italian  | it            | loc/it                         | false               | false
japanese | ja            | loc/ja                         | true                | true

[table SteamLanguageMap]
row      | QuorvelLanguage:s
german   | german
japanese | japanese
pirate   |
)";

class LocResourceSources : public tContentDepot
{
protected:
    LocResourceSources() : mSources(mDepot)
    {
        Platform::Steam::Test::fReset();
        // With this locale the tests expect German as the language and Germany as the region. It
        // is also what the choice falls back on when Steam gives no usable language.
        Platform::Test::fSetUserLocale(0x0407, 94);
        // The manager is shared by the whole process, so tables left by an earlier test are
        // dropped before the new sources are attached.
        mManager.fUnload();
        mManager.fSetSources(&mSources);
        // Name and bytes are copied, so the checks do not depend on how long the font's own memory
        // lives.
        mSources.fSetInstallFont(
            [this](const tStringPtr& name, const u8* bytes, u32 size)
            { mInstalled.emplace_back(name.fCStr(), std::string(bytes, bytes + size)); });
    }
    // The tables are unloaded while the sources are still attached. The manager must then let go
    // of mSources, which ends with this object while the manager lives on.
    ~LocResourceSources() override
    {
        mManager.fUnload();
        mManager.fSetSources(nullptr);
        mManager.mLanguage = LANGUAGE_ENGLISH;
        mManager.mRegion = REGION_REST_OF_WORLD;
        Platform::Test::fClearUserLocale();
        Platform::Steam::Test::fReset();
    }

    void fWriteLoc(const std::string& path, const tStrings& strings, const tPaths& paths = {})
    {
        fWriteRaw("data/" + path, fLocTableImage(strings, paths));
    }

    tLocMgr& mManager = tLocMgr::fInstance();
    tLocResourceSources mSources;
    std::vector<std::pair<std::string, std::string>> mInstalled;
};
} // namespace

TEST_F(LocResourceSources, TheChosenLanguagesTablesLoadInOrderWithGameConfigOnTop)
{
    fWriteTable("datatables/languages.tabb", cLanguages);
    fWriteLoc("loc/de/text.locb", {{"Title", u"Belagerung"}, {"Menu_Quit", u"Beenden"}, {"Patched", u"alt"}});
    // This table repeats an id of text.locb and must win, so Patched reads pc and not alt.
    fWriteLoc("loc/de/text_pc.locb", {{"Patched", u"pc"}});
    fWriteLoc("loc/de/text_1.locb", {{"Second", u"zwei"}});
    fWriteLoc("loc/de/gameconfig.locb", {{"Title", u"Belagerung III"}});
    // The tables name fonts with the extension .ttf, while the files in the depot end in .ttfb.
    fWriteLoc("loc/de/res.locb", {},
              {{"Font_Fixed_Small", "gui/font/fixed.ttf"}, {"Font_Fancy_Large", "gui/font/broken.ttf"}});
    fWriteRaw("data/gui/font/fixed.ttfb", fTrueTypeImage("glyphs"));
    fWriteRaw("data/gui/font/broken.ttfb", "not a font image");

    mManager.fLoadStringTables();
    EXPECT_EQ(mManager.fLanguage(), LANGUAGE_GERMAN);
    EXPECT_EQ(mManager.fRegion(), REGION_GERMANY);
    EXPECT_EQ(mManager.fLocalizationDirectory(), tFilePathPtr("loc/de"));
    // The four are text, text_pc, text_1 and gameconfig. The file res.locb holds only font paths
    // and is not counted. Title comes from gameconfig although that name sorts before text, so the
    // order is not alphabetical.
    ASSERT_EQ(mManager.fStringTables().size(), 4u);
    EXPECT_EQ(mManager.fLocString(tStringPtr("Title")).fToCString(), "Belagerung III");
    EXPECT_EQ(mManager.fLocString(tStringPtr("Patched")).fToCString(), "pc");
    EXPECT_EQ(mManager.fLocString(tStringPtr("Second")).fToCString(), "zwei");
    EXPECT_EQ(mManager.fLocString(tStringPtr("Menu_Quit")).fToCString(), "Beenden");

    {
        // A missing id is reported once in the process: a repeated run of the test misses an id
        // of its own.
        static u32 sRun = 0;
        const std::string missing = "Menu_Nowhere" + std::to_string(sRun++);
        tLogCapture log;
        EXPECT_EQ(mManager.fLocString(tStringPtr(missing)).fToCString(), "@" + missing + "@");
        const std::string text = log.fText();
        EXPECT_NE(text.find(missing), std::string::npos) << text;
        // Equal first and last positions mean that the id stands in the log exactly once.
        EXPECT_EQ(text.find(missing), text.rfind(missing)) << "one report: " << text;
        EXPECT_FALSE(mManager.fLocStringExists(tStringPtr(missing)));
    }

    // A depot reload loads the tables again, now with the new text.
    fWriteLoc("loc/de/text_1.locb", {{"Second", u"zwei (neu)"}});
    // A set write time makes the file differ from its first version even if both writes fall
    // within one tick of the clock.
    fSetWriteTime("data/loc/de/text_1.locb", 1000000000);
    const Rtti::tClassId localisation = Rtti::FixedId::tLocalizationFile;
    // The list of one class limits the reload to localisation files. The observers are told
    // afterwards, when the new contents are in place. The count of four then shows that the old
    // tables were replaced and not added to.
    mDepot.fReloadChanged(&localisation, 1);
    mDepot.fNotifyDepotObservers();
    EXPECT_EQ(mManager.fStringTables().size(), 4u);
    EXPECT_EQ(mManager.fLocString(tStringPtr("Second")).fToCString(), "zwei (neu)");

    // The TrueType font that loaded is installed under its slot's name; the one that failed to
    // load keeps its slot but is not installed.
    mManager.fLoadFonts();
    ASSERT_EQ(mInstalled.size(), 1u);
    EXPECT_EQ(mInstalled[0].first, "Font_Fixed_Small");
    EXPECT_EQ(mInstalled[0].second, "glyphs");
    EXPECT_TRUE(mSources.fFont(FONT_FIXED_SMALL));
    EXPECT_TRUE(mSources.fFont(FONT_FANCY_LARGE));
    // The slot holds a resource that did not load, so a caller must test fIsLoaded as well as
    // null. A slot that no table names, such as FONT_SIMPLE_MED, is null.
    EXPECT_FALSE(mSources.fFont(FONT_FANCY_LARGE)->fIsLoaded());
    EXPECT_FALSE(mSources.fFont(FONT_SIMPLE_MED));
    // The manager answers each slot's font resource itself, counted, as debug text takes it.
    const tResourcePtr fixed = mManager.fFontForIndex(FONT_FIXED_SMALL);
    EXPECT_EQ(fixed, mSources.fFont(FONT_FIXED_SMALL));
    EXPECT_TRUE(fixed->fIsLoaded());
    EXPECT_EQ(fixed->fId().mPath, tFilePathPtr("gui/font/fixed.ttfb"));
    EXPECT_FALSE(mManager.fFontForIndex(FONT_SIMPLE_MED));
    // FONT_COUNT is no slot of its own, and asking for it gives null.
    EXPECT_FALSE(mManager.fFontForIndex(FONT_COUNT));
}

TEST_F(LocResourceSources, SteamLanguageAndLanguageFlagsComeFromTheTable)
{
    fWriteTable("datatables/languages.tabb", cLanguages);
    // Steam has to be running before its language counts. The other tests leave it reset and so
    // get the language of the user locale.
    ASSERT_TRUE(Platform::Steam::fInit());
    struct tCase
    {
        const char* mSteam;
        s32 mLanguage;
    };
    // The name pirate has an empty row and klingon has no row, and both fall back to the German
    // user locale. As japanese comes first, the German result also shows that the earlier choice
    // does not linger.
    const tCase cases[] = {
        {"japanese", LANGUAGE_JAPANESE}, {"pirate", LANGUAGE_GERMAN}, {"klingon", LANGUAGE_GERMAN}};
    for (const tCase& c : cases)
    {
        Platform::Steam::Test::fSetGameLanguage(c.mSteam);
        mManager.fChooseLanguage();
        EXPECT_EQ(mManager.fLanguage(), c.mLanguage) << c.mSteam;
    }
    // The loop ended on German, so Japanese is chosen again before its flags and folder are
    // checked.
    Platform::Steam::Test::fSetGameLanguage("japanese");
    mManager.fChooseLanguage();
    EXPECT_TRUE(mManager.fIsWideLanguage());
    EXPECT_TRUE(mManager.fIsAsianLanguage());
    EXPECT_EQ(mManager.fLocalizationDirectory(), tFilePathPtr("loc/ja"));
}

TEST_F(LocResourceSources, WithoutTheLanguageTableTheEnglishFolderIsUsed)
{
    // Replaces the German locale of the fixture. The language still becomes French without any
    // table, but no row gives its folder, so the text is read from loc/en.
    Platform::Test::fSetUserLocale(0x040C, 1);
    fWriteLoc("loc/en/text.locb", {{"Title", u"Siege"}});
    mManager.fLoadStringTables();
    EXPECT_EQ(mManager.fLanguage(), LANGUAGE_FRENCH);
    EXPECT_EQ(mManager.fRegion(), REGION_REST_OF_WORLD);
    EXPECT_EQ(mManager.fLocalizationDirectory(), tFilePathPtr("loc/en"));
    EXPECT_FALSE(mManager.fIsWideLanguage());
    EXPECT_EQ(mManager.fLocString(tStringPtr("Title")).fToCString(), "Siege");
}
} // namespace Ekr::Testing
