#pragma once

// A string table held in memory for tests: each id's text, or for an id without one the "@id@"
// the localisation files answer, with the id reported to the given list.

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
} // namespace Ekr::Testing
