// The panel beside the RTS cursor: what cannot be afforded, upgraded or repaired, and the
// purchase text of the unit under the cursor.
//@export CanvasCreateRtsCursorUI

class RtsCursorUI extends ::Gui.CanvasFrame
{
    noMoney = false
    noUpgrade = false
    noRepair = false
    unitInfo = null
    capturePlatform = false

    function SetNoMoney(show, cost, money) { noMoney = show != 0 }
    function SetNoUpgrade(show, level) { noUpgrade = show != 0 }
    function SetNoRepair(show, cost) { noRepair = show != 0 }
    function ShowUnitInfo(text) { unitInfo = text }
    function HideUnitInfo() { unitInfo = null }
    function ShowCapturePlatform(show) { capturePlatform = show != 0 }
}

function CanvasCreateRtsCursorUI(element)
{
    return RtsCursorUI()
}
