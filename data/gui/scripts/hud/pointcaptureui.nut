// The capture display of versus play: the owner of the point and how far a team has taken it.
// Drawn as a panel under the top of the stage whose bar is as long as the capture's share.
//@export CanvasCreatePointCaptureUI

const cLeft = 540.0
const cTop = 120.0
const cWidth = 200.0
const cRed = 0.35
const cGreen = 0.55
const cBlue = 0.82

class PointCaptureUI extends ::Gui.CanvasFrame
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
    owner = -1
    percent = 0.0

    function Show(shown) { Invisible = shown == 0 }
    function CurrentOwner() { return owner }
    function SetPercent(team, value) { percent = value; Fill(value) }
    function Capture(team) { owner = team }
    function Lost(team) { if (owner == team) owner = -1 }
    function Disputed(team) {}
}

function CanvasCreatePointCaptureUI(element)
{
    local canvas = PointCaptureUI()
    canvas.Build()
    canvas.Invisible = true
    return canvas
}
