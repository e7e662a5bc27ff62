#pragma once

// A string table held in memory for tests: each id's text, or for an id without one the "@id@"
// the localisation files answer, with the id reported to the given list; and the sources of a
// manager that knows English alone with one such table.

#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/localisation/tLocMgr.hpp"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Ekr::Testing
{
using tTexts = std::map<std::string, std::u16string>;

class tFakeStringTable final : public tLocMgr::tStringTable
{
public:
    tFakeStringTable(std::string name, tTexts texts, std::vector<std::u16string>& reports)
        : mName(std::move(name)), mTexts(std::move(texts)), mReports(reports)
    {
    }

    bool fIsLoaded() const override { return true; }
    bool fFind(const tStringPtr& id, std::u16string_view& text) const override
    {
        const auto found = mTexts.find(std::string(id.fView()));
        if (found == mTexts.end())
        {
            return false;
        }
        text = found->second;
        return true;
    }
    std::u16string_view fFindOrReport(const tStringPtr& id) const override
    {
        std::u16string_view text;
        if (fFind(id, text))
        {
            return text;
        }
        mReports.push_back(std::u16string(id.fView().begin(), id.fView().end()));
        mMissing = u"@" + mReports.back() + u"@";
        return mMissing;
    }
    u32 fPathCount() const override { return static_cast<u32>(mPaths.size()); }
    tStringPtr fPathId(u32 index) const override { return tStringPtr(mPaths[index].first); }
    tFilePathPtr fPath(u32 index) const override { return tFilePathPtr(mPaths[index].second); }

    std::string mName;
    tTexts mTexts;
    std::vector<std::pair<std::string, std::string>> mPaths;
    std::vector<std::u16string>& mReports;
    mutable std::u16string mMissing;
};

// English only, with one table of texts, "loc\en\text.locb".
class tEnglishSources final : public tLocMgr::tSources
{
public:
    void fLoadLanguageTable() override {}
    tStringPtr fLanguageIso(s32 row) override { return row == 0 ? tStringPtr("en") : tStringPtr(); }
    tFilePathPtr fLocalizationDirectory(s32 row) override
    {
        return row == 0 ? tFilePathPtr("loc\\en") : tFilePathPtr();
    }
    bool fIsWideLanguage(s32) override { return false; }
    bool fIsAsianLanguage(s32) override { return false; }
    s32 fLanguageRow(const tStringPtr& name) override { return name.fView() == "english" ? 0 : -1; }
    tStringPtr fSteamLanguageTarget(const tStringPtr&) override { return {}; }
    bool fTableExists(const tFilePathPtr& path) override { return path.fView() == "loc\\en\\text.locb"; }
    tLocMgr::tStringTablePtr fLoadTable(const tFilePathPtr& path) override
    {
        return fTableExists(path)
                   ? tLocMgr::tStringTablePtr(new Testing::tFakeStringTable("text", mTexts, mReports))
                   : tLocMgr::tStringTablePtr();
    }
    bool fLoadFont(s32, const tStringPtr&, const tFilePathPtr&) override { return false; }
    void fReleaseFonts() override {}
    const tFontResourcePtr& fFont(s32) const override
    {
        static tNeverDestroyed<tFontResourcePtr> none;
        return none.fGet();
    }
    u32 fUserDefaultLcid() override { return 0x0409; }
    s32 fUserNationId() override { return 244; }
    std::string fSteamGameLanguage() override { return {}; }

    tTexts mTexts;
    // The ids asked for that have no text.
    std::vector<std::u16string> mReports;
};
} // namespace Ekr::Testing
