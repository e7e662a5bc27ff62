// The purchase menu of a build site: the ring of the hero's loadout turrets. This sample ring
// has one choice, the loadout's first turret, whose ghost the cursor shows on the site as soon
// as the choice is highlighted or picked.
//@export CanvasCreateRadialMenu

class PlaceTurretMenu extends ::Gui.CanvasFrame
{
    menu = null
    cursor = null
    siteSize = 0
    highlighted = 0
    money = 0

    function DefaultSetup(rtsCursor, size)
    {
        cursor = rtsCursor
        siteSize = size
    }
    function FadeIn() {}
    function FadeOut() {}
    function SetVirtualViewport(isVirtual) {}
    // Every direction and every point highlights the one choice.
    function HighlightByAngle(angle, magnitude) { highlighted = 0; return true }
    function HighlightByPosition(position, value) { highlighted = 0; return true }
    // Picking the choice shows its ghost; the cursor buys it on the next SELECT.
    function SelectActiveIcon()
    {
        if (cursor == null)
            return false
        return cursor.CreateGhostTurret(highlighted)
    }
    function TryHotKeys(controller) { return false }
    function OnCashChange(cash) { money = cash }
}

function CanvasCreateRadialMenu(element)
{
    local canvas = PlaceTurretMenu()
    canvas.menu = element
    return canvas
}
