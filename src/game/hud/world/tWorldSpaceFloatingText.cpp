/*
 * Runs the life of a floating text: fUpdate ages, moves, scales and fades the texts of all its
 * users together, once per pre-render pass. Size follows from age or flight time, while alpha is
 * kept in the texts themselves and changes by mAlphaRate. Setting a text starts the fade-in;
 * passing the lifetime turns the rate negative, and once no text is left visible the entity
 * deletes itself, unless mFadeAtEnd is 0. With the default values that takes about 3.5 seconds.
 */
#include "game/hud/world/tWorldSpaceFloatingText.hpp"

#include "game/hud/base/HudScriptClass.hpp"
#include "game/hud/base/tHudServices.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/render/tViewport.hpp"

#include <algorithm>
#include <string>

namespace Gav
{
namespace
{
Ekr::tDevVarBool gShowFloating("TrailerControls_RenderableCanvas_World2ScreenSpaceText_Floating_Show", true);
} // namespace

// The rise speed falls between 2 and 6 units per second, so texts that start together spread out.
tWorldSpaceFloatingText::tWorldSpaceFloatingText(Ekr::tUser* user, Ekr::s32 fontIndex, Ekr::f32 drift)
    : mRiseSpeed(2.0f + 4.0f * Ekr::tRandom::fObjectiveRand().fFloatZeroToOne()), mDrift(drift), mUser(user)
{
    fAddTextFor(user, fontIndex);
}

tWorldSpaceFloatingText::tWorldSpaceFloatingText(const tUserList& users, Ekr::s32 fontIndex, Ekr::f32 drift)
    : mRiseSpeed(2.0f + 4.0f * Ekr::tRandom::fObjectiveRand().fFloatZeroToOne()), mDrift(drift)
{
    for (const Ekr::tRefCounterPtr<Ekr::tUser>& user : users)
    {
        fAddTextFor(user.fGetRawPtr(), fontIndex);
    }
    if (!users.empty())
    {
        mUser = users.front();
    }
}

void tWorldSpaceFloatingText::fAddTextFor(Ekr::tUser* user, Ekr::s32 fontIndex)
{
    // A null user gets "hover0". Without that layer no entry is made, and an entity left with no
    // entries deletes itself in its first fUpdate while mFadeAtEnd is set.
    const std::string layer = "hover" + std::to_string(user != nullptr ? user->fViewportIndex() : 0);
    if (Ekr::Gui::tCanvasFrame* const frame = Gui::tHudServices::fGet().fHudLayer(layer.c_str()))
    {
        fAddText(Ekr::tLocMgr::fInstance().fFontForIndex(fontIndex), user, *frame);
    }
}

void tWorldSpaceFloatingText::fOnPause(Ekr::u32 pauseMask)
{
    fRunListInsertOrRemove(Ekr::cRunListPreRenderST, pauseMask != 0);
}

void tWorldSpaceFloatingText::fSetColor(Ekr::f32 r, Ekr::f32 g, Ekr::f32 b, Ekr::f32 a)
{
    for (const tEntry& entry : mEntries)
    {
        entry.mText->fSetRgba(Ekr::Math::tVec4f(r, g, b, a));
    }
}

void tWorldSpaceFloatingText::fSetText(const char* text)
{
    for (const tEntry& entry : mEntries)
    {
        entry.mText->fBake(text != nullptr ? text : "", Ekr::Gui::tText::cAlignCentre);
    }
    mAlphaRate = 4.0f;
}

void tWorldSpaceFloatingText::fSetLocText(const Ekr::tLocalizedString& text)
{
    for (const tEntry& entry : mEntries)
    {
        entry.mText->fBake(text, Ekr::Gui::tText::cAlignCentre);
    }
    mAlphaRate = 4.0f;
}

void tWorldSpaceFloatingText::fUpdate(Ekr::f32 dt)
{
    // The pop-in grows over the first third of a second; the frame that ends it takes the size
    // of its end, so the size it rests at is the same whatever the frames' length (a long frame
    // there, a hitch as the text comes, would leave it small for its whole life).
    constexpr Ekr::f32 cPopInEnd = 0.3333f;
    const bool poppingIn = mAge < cPopInEnd;
    mAge += dt;
    mFlyTime += dt;
    if (poppingIn)
    {
        mSize = std::min(mAge, cPopInEnd) / 0.29f;
    }
    // The pop-in rests at 0.3333 / 0.29, about 1.15. With a lifetime of 3 the shrinking starts at
    // 2.4 seconds and reaches 0 near 2.8, before the fade-out begins.
    if (mAge > 0.8f * mLifetime)
    {
        mSize -= 3.0f * dt;
    }
    mSize = std::clamp(mSize, 0.0f, 1.5f);

    Ekr::Math::tVec3f position = fGetPosition();
    // mFlyTime starts at -1e10, where a float does not change by adding a frame's time, so the
    // text rises until fFlyToHud sets -1 and a second passes.
    if (mFlyTime > 0.0f && mUser && mUser->fViewport() != nullptr)
    {
        const Ekr::Math::tMat3f& camera = mUser->fViewport()->fRenderCamera().fCameraToWorld();
        Ekr::Math::tVec3f target = camera.fTranslation() - camera.fZAxis() * 5.0f - camera.fYAxis() * 20.0f;
        if (Gui::tHudServices::fGet().fIsSinglePlayer())
        {
            target = target + camera.fXAxis() * 20.0f;
        }
        // Covers the fraction mFlyTime of the gap that is left, so the flight quickens: a tenth
        // per frame at 0.1 seconds, half at 0.5.
        position = position + (target - position) * mFlyTime;
        mSize = 1.3f - mFlyTime;
    }
    else
    {
        position.y += mRiseSpeed * dt;
    }
    position.z += mDrift;
    fMoveTo(position);

    fProjectTexts();

    if (mFadeAtEnd != 0 && mAge > mLifetime)
    {
        mAlphaRate = -2.0f;
    }
    bool allFinished = true;
    for (const tEntry& entry : mEntries)
    {
        Ekr::Gui::tText& text = *entry.mText;
        const Ekr::f32 alpha = std::clamp(text.fAlpha() + mAlphaRate * dt, 0.0f, 1.0f);
        const Ekr::f32 scale = 1.75f * mScale * alpha * mSize;
        text.fSetScale(Ekr::Math::tVec2f(scale, scale));
        text.fSetAlpha(alpha);
        // Comes after fProjectTexts, so it replaces any visibility set there.
        text.fSetInvisible(!gShowFloating);
        // Alpha 0 counts as finished only while fading out; a text still at rate 0, or about to
        // fade in, keeps the entity alive.
        if (!(alpha == 0.0f && mAlphaRate < 0.0f))
        {
            allFinished = false;
        }
    }
    if (mFadeAtEnd != 0 && allFinished)
    {
        fDelete();
    }
}

void tWorldSpaceFloatingText::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "WorldSpaceFloatingText",
        Ekr::tScriptDerivedClass<tWorldSpaceFloatingText, Ekr::tWorldToScreenSpaceText,
                                 Ekr::tScriptNoConstructor<tWorldSpaceFloatingText>>(vm.fVm()));
}
} // namespace Gav
