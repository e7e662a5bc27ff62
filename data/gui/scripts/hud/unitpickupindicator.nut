// The pickup a unit carries, shown three units above it: the percent is the pickup's kind, as
// the unit gives it. It keeps what it was last told for the HUD to show.
//@export CanvasCreateControl

class UnitPickupIndicator extends ::Gui.CanvasFrame
{
    icon = ""
    kind = -1.0
    capText = false

    function Show() { Invisible = false }
    function Hide() { Invisible = true }
    function SetIcon(path) { icon = path }
    function ShowCapText() { capText = true }
    function HideCapText() { capText = false }
    function SetPercent(value) { kind = value }
}

function CanvasCreateControl(control)
{
    local canvas = UnitPickupIndicator()
    canvas.Invisible = true
    return canvas
}
