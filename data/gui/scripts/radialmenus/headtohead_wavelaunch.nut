// The wave-launch menu of versus play: the waves a player may send, round a ring at the centre
// of the player's view. A player's own spawn generator opens it under the RTS cursor with the
// waves of the player's wave lists that the generator serves (each a wave and the unit id of its
// first unit); the player's own wave menu of round-based play with the lists' names and icons.
// The choices stand round the ring from its top, clockwise; the stick's direction, or the
// pointer's from the ring's centre, highlights the nearest, and SELECT picks it: a launchable
// wave of a generator is launched from it (the level takes its price from the player), a
// purchasable one bought. Each wave added, the menu's opening, and each launch or purchase say
// so on the log. The player's own menu names lists, not waves: picking one does nothing here.
//@export CanvasCreateRadialMenu = HeadToHeadWaveLaunchCreateRadialMenu

// The engine's "Script" log group (LOG_GROUP_SCRIPT), which the log tells by default.
const cScriptLogGroup = 8
// The ring's radius and a choice's box, in the HUD's 1280 x 720 units; the caption under it
// (the development font drawn twice as large).
const cRingRadius = 96.0
const cIconSize = 48.0
const cCaptionTop = 112.0
const cCaptionWidth = 320.0
const cTextScale = 2.0
const cBehind = 0.0001
// How far the stick, or the pointer from the ring's centre, must go to change the choice.
const cLeastMagnitude = 0.5
const cHalfPi = 1.5707964
const cTwoPi = 6.2831855

class WaveLaunchMenu extends ::Gui.CanvasFrame
{
    menu = null
    player = null
    choices = null
    highlighted = -1
    money = 0
    caption = null

    function Build()
    {
        Invisible = true
        choices = []
        local ring = ::Gui.LineList()
        ring.Circle(::Math.Vec3.Construct(0.0, 0.0, 0.0), cRingRadius, ::Math.Vec4.Construct(1.0, 1.0, 1.0, 0.9))
        AddChild(ring)
        local panel = ::Gui.ColoredQuad()
        panel.SetRect(::Math.Vec2.Construct(-cCaptionWidth * 0.5, cCaptionTop), ::Math.Vec2.Construct(cCaptionWidth, 40.0))
        panel.SetRgba(0.0, 0.0, 0.0, 0.75)
        panel.SetZPos(cBehind)
        AddChild(panel)
        caption = ::Gui.Text()
        caption.SetDevFont()
        caption.SetUniformScale(cTextScale)
        caption.SetPosition(-cCaptionWidth * 0.5 + 8.0, cCaptionTop + 4.0, 0.0)
        AddChild(caption)
    }

