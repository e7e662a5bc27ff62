// The options of a player's turret under the RTS cursor. Its hot keys, read while the cursor
// hovers the turret, take it over (QUICK_USE), sell it (QUICK_SELL), upgrade it along the first
// of its tracks with a step left (QUICK_UPGRADE) or repair it (QUICK_REPAIR); the menu opened on
// it with SELECT has one choice, which every direction and point highlights: taking it over.
// Each thing done says so on the log with the players' money after it. Open, the ring shows
// round the centre of the player's view with its choice's name under it and, under that, the
// upgrade the hot key would buy (its name and price). It sounds as it opens and closes and as
// its choice is picked (or cannot be).
//@import gui/scripts/radialmenus/menusounds.nut
//@export CanvasCreateRadialMenu = TurretOptionsCreateRadialMenu

// The engine's "Script" log group (LOG_GROUP_SCRIPT), which the log tells by default.
const cScriptLogGroup = 8
// The strategy camera's control profile and the game's actions read here (GAME_CONTROLS).
const cProfileCamera = 1
const cQuickUse = 41
const cQuickSell = 42
const cQuickUpgrade = 43
const cQuickRepair = 44

// The ring's radius, its choice's box and the caption under it, in the HUD's 1280 x 720 units
// (the development font drawn twice as large).
const cRingRadius = 96.0
const cIconSize = 56.0
const cCaptionTop = 112.0
const cCaptionWidth = 288.0
const cTextScale = 2.0
// What lies behind another stands a little deeper (a canvas farther away is drawn first).
const cBehind = 0.0001

class TurretOptionsMenu extends ::Gui.CanvasFrame
{
    menu = null
    unit = null
    player = null
    money = 0
    upgradeText = null

    // The ring round the centre of the player's view, its one choice at the top and its name.
    function Build()
    {
        Invisible = true
        local ring = ::Gui.LineList()
        ring.Circle(::Math.Vec3.Construct(0.0, 0.0, 0.0), cRingRadius, ::Math.Vec4.Construct(1.0, 1.0, 1.0, 0.9))
        AddChild(ring)
        local half = cIconSize * 0.5
        local frame = ::Gui.ColoredQuad()
        frame.SetRect(::Math.Vec2.Construct(-half - 3.0, -cRingRadius - half - 3.0),
                      ::Math.Vec2.Construct(cIconSize + 6.0, cIconSize + 6.0))
        frame.SetRgba(1.0, 1.0, 1.0, 1.0)
        frame.SetZPos(cBehind)
        AddChild(frame)
        local icon = ::Gui.ColoredQuad()
        icon.SetRect(::Math.Vec2.Construct(-half, -cRingRadius - half), ::Math.Vec2.Construct(cIconSize, cIconSize))
        icon.SetRgba(0.23, 0.42, 0.58, 1.0)
        AddChild(icon)
        local panel = ::Gui.ColoredQuad()
        panel.SetRect(::Math.Vec2.Construct(-cCaptionWidth * 0.5, cCaptionTop), ::Math.Vec2.Construct(cCaptionWidth, 76.0))
        panel.SetRgba(0.0, 0.0, 0.0, 0.75)
        panel.SetZPos(cBehind)
        AddChild(panel)
        local caption = ::Gui.Text()
        caption.SetDevFont()
        caption.SetUniformScale(cTextScale)
        caption.BakeCString(::LocMgr.LocString("Hud_TakeControl").ToCString())
        caption.SetPosition(-cCaptionWidth * 0.5 + 8.0, cCaptionTop + 4.0, 0.0)
        AddChild(caption)
        upgradeText = ::Gui.Text()
        upgradeText.SetDevFont()
        upgradeText.SetUniformScale(cTextScale)
        upgradeText.SetRgba(0.55, 0.9, 0.55, 1.0)
        upgradeText.SetPosition(-cCaptionWidth * 0.5 + 8.0, cCaptionTop + 40.0, 0.0)
        AddChild(upgradeText)
    }
    // The first of the turret's three tracks with a step left; -1 when none (or no turret).
    function UpgradeTrack()
    {
        if (unit == null || !("UpgradeMaxed" in unit))
            return -1
        for (local track = 0; track < 3; ++track)
        {
            if (!unit.UpgradeMaxed(track))
                return track
        }
        return -1
    }
    // The upgrade the hot key buys: its name and price.
    function ShowUpgrade()
    {
        local track = UpgradeTrack()
        upgradeText.BakeCString(track < 0 ? "" : ::LocMgr.LocString(unit.UpgradeName(track)).ToCString() + " " +
                                                     ::LocString.ConstructMoneyString(unit.UpgradeCost(track).tostring()).ToCString())
    }
    // Turrets and vehicles hand over themselves and their owner; heroes, build sites and
    // power-ups one table of both (Unit, Player).
    function DefaultSetup(...)
    {
        if (vargc == 1)
        {
            unit = vargv[0].Unit
            player = vargv[0].Player
        }
        else if (vargc >= 2)
        {
            unit = vargv[0]
            player = vargv[1]
        }
    }
    function FadeIn()
    {
        Invisible = false
        ShowUpgrade()
        MenuSound("Open")
    }
    function FadeOut()
    {
        Invisible = true
        MenuSound("Close")
    }
    function SetVirtualViewport(isVirtual) { Disabled = isVirtual }
    function HighlightByAngle(angle, magnitude) { return true }
    function HighlightByPosition(position, value) { return true }
    function SelectActiveIcon()
    {
        local used = Use()
        MenuSound(used ? "Select" : "Error")
        return used
    }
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
        {
            local track = UpgradeTrack()
            return Done(track >= 0 && unit.TryToUpgrade(player, track), "upgraded")
        }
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
            LogOutput(cScriptLogGroup, (unit != null && unit instanceof ::UserControllableCharacterLogic ? "Hero " : "Turret ") + what + " by a player; the player's money: " + player.Money(), false)
        return done
    }
}

function TurretOptionsCreateRadialMenu(element)
{
    local canvas = TurretOptionsMenu()
    canvas.menu = element
    canvas.Build()
    return canvas
}
