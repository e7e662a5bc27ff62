/*
 * Ties each 3D UI element to a render view and keeps two process-wide lists, one of the live
 * elements and one of their views. Construction and destruction maintain the first list; spawning
 * and deleting maintain the second through fCreateRenderItem and fRemoveRenderItem. The view list
 * holds counted pointers, so a view lives until both the list and its element let go of it.
 */
#include "game/hud/t3DUI.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "game/hud/base/tHudServices.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>
#include <string>

namespace Gav::Gui
{
namespace
{
// Read when a view is made: switching it later leaves the colour of existing views as it was.
Ekr::tDevVarBool gShowBackground("Game_UI_3D_ShowBackground", false);

// Never destroyed: elements may go after the statics.
std::vector<t3DUI*>& fAllList() noexcept
{
    static auto* const all = new std::vector<t3DUI*>();
    return *all;
}
std::vector<t3DUI::tRenderItemPtr>& fItemList() noexcept
{
    static auto* const items = new std::vector<t3DUI::tRenderItemPtr>();
    return *items;
}

// Removes the first entry equal to the value by moving the last entry into its place.
template <class T, class V>
void fEraseSwap(std::vector<T>& list, const V& value)
{
    // Order is given up to avoid shifting: removing A from [A, B, C] leaves [C, B]. A value that
    // is not listed changes nothing.
    const auto found = std::find(list.begin(), list.end(), value);
    if (found == list.end())
    {
        return;
    }
    // The last entry is simply popped; moving it onto itself first could empty it.
    if (found != list.end() - 1)
    {
        *found = std::move(list.back());
    }
    list.pop_back();
}

std::string fGetTexturePath(t3DUI& element)
{
    return element.fTexturePath().fCStr();
}
void fSetTexturePathText(t3DUI& element, const char* path)
{
    element.fSetTexturePath(Ekr::tFilePathPtr(path));
}
} // namespace

const Ekr::tLogicClassToken t3DUI::cClassToken{"t3DUI"};

t3DUI::t3DUI()
{
    fAllList().push_back(this);
}

// Also covers an element destroyed without fOnDelete; after fOnDelete the first call finds no view
// and returns.
t3DUI::~t3DUI()
{
    fRemoveRenderItem();
    fEraseSwap(fAllList(), this);
}

Ekr::tLogic* t3DUI::fQueryDerived(const Ekr::tLogicClassToken& token)
{
    // Tokens are compared by address, so another token with the same text does not match.
    return &token == &cClassToken ? this : tLogic::fQueryDerived(token);
}

void t3DUI::fOnSpawn()
{
    if (mTexturePath.fEmpty())
    {
        return;
    }
    fCreateRenderItem();
}

void t3DUI::fOnDelete()
{
    fRemoveRenderItem();
    fRunListRemoveAll();
}

void t3DUI::fCreateRenderItem()
{
    // The screen is looked up before the old view goes, so a call without a screen leaves an
    // earlier view in place.
    Ekr::Gfx::tScreen* const screen = tHudServices::fGet().fAppScreen();
    if (screen == nullptr)
    {
        return;
    }
    fRemoveRenderItem();
    mRenderItem = new Ekr::Gfx::t3DUIRenderView();
    mRenderItem->fSetup(*screen, Ekr::tResourcePtr(), Ekr::Math::tMat3f::cIdentity, mTexturePath);
    if (gShowBackground)
    {
        mRenderItem->mBackgroundColor = fBackgroundColor();
    }
    fItemList().push_back(mRenderItem);
}

void t3DUI::fRemoveRenderItem()
{
    if (!mRenderItem)
    {
        return;
    }
    // The pointer is the key for finding the list entry, so the entry has to go before the pointer
    // is released.
    fEraseSwap(fItemList(), mRenderItem);
    mRenderItem.fRelease();
}

t3DUI* t3DUI::fFind(const Ekr::tFilePathPtr& path) noexcept
{
    for (t3DUI* const element : fAllList())
    {
        if (element->mTexturePath == path)
        {
            return element;
        }
    }
    return nullptr;
}

// This is the live list itself: making or destroying an element while walking it invalidates the
// iterators.
const std::vector<t3DUI*>& t3DUI::fAll() noexcept
{
    return fAllList();
}

Ekr::Math::tVec4f t3DUI::fBackgroundColor() noexcept
{
    return gShowBackground ? Ekr::Math::tVec4f(1.0f, 0.0f, 0.0f, 0.5f)
                           : Ekr::Math::tVec4f(0.0f, 0.0f, 0.0f, 0.0f);
}

const std::vector<t3DUI::tRenderItemPtr>& t3DUI::fRenderItems() noexcept
{
    return fItemList();
}

void t3DUI::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Gui").fBind(
        "t3DUI",
        Ekr::tScriptDerivedClass<t3DUI, Ekr::tLogic, Ekr::tScriptCountedAlloc<t3DUI>>(vm.fVm()).fProp(
            "TexturePath", &fGetTexturePath, &fSetTexturePathText));
}
} // namespace Gav::Gui
