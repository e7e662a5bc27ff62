// The purchase menu of a build site: the ring of the hero's loadout turrets, drawn round the
// centre of the player's view where the cursor places it. This sample ring has one choice, the
// loadout's first turret, at the ring's top; every direction of a stick highlights it, and the
// pointer does while it is over its icon (elsewhere nothing is highlighted: a click there picks
// nothing, which closes the ring). The icon is the offered unit's offer icon from the units
// table, drawn over a blue box (which shows alone for a unit without one). Its ghost shows on
// the site as soon as the menu opens. Under the ring a panel names the offer, its price (red
// while the player cannot pay it), the reach of its guns in metres, and what its next range
// upgrade would make of that reach (where it has one).
// It sounds as it opens and closes, as its choice is first highlighted and as it is picked, and
// as the purchase is paid, or fails for want of money. The log says as it opens and closes and
// the reaches its panel shows ("Purchase menu: open", "... closed", "... range 8", "... range 11
// upgraded").
//@import gui/scripts/radialmenus/menusounds.nut
//@export CanvasCreateRadialMenu = PlaceTurretCreateRadialMenu

// The engine's "Script" log group (LOG_GROUP_SCRIPT), which the log tells by default.
const cScriptLogGroup = 8
// The ring's radius and the choice's box, in the HUD's 1280 x 720 units.
const cRingRadius = 96.0
const cIconSize = 56.0
// The panel under the ring: its top, its width and its rows of the development font (8 by 16,
// drawn twice as large).
const cPanelTop = 112.0
const cPanelWidth = 288.0
const cTextScale = 2.0
const cRowHeight = 36.0
const cBehind = 0.0001

class PlaceTurretMenu extends ::Gui.CanvasFrame
{
    menu = null
    cursor = null
    siteSize = 0
    // The highlighted choice, -1 while none is; whether the menu has shown its choice's ghost
    // (it does so, without a sound, as it opens).
    highlighted = -1
    ghostShown = false
    // The reach the panel shows, -1 before it shows one, and the upgraded reach.
    shownRange = -1
    shownUpgrade = -1
    money = 0
    cost = 0
    icon = null
    iconPicture = null
    iconFrame = null
    nameText = null
    costText = null
    rangeText = null
    upgradeText = null

    function Build()
    {
        Invisible = true
        // A white ring in a dark one (a line list holds one circle). What lies behind another
        // stands a little deeper (a canvas farther away is drawn first).
        local shadow = ::Gui.LineList()
        shadow.Circle(::Math.Vec3.Construct(0.0, 0.0, 0.0), cRingRadius + 2.0, ::Math.Vec4.Construct(0.0, 0.0, 0.0, 0.6))
        shadow.SetZPos(cBehind)
        AddChild(shadow)
        local ring = ::Gui.LineList()
        ring.Circle(::Math.Vec3.Construct(0.0, 0.0, 0.0), cRingRadius, ::Math.Vec4.Construct(1.0, 1.0, 1.0, 1.0))
        AddChild(ring)
        // The choice at the ring's top.
        local half = cIconSize * 0.5
        iconFrame = ::Gui.ColoredQuad()
        iconFrame.SetRect(::Math.Vec2.Construct(-half - 3.0, -cRingRadius - half - 3.0),
                          ::Math.Vec2.Construct(cIconSize + 6.0, cIconSize + 6.0))
        iconFrame.SetRgba(1.0, 0.84, 0.35, 1.0)
        iconFrame.SetZPos(cBehind)
        AddChild(iconFrame)
        icon = ::Gui.ColoredQuad()
        icon.SetRect(::Math.Vec2.Construct(-half, -cRingRadius - half), ::Math.Vec2.Construct(cIconSize, cIconSize))
        icon.SetRgba(0.16, 0.29, 0.42, 1.0)
        AddChild(icon)
        iconPicture = ::Gui.TexturedQuad()
        iconPicture.Invisible = true
        AddChild(iconPicture)
        local panel = ::Gui.ColoredQuad()
        panel.SetRect(::Math.Vec2.Construct(-cPanelWidth * 0.5, cPanelTop),
                      ::Math.Vec2.Construct(cPanelWidth, cRowHeight * 4.0 + 8.0))
        panel.SetRgba(0.0, 0.0, 0.0, 0.75)
        panel.SetZPos(cBehind)
        AddChild(panel)
        nameText = Row(0, 1.0, 1.0, 1.0)
        costText = Row(1, 1.0, 0.84, 0.35)
        rangeText = Row(2, 0.78, 0.78, 0.78)
        upgradeText = Row(3, 0.55, 0.9, 0.55)
    }
    function Row(index, r, g, b)
    {
        local text = ::Gui.Text()
        text.SetDevFont()
        text.SetPosition(-cPanelWidth * 0.5 + 8.0, cPanelTop + 4.0 + index * cRowHeight, 0.0)
        text.SetUniformScale(cTextScale)
        text.SetRgba(r, g, b, 1.0)
        AddChild(text)
        return text
    }
    // The offer of the loadout's first slot, for the player the cursor plays for.
    function ShowOffer()
    {
        local player = cursor != null ? cursor.Player : null
        if (player == null)
            return
        local unit = cursor.OfferUnitId(0)
        cost = cursor.OfferPrice(0)
        nameText.BakeCString(unit.len() > 0 ? ::LocMgr.LocString(unit).ToCString() : "")
        ShowIcon(cursor.OfferIconPath(0))
        costText.BakeCString(::LocMgr.LocString("Cost_NoFormat").ToCString() + " " +
                             ::LocString.ConstructMoneyString(cost.tostring()).ToCString())
        money = player.Money()
        TintCost()
    }
    // The icon fills the choice's box, in front of its blue.
    function ShowIcon(path)
    {
        iconPicture.Invisible = path.len() == 0
        if (path.len() == 0)
            return
        local half = cIconSize * 0.5
        iconPicture.SetTexture(path)
        iconPicture.SetRect(::Math.Vec2.Construct(-half, -cRingRadius - half), ::Math.Vec2.Construct(cIconSize, cIconSize))
        iconPicture.SetZPos(-cBehind)
    }
    // The reach of the ghost's guns, from their rows of the weapons table as the menu makes the
    // ghost: the rows show it as the menu opens, and again whenever it changes.
    function ShowRange()
    {
        local range = cursor != null ? cursor.GhostRange().tointeger() : 0
        local upgraded = cursor != null ? cursor.GhostUpgradedRange().tointeger() : 0
        if (range == shownRange && upgraded == shownUpgrade)
            return
        if (range != shownRange)
        {
            rangeText.BakeCString(range > 0 ? Metres("Hud_Range", range) : "")
            if (range > 0)
                LogOutput(cScriptLogGroup, "Purchase menu: range " + range, false)
        }
        // The next range upgrade's reach, where it changes the reach.
        local raised = range > 0 && upgraded != range
        upgradeText.BakeCString(raised ? Metres("Hud_Upgrade", upgraded) : "")
        if (raised && upgraded != shownUpgrade)
            LogOutput(cScriptLogGroup, "Purchase menu: range " + upgraded + " upgraded", false)
        shownRange = range
        shownUpgrade = upgraded
    }
    // A reach in metres after its label: "Range 8 m".
    function Metres(label, metres)
    {
        return ::LocMgr.LocString(label).ToCString() + " " + metres + " " + ::LocMgr.LocString("Hud_Metres").ToCString()
    }
    function TintCost()
    {
        if (money < cost)
            costText.SetRgba(0.88, 0.44, 0.38, 1.0)
        else
            costText.SetRgba(1.0, 0.84, 0.35, 1.0)
    }

