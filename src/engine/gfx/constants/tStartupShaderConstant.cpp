/*
 * Keeps one program-wide list of the living start-up constants. Construction adds the object's
 * address, destruction takes it out, and the searches walk the list under the same lock. The list
 * does not own the constants, so a pointer found here is good only while its constant lives.
 */
#include "engine/gfx/constants/tStartupShaderConstant.hpp"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
struct tList
{
    std::mutex mLock;
    std::vector<const tStartupShaderConstant*> mConstants;
};

// Never destroyed: constants of other files are destroyed at exit in any order.
tList& fList() noexcept
{
    // Made by whichever constant is constructed first, so the order in which files are initialised
    // does not matter.
    static tList* const list = new tList;
    return *list;
}
} // namespace

tStartupShaderConstant::tStartupShaderConstant(s32 buffer, const tShaderConstantType* type, const char* name,
                                               u32 id)
    : tShaderConstant(buffer, type, name, id)
{
    tList& list = fList();
    std::lock_guard<std::mutex> lock(list.mLock);
    list.mConstants.push_back(this);
}

tStartupShaderConstant::~tStartupShaderConstant()
{
    tList& list = fList();
    std::lock_guard<std::mutex> lock(list.mLock);
    // Keeps the order of the others, on which the searches depend: of two constants with one id,
    // the earlier listed is found.
    list.mConstants.erase(std::remove(list.mConstants.begin(), list.mConstants.end(), this),
                          list.mConstants.end());
}

const tShaderConstant* tStartupShaderConstant::fFind(u32 id) noexcept
{
    tList& list = fList();
    std::lock_guard<std::mutex> lock(list.mLock);
    for (const tStartupShaderConstant* constant : list.mConstants)
    {
        if (constant->mLocalId == id)
        {
            return constant;
        }
    }
    return nullptr;
}

const tShaderConstant* tStartupShaderConstant::fFindByName(const tStringPtr& name) noexcept
{
    tList& list = fList();
    std::lock_guard<std::mutex> lock(list.mLock);
    for (const tStartupShaderConstant* constant : list.mConstants)
    {
        if (constant->mName == name)
        {
            return constant;
        }
    }
    return nullptr;
}

u32 tStartupShaderConstant::fCount() noexcept
{
    tList& list = fList();
    std::lock_guard<std::mutex> lock(list.mLock);
    return static_cast<u32>(list.mConstants.size());
}
} // namespace Ekr::Gfx
