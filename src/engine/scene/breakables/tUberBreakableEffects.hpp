#pragma once

// What a breakable object plays when it breaks: the effects named by its logic's three effect
// properties. The engine makes one per breakable logic through a factory the game may replace
// at start-up with one that derives from this class.

namespace Ekr
{
class tUberBreakableGrid;
class tUberBreakableLogic;
class tUberBreakablePiece;

class tUberBreakableEffects
{
public:
    using tFactory = tUberBreakableEffects* (*)();

    virtual ~tUberBreakableEffects() = default;

    // The destroy effect on the owner's "destroyFX" descendant, or on the owner without one.
    virtual void fOnDestroy(tUberBreakableLogic& logic);
    // The grid effect at the centre of the grid's box.
    virtual void fOnClumpDestroy(tUberBreakableLogic& logic, tUberBreakableGrid& grid);
    // The piece effect at the centre of the piece's box.
    virtual void fOnPieceDestroy(tUberBreakableLogic& logic, tUberBreakablePiece& piece);

    // Null restores the engine's own.
    static void fSetFactory(tFactory factory) noexcept;
    static tUberBreakableEffects* fCreate();
};
} // namespace Ekr