    function DefaultSetup(rtsCursor, size)
    {
        cursor = rtsCursor
        siteSize = size
        ShowOffer()
    }
    function FadeIn()
    {
        Invisible = false
        highlighted = -1
        ghostShown = false
        shownRange = -1
        shownUpgrade = -1
        MenuSound("Open")
        LogOutput(cScriptLogGroup, "Purchase menu: open", false)
    }
    function FadeOut()
    {
        Invisible = true
        MenuSound("Close")
        LogOutput(cScriptLogGroup, "Purchase menu: closed", false)
    }
    function SetVirtualViewport(isVirtual) { Disabled = isVirtual }
    // Every direction highlights the one choice; a point does while it lies on the choice's
    // icon, its frame included (the position is the pointer's on the HUD's 1280 x 720 stage).
    function HighlightByAngle(angle, magnitude) { return Highlight(0) }
    function HighlightByPosition(position, value)
    {
        local centre = GetWorldPosition()
        local reach = cIconSize * 0.5 + 3.0
        local x = position.x - centre.x
        local y = position.y - centre.y + cRingRadius
        return Highlight(x >= -reach && x <= reach && y >= -reach && y <= reach ? 0 : -1)
    }
    function Highlight(choice)
    {
        if (highlighted != choice && choice >= 0)
            MenuSound("Hover")
        highlighted = choice
        iconFrame.SetRgba(1.0, 0.84, 0.35, choice >= 0 ? 1.0 : 0.35)
        ShowRange()
        return choice >= 0
    }
    // The menu picks its choice as it opens, which shows the choice's ghost; each pick of the
    // player's after that is the SELECT that buys it, which the player's money pays or not. A
    // pick with nothing highlighted (the pointer off the icon) picks nothing.
    function SelectActiveIcon()
    {
        if (cursor == null || (ghostShown && highlighted < 0))
            return false
        local made = cursor.CreateGhostTurret(highlighted < 0 ? 0 : highlighted)
        ShowRange()
        if (ghostShown)
            MenuSound(made && money >= cost ? "Select" : "Error")
        ghostShown = ghostShown || made
        return made
    }
    function TryHotKeys(controller) { return false }
    // Money spent while the menu is open pays for its offer.
    function OnCashChange(cash)
    {
        if (cash < money && !Invisible)
            MenuSound("Purchase")
        money = cash
        TintCost()
    }
}

function PlaceTurretCreateRadialMenu(element)
{
    local canvas = PlaceTurretMenu()
    canvas.menu = element
    canvas.Build()
    return canvas
}
