// The arrow that marks where a wave comes from: a gold arrowhead pointing down the canvas's y
// axis (the element turns the canvas to the point), placed, turned and faded as the element
// says (the HUD's 1280 x 720 units). It keeps clear of the power pool's panel at the bottom left
// (gui/scripts/hud/powerpoolui.nut: 24, 620, 200 by 16): an arrow the element puts within its
// reach of the panel, as it does on the left edge of the screen above the bottom, stands above
// the panel instead, still turned the way the element says.
//@export CanvasCreateWaveLaunchArrowUI

// The power pool's panel, and how far the arrow's bars reach from its point (its shaft's end,
// 28 behind the point and 3 aside, and a margin).
const cPanelLeft = 24.0
const cPanelTop = 620.0
const cPanelRight = 224.0
const cPanelBottom = 636.0
const cArrowReach = 30.0

class WaveLaunchArrow extends ::Gui.CanvasFrame
{
    function Build()
    {
        // The arrowhead: a shaft and a widening head of three bars, pointing at +y.
        foreach (bar in [[-3.0, -28.0, 6.0, 16.0], [-12.0, -12.0, 24.0, 4.0], [-8.0, -8.0, 16.0, 4.0],
                         [-4.0, -4.0, 8.0, 4.0]])
        {
            local quad = ::Gui.ColoredQuad()
            quad.SetRect(::Math.Vec2.Construct(bar[0], bar[1]), ::Math.Vec2.Construct(bar[2], bar[3]))
            quad.SetRgba(1.0, 0.84, 0.35, 1.0)
            AddChild(quad)
        }
    }
    function Show(shown) { Invisible = shown == 0 }
    function Set(position, angle, alpha)
    {
        local y = position.y
        if (position.x > cPanelLeft - cArrowReach && position.x < cPanelRight + cArrowReach &&
            y > cPanelTop - cArrowReach && y < cPanelBottom + cArrowReach)
            y = cPanelTop - cArrowReach
        SetXPos(position.x)
        SetYPos(y)
        SetAngle(angle)
        SetAlphaClamp(alpha)
    }
}

function CanvasCreateWaveLaunchArrowUI(arrow)
{
    local canvas = WaveLaunchArrow()
    canvas.Build()
    return canvas
}
