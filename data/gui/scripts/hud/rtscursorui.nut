// The panel beside the RTS cursor, at the centre of the player's view where the cursor places
// it: under the purchase menu, the line that says the player cannot pay, upgrade or repair
// (with the price when there is one), and the purchase text of the unit under the cursor (the
// development font drawn twice as large, the HUD's 1280 x 720 units, from the view's centre). Made
// for each player's cursor, it sets the tint of the cursors' range bands.
//@export CanvasCreateRtsCursorUI

const cTextScale = 2.0
const cWarningTop = 200.0
const cInfoTop = 240.0

class RtsCursorUI extends ::Gui.CanvasFrame
{
    noMoney = false
    noUpgrade = false
    noRepair = false
    unitInfo = null
    capturePlatform = false
    warning = null
    info = null

    function Build()
    {
        warning = Line(cWarningTop, 0.88, 0.44, 0.38)
        info = Line(cInfoTop, 1.0, 1.0, 1.0)
    }
    function Line(top, r, g, b)
    {
        local text = ::Gui.Text()
        text.SetDevFont()
        text.SetUniformScale(cTextScale)
        text.SetRgba(r, g, b, 1.0)
        text.SetPosition(0.0, top, 0.0)
        AddChild(text)
        return text
    }
    function Say(text, line, top)
    {
        line.BakeCString(text)
        line.SetPosition(-text.len() * 4.0 * cTextScale, top, 0.0)
    }
    function Warn(key, cost)
    {
        local text = key != null ? ::LocMgr.LocString(key).ToCString() : ""
        if (key != null && cost > 0)
            text += " " + ::LocString.ConstructMoneyString(cost.tostring()).ToCString()
        Say(text, warning, cWarningTop)
    }
    function Refresh()
    {
        Warn(noMoney ? "Hud_NoMoney" : (noUpgrade ? "Hud_NoUpgrade" : (noRepair ? "Hud_NoRepair" : null)), 0)
    }

    function SetNoMoney(show, unused, cost)
    {
        noMoney = show != 0
        if (noMoney)
            Warn("Hud_NoMoney", cost)
        else
            Refresh()
    }
    function SetNoUpgrade(show, level) { noUpgrade = show != 0; Refresh() }
    function SetNoRepair(show, cost) { noRepair = show != 0; Refresh() }
    function ShowUnitInfo(text)
    {
        unitInfo = text
        // The first line of the purchase text: its class.
        local whole = text.ToCString()
        local end = whole.find("\n")
        Say(end != null ? whole.slice(0, end) : whole, info, cInfoTop)
    }
    function HideUnitInfo()
    {
        unitInfo = null
        Say("", info, cInfoTop)
    }
    function ShowCapturePlatform(show) { capturePlatform = show != 0 }
}

// The range bands of a hovered turret, white and half seen on the sand of the sample levels (the
// display's default tint is too faint to find on them).
const cRangeRingBrightness = 1.0
const cRangeRingAlpha = 0.6

function CanvasCreateRtsCursorUI(element)
{
    ::RTSCursorDisplay.SetRangeRingBrightnessAndAlpha(cRangeRingBrightness, cRangeRingAlpha)
    local canvas = RtsCursorUI()
    canvas.Build()
    return canvas
}
