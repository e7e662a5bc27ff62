#include "engine/base/debug/ScriptCallStack.hpp"
#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/resource/localisation/tLocalizationFile.hpp"
#include "engine/resource/localisation/tLocalizationImage_test.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/lip/tHandleTable.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Ekr
{
namespace
{
using lip::tLocalizationFile;
using tPairs = std::vector<std::pair<std::string, std::u16string>>;

// A ".locb" image with the strings and paths in the given order (paths name textures).
std::string fLocFile(const tPairs& strings, const std::vector<std::pair<std::string, std::string>>& paths)
{
    return Testing::fLocalizationImage(strings, paths, 0x84E879BE);
}

class Localization : public ::testing::Test, public tTempFolder
{
protected:
    Localization()
    {
        fSetFileReaderLevelCount(5);
        mProvider = new tFolderResourceProvider([](std::function<void()>) {});
        mProvider->fSetRoot(tFilePathPtr("data"));
        mDepot.fAddProvider(tResourceProviderPtr(mProvider.fGetRawPtr()));
        mLiveHandles = tHandleTable::fInstance().fLiveCount();
    }
    ~Localization() override
    {
        mLoaded.clear();
        EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), mLiveHandles) << "the maps go with their tables";
    }

    tLocalizationFile& fLoad(const std::string& name, const std::string& bytes)
    {
        fWriteRaw("data/" + name, bytes);
        const tResourcePtr resource =
            mDepot.fQueryLoadBlock({Rtti::FixedId::tLocalizationFile, tFilePathPtr(name)}, nullptr);
        EXPECT_TRUE(resource && resource->fIsLoaded());
        mLoaded.push_back(resource);
        return *resource->fFileAs<tLocalizationFile>(Rtti::FixedId::tLocalizationFile);
    }

    tRefCounterPtr<tFolderResourceProvider> mProvider;
    tResourceDepot mDepot;
    std::vector<tResourcePtr> mLoaded;
    u32 mLiveHandles = 0;
};
} // namespace

TEST_F(Localization, TextsAndPathsByIdWithMissingIdsMarked)
{
    tLocalizationFile& table = fLoad(
        "en.locb",
        fLocFile({{"Menu_Start", u"Start"}, {"Menu_Quit", u"Quit \u00e9"}, {"Menu_Start", u"Second start"}},
                 {{"Logo", "textures\\logo_en.pngb"}}));
    EXPECT_EQ(fLocalizedText(table, tStringPtr("Menu_Start")), u"Start") << "the first of two entries wins";
    EXPECT_EQ(fLocalizedText(table, tStringPtr("Menu_Quit")), u"Quit \u00e9");
    EXPECT_EQ(fFindStringIndex(table, tStringPtr("Menu_Quit")), 1);
    EXPECT_EQ(fStringAt(table, 2), u"Second start");
    EXPECT_EQ(fStringAt(table, 3), u"");
    EXPECT_EQ(fFindStringIndex(table, tStringPtr("Nope")), -1);

    const std::u16string_view missing = fLocalizedText(table, tStringPtr("Menu_Nope"));
    EXPECT_EQ(missing, u"@Menu_Nope@");
    EXPECT_EQ(fLocalizedText(table, tStringPtr("Menu_Nope")).data(), missing.data()) << "one cached text";
    {
        const tScopedDevVar showIds("Resources_Localization_ShowIdsInsteadOfStrings", "true");
        EXPECT_EQ(fLocalizedText(table, tStringPtr("Menu_Start")), u"@Menu_Start@");
    }

    EXPECT_EQ(fPath(table, tStringPtr("Logo")).fView(), "textures\\logo_en.pngb");
    EXPECT_EQ(fPathAt(table, 0), fPath(table, tStringPtr("Logo")));
    EXPECT_EQ(fPathIdAt(table, 0), tStringPtr("Logo"));
    EXPECT_TRUE(fPath(table, tStringPtr("Nope")).fNull());
    EXPECT_EQ(fFindPathIndex(table, tStringPtr("Nope")), -1);
    EXPECT_STREQ(tLocalizationFile::fCompiledExtension(), ".locb");
}

