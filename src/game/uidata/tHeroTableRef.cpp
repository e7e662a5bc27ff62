#include "game/uidata/tHeroTableRef.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/rtti/FixedClassIds.hpp"

namespace Gav
{
Ekr::u32 tHeroTableRef::fTableKind(const Ekr::tStringPtr& name) noexcept
{
    static const Ekr::tStringPtr cNames[] = {
        Ekr::tStringPtr("p0"), Ekr::tStringPtr("p1"), Ekr::tStringPtr("p2"), Ekr::tStringPtr("e0"),
        Ekr::tStringPtr("e1"), Ekr::tStringPtr("e2"), Ekr::tStringPtr("t0"), Ekr::tStringPtr("tu"),
        Ekr::tStringPtr("w"),  Ekr::tStringPtr("v"),  Ekr::tStringPtr("vu"), Ekr::tStringPtr(),
    };
    for (Ekr::u32 kind = 0; kind < std::size(cNames); ++kind)
    {
        if (cNames[kind] == name)
        {
            return kind;
        }
    }
    return cWaveUnits;
}

const Ekr::lip::tDataTableFile* tHeroTableRef::fFile() const
{
    if (!mFile)
    {
        return nullptr;
    }
    if (mFile->fIsLoading())
    {
        mFile->fBlockUntilLoaded();
    }
    return mFile->fFileAs<Ekr::lip::tDataTableFile>(Ekr::Rtti::FixedId::tDataTableFile);
}
} // namespace Gav