    // A generator hands over the menu the player has open (or null) and the player; the
    // player's own menu one table holding the player.
    function DefaultSetup(...)
    {
        if (vargc == 1 && vargv[0] != null && typeof vargv[0] == "table" && "Player" in vargv[0])
            player = vargv[0].Player
        else if (vargc >= 2)
            player = vargv[1]
        if (player != null)
            money = player.Money()
    }
    // (wave, unit id, count) from a generator; (list name, icon) from the player's own menu.
    function AddLaunchableWave(wave, label, ...)
    {
        Add(wave, label, false, false)
    }
    // (wave, unit id, count, locked, bought) from a generator; (list name, icon, locked, 0)
    // from the player's own menu.
    function AddPurchasableWave(wave, label, third, fourth, ...)
    {
        local locked = typeof wave == "string" ? third : fourth
        Add(wave, label, true, locked == true || locked == 1)
    }
    function Add(wave, label, purchasable, locked)
    {
        // A generator's wave goes by the unit id of its first unit, a list by its name.
        local name = typeof wave == "string" ? wave : (label != null ? label.tostring() : "")
        choices.push({Wave = wave, Name = name, Purchasable = purchasable, Locked = locked})
        LogOutput(cScriptLogGroup, "Wave menu: " + (purchasable ? "purchasable" : "launchable") + " wave of " + name +
                  (locked ? " (locked)" : ""), false)
    }
    // The choices' boxes round the ring, the first at its top; the first is highlighted.
    function FinalizeIconSetup(...)
    {
        if (vargc >= 1 && vargv[0] != null)
            money = vargv[0]
        local half = cIconSize * 0.5
        foreach (i, choice in choices)
        {
            local at = ChoiceAngle(i)
            local x = cRingRadius * ::Math.Cos(at)
            local y = -cRingRadius * ::Math.Sin(at)
            local frame = ::Gui.ColoredQuad()
            frame.SetRect(::Math.Vec2.Construct(x - half - 3.0, y - half - 3.0), ::Math.Vec2.Construct(cIconSize + 6.0, cIconSize + 6.0))
            frame.SetRgba(1.0, 0.84, 0.35, 0.0)
            frame.SetZPos(cBehind)
            AddChild(frame)
            local icon = ::Gui.ColoredQuad()
            icon.SetRect(::Math.Vec2.Construct(x - half, y - half), ::Math.Vec2.Construct(cIconSize, cIconSize))
            if (choice.Locked)
                icon.SetRgba(0.35, 0.35, 0.35, 1.0)
            else
                icon.SetRgba(0.55, 0.2, 0.16, 1.0)
            AddChild(icon)
            choice.Frame <- frame
        }
        LogOutput(cScriptLogGroup, "Wave menu: " + choices.len() + " waves", false)
        Highlight(choices.len() > 0 ? 0 : -1)
    }
    // The angle of a choice, counter-clockwise from the right as the stick's: the first at the
    // top, the others clockwise from it.
    function ChoiceAngle(i)
    {
        return cHalfPi - cTwoPi * i / choices.len()
    }
    function Highlight(index)
    {
        if (highlighted >= 0 && highlighted < choices.len())
            choices[highlighted].Frame.SetAlpha(0.0)
        highlighted = index
        if (highlighted < 0)
        {
            caption.BakeCString("")
            return
        }
        local choice = choices[highlighted]
        choice.Frame.SetAlpha(1.0)
        local name = ::LocMgr.LocStringExists(choice.Name) ? ::LocMgr.LocString(choice.Name).ToCString() : choice.Name
        local cost = typeof choice.Wave == "instance" ? choice.Wave.GameDollarCost() : 0
        caption.BakeCString(name + " " + ::LocString.ConstructMoneyString(cost.tostring()).ToCString())
        if (cost > money)
            caption.SetRgba(0.88, 0.44, 0.38, 1.0)
        else
            caption.SetRgba(1.0, 1.0, 1.0, 1.0)
    }
    // The choice nearest a direction (an angle as the stick's).
    function Nearest(angle)
    {
        return ::Math.QuantizeCircle(cHalfPi - angle, choices.len())
    }

    function FadeIn()
    {
        Invisible = false
        LogOutput(cScriptLogGroup, "Wave menu: open", false)
    }
    function FadeOut() { Invisible = true }
    function SetVirtualViewport(isVirtual) { Disabled = isVirtual }
    function HighlightByAngle(angle, magnitude)
    {
        if (choices.len() == 0)
            return false
        if (magnitude >= cLeastMagnitude)
            Highlight(Nearest(angle))
        return true
    }
    // The pointer's direction from the ring's centre; within `least` of it the choice stays.
    function HighlightByPosition(position, least)
    {
        if (choices.len() == 0)
            return false
        local centre = GetWorldPosition()
        local x = position.x - centre.x
        local y = centre.y - position.y
        if (x * x + y * y >= least * least)
            Highlight(Nearest(::Math.Vec2.Construct(x, y).Angle()))
        return true
    }
    function SelectActiveIcon()
    {
        if (player == null || highlighted < 0)
            return false
        local choice = choices[highlighted]
        local level = ::GameApp.CurrentLevel
        if (choice.Locked || level == null || typeof choice.Wave != "instance")
            return false
        local done = choice.Purchasable ? level.PurchaseOffensiveWave(choice.Wave, player)
                                        : level.LaunchOffensiveWave(choice.Wave, player)
        if (done == 0)
            return false
        LogOutput(cScriptLogGroup, "Wave menu: a wave of " + choice.Name + (choice.Purchasable ? " bought" : " launched") +
                  " by a player; the player's money: " + player.Money(), false)
        return true
    }
    function TryHotKeys(controller) { return false }
    function OnCashChange(cash)
    {
        money = cash
        if (highlighted >= 0)
            Highlight(highlighted)
    }
}

function HeadToHeadWaveLaunchCreateRadialMenu(element)
{
    local canvas = WaveLaunchMenu()
    canvas.menu = element
    canvas.Build()
    return canvas
}