// The text made for a missing id stays that id's: the id is not freed and handed to another
// text while the made text answers for it (before, a later text took the freed id and was
// answered the earlier text's "@...@").
TEST_F(Localization, AMissingTextBelongsToItsTextNotToAReusedId)
{
    tLocalizationFile& table = fLoad("en.locb", fLocFile({{"Menu_Start", u"Start"}}, {}));
    EXPECT_EQ(fLocalizedText(table, tStringPtr("Missing_Once_A")), u"@Missing_Once_A@");
    EXPECT_EQ(fLocalizedText(table, tStringPtr("Missing_Once_B")), u"@Missing_Once_B@");
    const tStringPtr a("Missing_Once_A");
    EXPECT_EQ(fLocalizedText(table, a), u"@Missing_Once_A@");
}

// A missing id is named once in the log, however often it is asked for; each other missing id
// is named too, and an id shown in place of its text is no miss.
TEST_F(Localization, EachMissingIdIsNamedOnce)
{
    // Named once in the process: a repeated run of the test misses ids of its own.
    static u32 sRun = 0;
    const std::string run = std::to_string(sRun++);
    const tStringPtr a("Named_Once_A" + run);
    const tStringPtr b("Named_Once_B" + run);
    const std::u16string runText(run.begin(), run.end());
    tLocalizationFile& table = fLoad("en.locb", fLocFile({{"Menu_Start", u"Start"}}, {}));
    tLogCapture log;
    {
        const tScopedDevVar showIds("Resources_Localization_ShowIdsInsteadOfStrings", "true");
        fLocalizedText(table, a);
    }
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(fLocalizedText(table, a), u"@Named_Once_A" + runText + u"@");
    }
    EXPECT_EQ(fLocalizedText(table, b), u"@Named_Once_B" + runText + u"@");
    fLocalizedText(table, b);
    EXPECT_EQ(fLocalizedText(table, tStringPtr("Menu_Start")), u"Start");
    const std::string named = "Warning: no localised string \"Named_Once_A" + run + "\"\n" +
                              "Warning: no localised string \"Named_Once_B" + run + "\"\n";
    EXPECT_EQ(log.fText(), named);
}

// A missing id writes the script call stack that asked for it (while the switch is on); a
// found id, or ids shown in place of texts, write none.
TEST_F(Localization, AMissingIdWritesTheScriptCallStack)
{
    static int writes = 0;
    writes = 0;
    fSetScriptCallStackWriter([] { ++writes; });
    tLocalizationFile& table = fLoad("en.locb", fLocFile({{"Menu_Start", u"Start"}}, {}));
    EXPECT_EQ(fLocalizedText(table, tStringPtr("Menu_Start")), u"Start");
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(fLocalizedText(table, tStringPtr("Menu_Gone")), u"@Menu_Gone@");
    EXPECT_EQ(writes, 1);
    fLocalizedText(table, tStringPtr("Menu_Gone"));
    EXPECT_EQ(writes, 2) << "every miss, also of an id already missed";
    {
        const tScopedDevVar off("Resources_Localization_Errors_ShowCallstacks", "false");
        fLocalizedText(table, tStringPtr("Menu_Gone"));
    }
    {
        const tScopedDevVar showIds("Resources_Localization_ShowIdsInsteadOfStrings", "true");
        fLocalizedText(table, tStringPtr("Menu_Other"));
    }
    EXPECT_EQ(writes, 2);
    fSetScriptCallStackWriter(nullptr);
}

TEST_F(Localization, AnEmptyTableAndAMergedOne)
{
    const tLocalizationFile& empty = fLoad("empty.locb", fLocFile({}, {}));
    EXPECT_EQ(fLocalizedText(empty, tStringPtr("Title")), u"@Title@");

    tLocalizationFile& base = fLoad("base.locb", fLocFile({{"Title", u"Siege"}, {"Only_Base", u"base"}}, {}));
    const tLocalizationFile& patch =
        fLoad("patch.locb",
              fLocFile({{"Title", u"Siege II"}, {"Title", u"Siege III"}}, {{"Map", "maps\\one.ekrb"}}));
    fMerge(base, patch);
    EXPECT_EQ(fLocalizedText(base, tStringPtr("Title")), u"Siege III") << "the other table, its last entry";
    EXPECT_EQ(fLocalizedText(base, tStringPtr("Only_Base")), u"base");
    EXPECT_EQ(fPath(base, tStringPtr("Map")).fView(), "maps\\one.ekrb");
    EXPECT_EQ(fFindStringIndex(base, tStringPtr("Title")), -1) << "its entry lies in the other table";
}
} // namespace Ekr
