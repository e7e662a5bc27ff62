// The overcharge meter of a local player.
// Drawn as a panel at the bottom left of the player's view (the game puts the canvas at the view's
// corner) whose bar is as long as the pool's charge.
//@export CanvasCreatePowerPoolUI

const cLeft = 24.0
const cTop = 620.0
const cWidth = 200.0
const cRed = 0.35
const cGreen = 0.82
const cBlue = 0.35

class PowerPoolUI extends ::Gui.CanvasFrame
{
    bar = null
    // A dark panel with a bar, at the stage point, its bar as long as the value.
    function Build()
    {
        local panel = ::Gui.ColoredQuad()
        panel.SetRect(::Math.Vec2.Construct(cLeft, cTop), ::Math.Vec2.Construct(cWidth, 16.0))
        panel.SetRgba(0.0, 0.0, 0.0, 0.6)
        // Behind the bar: a canvas farther away is drawn first.
        panel.SetZPos(0.0001)
        AddChild(panel)
        bar = ::Gui.ColoredQuad()
        bar.SetRgba(cRed, cGreen, cBlue, 1.0)
        AddChild(bar)
        Fill(0.0)
    }
    function Fill(value)
    {
        local fill = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value)
        bar.SetRect(::Math.Vec2.Construct(cLeft + 3.0, cTop + 3.0), ::Math.Vec2.Construct((cWidth - 6.0) * fill, 10.0))
    }
    charge = 0.0
    value = 0.0
    overCharge = 0
    barrage = 0
    combo = 0

    function Set(c, v) { charge = c; value = v; Fill(c) }
    function OverChargeActive(active) { overCharge = active }
    function Show(shown) { Invisible = shown == 0 }
    function ShowBarrage(shown) { barrage = shown }
    function SetCombo(count) { combo = count }
}

function CanvasCreatePowerPoolUI(element)
{
    local canvas = PowerPoolUI()
    canvas.Build()
    canvas.Invisible = true
    return canvas
}
