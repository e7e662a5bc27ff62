// The arrow that marks where a wave comes from: a gold arrowhead pointing down the canvas's y
// axis (the element turns the canvas to the point), placed, turned and faded as the element
// says (the HUD's 1280 x 720 units). It keeps clear of the panels on the screen's left: an arrow
// the element puts within its reach of the power pool's panel at the bottom left
// (gui/scripts/hud/powerpoolui.nut: 24, 620, 200 by 16), as it does on the left edge above the
// bottom, stands above the panel instead, and one within reach of the money and goal box panels
// at the top left (gui/flash/ingameroot.swfml: 24, 24, 260 by 112 together) stands below them,
// still turned the way the element says.
//@export CanvasCreateWaveLaunchArrowUI

// How far the arrow's bars reach from its point (its shaft's end, 28 behind the point and 3
// aside, and a margin).
const cArrowReach = 30.0
// The power pool's panel.
const cPanelLeft = 24.0
const cPanelTop = 620.0
const cPanelRight = 224.0
const cPanelBottom = 636.0
// The money panel and the goal box's below it.
const cTopPanelsLeft = 24.0
const cTopPanelsTop = 24.0
const cTopPanelsRight = 284.0
const cTopPanelsBottom = 136.0

function WithinReach(x, y, left, top, right, bottom)
{
    return x > left - cArrowReach && x < right + cArrowReach && y > top - cArrowReach && y < bottom + cArrowReach
}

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
        if (WithinReach(position.x, y, cPanelLeft, cPanelTop, cPanelRight, cPanelBottom))
            y = cPanelTop - cArrowReach
        else if (WithinReach(position.x, y, cTopPanelsLeft, cTopPanelsTop, cTopPanelsRight, cTopPanelsBottom))
            y = cTopPanelsBottom + cArrowReach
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
