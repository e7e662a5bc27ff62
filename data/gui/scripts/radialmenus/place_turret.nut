// The purchase menu of a build site: the ring of the hero's loadout turrets, drawn round the
// centre of the player's view where the cursor places it. Each turret of the loadout (up to
// three) is a choice on the ring: the first at its top, the second at its right, the third at
// its left. The stick's direction highlights the nearest choice (at rest it keeps the one
// highlighted, the first as the menu opens), and the pointer a choice while it is over its icon
// (elsewhere nothing is highlighted: a click there picks nothing, which closes the ring). An
// icon is the offered unit's offer icon from the units table, drawn over a blue box (which
// shows alone for a unit without one). The ghost of the first shows on the site as soon as the
// menu opens, and the highlighted one's once a choice is highlighted. Under the ring a panel
// names the highlighted offer (the first while none is), its price (red while the player cannot
// pay it), the reach of the ghost's guns in metres from the frame it opens, and what its next range
// upgrade would make of that reach (where it has one).
// It sounds as it opens and closes, as a choice is highlighted and as it is picked, and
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
// The choices the ring has room for, and how far the stick must go to change the highlight.
const cMaxChoices = 3
const cLeastMagnitude = 0.5
const cPi = 3.1415927
const cTwoPi = 6.2831855

