#pragma once

#include "engine/base/text/tStringPtr.hpp"

#include <memory>

namespace Ekr
{
class tResourceLoadList;

// A named game effect whose scene files stay loaded while a handle lives. Copies share the
// one load list (its count is thread-safe), so a copied record keeps the files as well.
class tGameEffectRef
{
public:
    tGameEffectRef() = default;
    explicit tGameEffectRef(const tStringPtr& name, bool createNow = false);
    // Starts loading every scene file the effect may spawn (at priority 4); once.
    void fCreate();
    const tStringPtr& fName() const noexcept { return mName; }
    bool fEmpty() const noexcept { return mName.fEmpty(); }
    const tResourceLoadList* fLoadList() const noexcept { return mLoadList.get(); }

private:
    tStringPtr mName;
    std::shared_ptr<tResourceLoadList> mLoadList;
};

} // namespace Ekr
