// The overcharge meter of a local player.
//@export CanvasCreatePowerPoolUI

class PowerPoolUI extends ::Gui.CanvasFrame
{
    charge = 0.0
    value = 0.0
    overCharge = 0
    barrage = 0
    combo = 0

    function Set(c, v) { charge = c; value = v }
    function OverChargeActive(active) { overCharge = active }
    function Show(shown) { Invisible = shown == 0 }
    function ShowBarrage(shown) { barrage = shown }
    function SetCombo(count) { combo = count }
}

function CanvasCreatePowerPoolUI(element)
{
    local canvas = PowerPoolUI()
    canvas.Invisible = true
    return canvas
}
