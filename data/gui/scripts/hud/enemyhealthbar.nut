// The health bar above a unit, one canvas per user.
//@export CanvasCreateControl

class EnemyHealthBar extends ::Gui.CanvasFrame
{
    width = 1.0
    height = 0.1
    percent = 1.0

    function SetSize(w, h) { width = w; height = h }
    function SetHealthBarPercent(value) { percent = value }
    function SetColor(colour) { SetRgba(colour) }
    function SetBarAlpha(value) { SetAlpha(value) }
}

function CanvasCreateControl(control)
{
    return EnemyHealthBar()
}