class PlaceTurretMenu extends ::Gui.CanvasFrame
{
    menu = null
    cursor = null
    siteSize = 0
    // The highlighted choice, -1 while none is; whether the menu has shown its choice's ghost
    // (it does so, without a sound, as it opens).
    highlighted = -1
    ghostShown = false
    // The loadout's turrets the ring offers, the offer the panel shows and the ghost's slot.
    offers = 1
    shownOffer = -1
    ghostSlot = 0
    // The reach the panel shows, -1 before it shows one, and the upgraded reach.
    shownRange = -1
    shownUpgrade = -1
    money = 0
    cost = 0
    // Per choice: its box, its icon over the box and the frame round both.
    icons = null
    pictures = null
    frames = null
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
        // The choices, shown for the offers there are once the cursor is known.
        icons = []
        pictures = []
        frames = []
        local half = cIconSize * 0.5
        for (local i = 0; i < cMaxChoices; ++i)
        {
            local x = ChoiceX(i)
            local y = ChoiceY(i)
            local frame = ::Gui.ColoredQuad()
            frame.SetRect(::Math.Vec2.Construct(x - half - 3.0, y - half - 3.0),
                          ::Math.Vec2.Construct(cIconSize + 6.0, cIconSize + 6.0))
            frame.SetRgba(1.0, 0.84, 0.35, 1.0)
            frame.SetZPos(cBehind)
            frame.Invisible = i > 0
            AddChild(frame)
            frames.push(frame)
            local icon = ::Gui.ColoredQuad()
            icon.SetRect(::Math.Vec2.Construct(x - half, y - half), ::Math.Vec2.Construct(cIconSize, cIconSize))
            icon.SetRgba(0.16, 0.29, 0.42, 1.0)
            icon.Invisible = i > 0
            AddChild(icon)
            icons.push(icon)
            local picture = ::Gui.TexturedQuad()
            picture.Invisible = true
            AddChild(picture)
            pictures.push(picture)
        }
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
    // Where a choice's box stands about the ring's centre: the first at the top, the second at
    // the right, the third at the left; and its direction, counter-clockwise from the right as
    // the stick's.
    function ChoiceX(i) { return i == 1 ? cRingRadius : (i == 2 ? -cRingRadius : 0.0) }
    function ChoiceY(i) { return i == 0 ? -cRingRadius : 0.0 }
    function ChoiceAngle(i) { return i == 1 ? 0.0 : (i == 2 ? cPi : cPi * 0.5) }
    // The loadout's turrets, one choice each, up to the first slot without one.
    function ShowOffers()
    {
        offers = 1
        while (cursor != null && cursor.Player != null && offers < cMaxChoices &&
               cursor.OfferUnitId(offers).len() > 0)
            ++offers
        for (local i = 0; i < cMaxChoices; ++i)
        {
            frames[i].Invisible = i >= offers
            icons[i].Invisible = i >= offers
            ShowIcon(i, i < offers && cursor != null ? cursor.OfferIconPath(i) : "")
        }
        shownOffer = -1
        ShowOffer(0)
    }
    // The offer of a loadout slot, for the player the cursor plays for.
    function ShowOffer(slot)
    {
        local player = cursor != null ? cursor.Player : null
        if (player == null || slot == shownOffer)
            return
        shownOffer = slot
        local unit = cursor.OfferUnitId(slot)
        cost = cursor.OfferPrice(slot)
        nameText.BakeCString(unit.len() > 0 ? ::LocMgr.LocString(unit).ToCString() : "")
        costText.BakeCString(::LocMgr.LocString("Cost_NoFormat").ToCString() + " " +
                             ::LocString.ConstructMoneyString(cost.tostring()).ToCString())
        money = player.Money()
        TintCost()
    }
    // The icon fills its choice's box, in front of its blue.
    function ShowIcon(i, path)
    {
        local picture = pictures[i]
        picture.Invisible = path.len() == 0
        if (path.len() == 0)
            return
        local half = cIconSize * 0.5
        picture.SetTexture(path)
        picture.SetRect(::Math.Vec2.Construct(ChoiceX(i) - half, ChoiceY(i) - half),
                        ::Math.Vec2.Construct(cIconSize, cIconSize))
        picture.SetZPos(-cBehind)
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
        ShowOffers()
    }
    function FadeIn()
    {
        Invisible = false
        highlighted = -1
        ghostShown = false
        ghostSlot = 0
        shownRange = -1
        shownUpgrade = -1
        ShowOffer(0)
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
    // The stick highlights the choice nearest its direction; at rest it keeps the highlighted
    // one (the first while none is). A point highlights a choice while it lies on its icon, the
    // frame included (the position is the pointer's on the HUD's 1280 x 720 stage).
    function HighlightByAngle(angle, magnitude)
    {
        if (offers < 2 || magnitude < cLeastMagnitude)
            return Highlight(highlighted >= 0 ? highlighted : 0)
        local nearest = 0
        local least = cTwoPi
        for (local i = 0; i < offers; ++i)
        {
            local d = angle - ChoiceAngle(i)
            while (d > cPi)
                d -= cTwoPi
            while (d < -cPi)
                d += cTwoPi
            d = d < 0.0 ? -d : d
            if (d < least)
            {
                least = d
                nearest = i
            }
        }
        return Highlight(nearest)
    }
    function HighlightByPosition(position, value)
    {
        local centre = GetWorldPosition()
        local reach = cIconSize * 0.5 + 3.0
        local choice = -1
        for (local i = 0; i < offers && choice < 0; ++i)
        {
            local x = position.x - centre.x - ChoiceX(i)
            local y = position.y - centre.y - ChoiceY(i)
            if (x >= -reach && x <= reach && y >= -reach && y <= reach)
                choice = i
        }
        return Highlight(choice)
    }
    // A highlighted choice shows its offer and, once the menu has shown a ghost, its own ghost.
    function Highlight(choice)
    {
        if (highlighted != choice && choice >= 0)
            MenuSound("Hover")
        highlighted = choice
        for (local i = 0; i < offers; ++i)
            frames[i].SetRgba(1.0, 0.84, 0.35, i == choice ? 1.0 : 0.35)
        if (choice >= 0)
        {
            ShowOffer(choice)
            if (ghostShown && choice != ghostSlot && cursor != null && cursor.CreateGhostTurret(choice))
                ghostSlot = choice
        }
        ShowRange()
        return choice >= 0
    }
    // The menu picks its first choice as it opens, which shows that choice's ghost; each pick
    // of the player's after that is the SELECT that buys the highlighted one, which the player's
    // money pays or not. A pick with nothing highlighted (the pointer off the icons) picks
    // nothing.
    function SelectActiveIcon()
    {
        if (cursor == null || (ghostShown && highlighted < 0))
            return false
        local slot = highlighted < 0 ? 0 : highlighted
        local made = cursor.CreateGhostTurret(slot)
        if (made)
            ghostSlot = slot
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
