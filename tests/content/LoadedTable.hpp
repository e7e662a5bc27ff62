#pragma once

// A data-table file compiled from source text and loaded in place, with its look-ups built as
// a completed load builds them; unloaded when the object goes.

#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <string>
#include <string_view>

namespace Ekr::Testing
{
class tLoadedTable
{
public:
    explicit tLoadedTable(std::string_view source, bool buildLookups = true);
    ~tLoadedTable();
    tLoadedTable(const tLoadedTable&) = delete;
    tLoadedTable& operator=(const tLoadedTable&) = delete;

    bool fOk() const noexcept { return mLoaded; }
    const std::string& fError() const noexcept { return mError; }
    lip::tDataTableFile& fFile() const noexcept
    {
        return *reinterpret_cast<lip::tDataTableFile*>(mImage.fData());
    }

private:
    lip::OwnedImage mImage;
    tPinList mPins;
    std::string mError;
    bool mLoaded = false;
};
} // namespace Ekr::Testing
