// The barrage indicator of a local player: hidden until the player's barrage state fades it in;
// it keeps what it was last told for the HUD to show.
// Drawn as a panel at the bottom left of the player's view (the game puts the canvas at the view's
// corner) whose bar is full while the barrage is ready and
// runs down with the time left of one in use (ten seconds or more: full).
//@export CanvasCreateBarrageIndicator

const cLeft = 24.0
const cTop = 600.0
const cWidth = 200.0
const cRed = 0.88
const cGreen = 0.44
const cBlue = 0.38

class BarrageIndicator extends ::Gui.CanvasFrame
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
    usable = 0
    available = false
    active = false
    timeLeft = 0.0

    function SetBarrageUsable(value) { usable = value }
    function StartSpinning(barrage, time, value) { available = false }
    function SetAvailable() { available = true; Fill(1.0) }
    function BarrageBegin() { active = true }
    function BarrageEnd() { active = false; available = false; Fill(0.0) }
    function UpdateTimer(time) { timeLeft = time; Fill(time > 10.0 ? 1.0 : time / 10.0) }
    function FadeIn() { Invisible = false }
    function FadeOut() { Invisible = true }
}

function CanvasCreateBarrageIndicator(element)
{
    local canvas = BarrageIndicator()
    canvas.Build()
    canvas.Invisible = true
    return canvas
}
