// The capture display of versus play: the owner of the point and how far a team has taken it.
//@export CanvasCreatePointCaptureUI

class PointCaptureUI extends ::Gui.CanvasFrame
{
    owner = -1
    percent = 0.0

    function Show(shown) { Invisible = shown == 0 }
    function CurrentOwner() { return owner }
    function SetPercent(team, value) { percent = value }
    function Capture(team) { owner = team }
    function Lost(team) { if (owner == team) owner = -1 }
    function Disputed(team) {}
}

function CanvasCreatePointCaptureUI(element)
{
    local canvas = PointCaptureUI()
    canvas.Invisible = true
    return canvas
}
