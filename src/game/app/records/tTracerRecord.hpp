#pragma once

// How one kind of tracer looks: a row of the tracer table made into a record that the weapons
// draw their tracers with. The texture is queried when the row is read and held by the record.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/math/tVector.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/scene/render/tRenderState.hpp"

namespace Ekr
{
class tResourceDepot;
namespace lip
{
struct tDataTable;
}
} // namespace Ekr

namespace Gav
{
class tTracerRecord : public Ekr::tRefCounter
{
public:
    // The state tracers start from: blended, transparent, colour writes and depth test, the
    // blend factors 2 and 3.
    static constexpr Ekr::Gfx::tRenderState cBaseState{60, 0x00, 0x32, 0, 0};

    // Fills the record from the row: a column beyond the table's width sets its member to 0;
    // column 8, when true, clears the destination blend factor.
    void fFill(const Ekr::lip::tDataTable& table, Ekr::u32 row);
    // Queries the texture of the path through the depot.
    void fQueryTexture(Ekr::tResourceDepot& depot);

    // Byte 0 from column 6, byte 3 from column 7; bytes 1 and 2 are fixed.
    Ekr::u8 mBytes[4] = {0, 0, 1, 0};
    // Not read from the table.
    Ekr::f32 mFadeTime = 0.075f;
    Ekr::f32 mLength = 1.5f;                           // column 3
    Ekr::f32 mOffset = 0.0f;                           // column 5
    Ekr::f32 mWidth = 0.25f;                           // column 2
    Ekr::f32 mSpeedScale = 2.5f;                       // column 4
    Ekr::tResourcePtr mTexture;                        // the texture of the path
    Ekr::tFilePathPtr mTexturePath;                    // column 0
    Ekr::Math::tVec4f mColour{1.0f, 1.0f, 1.0f, 1.0f}; // column 1
    Ekr::Gfx::tRenderState mState = fStartState();

private:
    static constexpr Ekr::Gfx::tRenderState fStartState() noexcept
    {
        Ekr::Gfx::tRenderState state = cBaseState;
        state.mFlags |= Ekr::Gfx::tRenderState::cNoCulling;
        return state;
    }
};
using tTracerRecordPtr = Ekr::tRefCounterPtr<tTracerRecord>;
} // namespace Gav
