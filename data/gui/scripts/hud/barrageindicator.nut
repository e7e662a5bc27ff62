// The barrage indicator of a local player: hidden until the player's barrage state fades it in;
// it keeps what it was last told for the HUD to show.
//@export CanvasCreateBarrageIndicator

class BarrageIndicator extends ::Gui.CanvasFrame
{
    usable = 0
    available = false
    active = false
    timeLeft = 0.0

    function SetBarrageUsable(value) { usable = value }
    function StartSpinning(barrage, time, value) { available = false }
    function SetAvailable() { available = true }
    function BarrageBegin() { active = true }
    function BarrageEnd() { active = false; available = false }
    function UpdateTimer(time) { timeLeft = time }
    function FadeIn() { Invisible = false }
    function FadeOut() { Invisible = true }
}

function CanvasCreateBarrageIndicator(element)
{
    local canvas = BarrageIndicator()
    canvas.Invisible = true
    return canvas
}
