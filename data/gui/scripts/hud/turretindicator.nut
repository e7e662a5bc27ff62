// A turret's status over it: the upgrade or repair icon and the progress of the work, hidden
// until the turret shows it. It keeps what it was last told for the HUD to show.
//@export CanvasCreateControl

class TurretIndicator extends ::Gui.CanvasFrame
{
    icon = ""
    percent = 0.0
    capText = false

    function Show() { Invisible = false }
    function Hide() { Invisible = true }
    function SetIcon(path) { icon = path }
    function ShowCapText() { capText = true }
    function HideCapText() { capText = false }
    function SetPercent(value) { percent = value }
}

function CanvasCreateControl(control)
{
    local canvas = TurretIndicator()
    canvas.Invisible = true
    return canvas
}
