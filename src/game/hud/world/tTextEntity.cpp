/*
 * Bakes a text into geometry and wraps it as a renderable scene entity. The order matters in
 * fCreateTextEntity: the font and text go in first, because the box is measured from the geometry
 * they produce.
 */
#include "game/hud/world/tTextEntity.hpp"

#include "engine/gfx/drawing/tDefaultAllocators.hpp"

#include <algorithm>
#include <string>

namespace Ekr
{
const tLogicClassToken tTextEntity::cClassToken{"tTextEntity"};

tTextEntity::tTextEntity()
    : mGeometry(std::make_unique<Gfx::tTextGeometry>(Gfx::tDefaultAllocators::fInstance()))
{
}

tTextEntity::~tTextEntity() = default;

tLogic* tTextEntity::fQueryDerived(const tLogicClassToken& token)
{
    // Tokens are matched by address, not by name.
    return &token == &cClassToken ? this : Gfx::tRenderableEntity::fQueryDerived(token);
}

Math::tAabbf tTextEntity::fBoxForText(f32 width, f32 height) noexcept
{
    const f32 w = std::max(width, 0.1f);
    const f32 h = std::max(height, 0.1f);
    return Math::tAabbf(Math::tVec3f(-w * 0.5f, -h * 0.5f, -0.05f), Math::tVec3f(w * 0.5f, h * 0.5f, 0.05f));
}

tRefCounterPtr<tTextEntity> tTextEntity::fCreateTextEntity(tEntity* parent, const tResourcePtr& font,
                                                           const char16_t* text, s32 count, s32 alignment)
{
    tRefCounterPtr<tTextEntity> entity(new tTextEntity());
    entity->mGeometry->fSetFont(font);
    const std::u16string_view view = text != nullptr ? std::u16string_view(text) : std::u16string_view();
    // A negative count takes the whole text and a larger one is cut to it: 10 for four characters
    // gives 4. The view is measured first, so the text needs its terminator even when a count is
    // given.
    const u32 length = count < 0 ? static_cast<u32>(view.size())
                                 : std::min(static_cast<u32>(count), static_cast<u32>(view.size()));
    if (length > 0)
    {
        entity->mGeometry->fSetText(view.data(), length, alignment);
    }
    entity->fSetObjectSpaceBox(fBoxForText(entity->mGeometry->fWidth(), entity->mGeometry->fHeight()));
    entity->fSetRenderBatch(entity->mGeometry->fGeometry().fBatch());
    // Attached last, with the box and batch already set; without a parent the entity is returned
    // unspawned.
    if (parent != nullptr)
    {
        entity->fAttachAndSpawn(parent);
    }
    return entity;
}
} // namespace Ekr
