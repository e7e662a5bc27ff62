#pragma once

// A drawable scene entity carrying a baked text as geometry in the world (the front end's name
// tags). Its box is the baked text's, at least 0.1 on each side, and 0.1 deep.

#include "engine/math/tAabb.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"
#include "engine/ui/canvas/tTextGeometry.hpp"

#include <memory>

namespace Ekr
{
class tTextEntity : public Gfx::tRenderableEntity
{
public:
    static const tLogicClassToken cClassToken;

    tTextEntity();
    ~tTextEntity() override;
    tLogic* fQueryDerived(const tLogicClassToken& token) override;

    // A text entity with the text baked as one line in the font (count -1: up to the
    // terminator), spawned under the parent when there is one.
    static tRefCounterPtr<tTextEntity> fCreateTextEntity(tEntity* parent, const tResourcePtr& font,
                                                         const char16_t* text, s32 count, s32 alignment);
    // The object-space box of a baked text of that size.
    static Math::tAabbf fBoxForText(f32 width, f32 height) noexcept;

    const Gfx::tTextGeometry& fGeometry() const noexcept { return *mGeometry; }

private:
    std::unique_ptr<Gfx::tTextGeometry> mGeometry;
};
} // namespace Ekr
