// A generator's wave launch over it: the icon of the wave it readies, how far the launch has
// come (1 is launched), and the cap text while the player's offensive waves are at their cap.
// It keeps what it was last told for the HUD to show.
//@export CanvasCreateControl

class GeneratorWaveLaunchIndicator extends ::Gui.CanvasFrame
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
    local canvas = GeneratorWaveLaunchIndicator()
    canvas.Invisible = true
    return canvas
}
