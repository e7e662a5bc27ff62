// The warning a player's vehicle has left the level's bounds: a red band across the top of the
// middle of the stage with its text, shown while the vehicle is out (the development font drawn
// twice as large, the HUD's 1280 x 720 units; the game moves the canvas so the stage's middle is
// its player's view's).
//@export CanvasCreateOutOfBoundsIndicator

class OutOfBoundsIndicator extends ::Gui.CanvasFrame
{
    line = null
    baked = false

    function Build()
    {
        local band = ::Gui.ColoredQuad()
        band.SetRect(::Math.Vec2.Construct(340.0, 160.0), ::Math.Vec2.Construct(600.0, 44.0))
        band.SetRgba(0.55, 0.12, 0.12, 0.8)
        // Behind the text: a canvas farther away is drawn first.
        band.SetZPos(0.0001)
        AddChild(band)
        line = ::Gui.Text()
        line.SetDevFont()
        line.SetUniformScale(2.0)
        AddChild(line)
    }
    function Show(shown)
    {
        if (shown != 0 && !baked)
        {
            local text = ::LocMgr.LocString("Hud_OutOfBounds").ToCString()
            line.BakeCString(text)
            line.SetPosition(640.0 - text.len() * 8.0, 166.0, 0.0)
            baked = true
        }
        Invisible = shown == 0
    }
}

function CanvasCreateOutOfBoundsIndicator(element)
{
    local canvas = OutOfBoundsIndicator()
    canvas.Build()
    canvas.Invisible = true
    return canvas
}
