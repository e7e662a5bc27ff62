// The options of a player's turret under the RTS cursor. Its hot keys, read while the cursor
// hovers the turret, take it over (QUICK_USE), sell it (QUICK_SELL), upgrade it along its first
// track (QUICK_UPGRADE) or repair it (QUICK_REPAIR); the menu opened on it with SELECT has one
// choice, which every direction and point highlights: taking it over. Each thing done says so
// on the log with the players' money after it.
//@export CanvasCreateRadialMenu

// The engine's "Script" log group (LOG_GROUP_SCRIPT), which the log tells by default.
const cScriptLogGroup = 8
// The strategy camera's control profile and the game's actions read here (GAME_CONTROLS).
const cProfileCamera = 1
const cQuickUse = 41
const cQuickSell = 42
const cQuickUpgrade = 43
const cQuickRepair = 44

class TurretOptionsMenu extends ::Gui.CanvasFrame
{
    menu = null
    unit = null
    player = null
    money = 0

    function DefaultSetup(turret, owner)
    {
        unit = turret
        player = owner
    }
    function FadeIn() {}
    function FadeOut() {}
    function SetVirtualViewport(isVirtual) {}
    function HighlightByAngle(angle, magnitude) { return true }
    function HighlightByPosition(position, value) { return true }
    function SelectActiveIcon() { return Use() }
    function TryHotKeys(controller)
    {
        if (controller == null || unit == null || player == null)
            return false
        if (controller.ButtonDown(cProfileCamera, cQuickUse))
            return Use()
        if (controller.ButtonDown(cProfileCamera, cQuickSell))
        {
            local sold = unit.TryToSell(player)
            if (sold)
                unit = null
            return Done(sold, "sold")
        }
        if (controller.ButtonDown(cProfileCamera, cQuickUpgrade))
            return Done(unit.TryToUpgrade(player, 0), "upgraded")
        if (controller.ButtonDown(cProfileCamera, cQuickRepair))
            return Done(unit.TryToRepair(player), "repaired")
        return false
    }
    function OnCashChange(cash) { money = cash }

    function Use()
    {
        if (unit == null || player == null)
            return false
        return Done(unit.TryToUse(player), "taken over")
    }
    // A sold turret is gone once its sale returns: only the player is read after it.
    function Done(done, what)
    {
        if (done)
            LogOutput(cScriptLogGroup, "Turret " + what + " by a player; the player's money: " + player.Money(), false)
        return done
    }
}

function CanvasCreateRadialMenu(element)
{
    local canvas = TurretOptionsMenu()
    canvas.menu = element
    return canvas
}
