// The hover panel of the unit under a player's RTS cursor.
//@export CanvasCreateControl

class RtsHoverText extends ::Gui.CanvasFrame
{
    player = null
    name = null
    usable = 0
    number = 1
    health = 1.0
    upgrades = null
    waveCount = 0

    function SetPlayer(who) { player = who }
    function SetVisibility(visible) { Invisible = visible == 0 }
    function SetHoverText(text, canUse, count) { name = text; usable = canUse; number = count }
    function RemoveCurrentUpgrades() { upgrades = null }
    function RemoveCurrentGeneratorUpgrades() { waveCount = 0 }
    function SetCurrentUpgrades(third, second, first) { upgrades = [first, second, third] }
    function SetCurrentGeneratorUpgrades(count, unitTypeIcon, a, b, c, d, e) { waveCount = count }
    function SetHealth(value) { health = value }
}

function CanvasCreateControl(control)
{
    return RtsHoverText()
}
