// The arrow that marks where a wave comes from: a gold arrowhead pointing down the canvas's y
// axis (the element turns the canvas to the point), placed, turned and faded as the element
// says (the HUD's 1280 x 720 units).
//@export CanvasCreateWaveLaunchArrowUI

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
        SetXPos(position.x)
        SetYPos(position.y)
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
