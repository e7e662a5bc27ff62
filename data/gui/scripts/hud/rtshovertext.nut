// The hover panel of the unit under a player's RTS cursor: over the unit, its name (white when
// the player can take it over now, grey otherwise), the count its hover shows when above one,
// and its health as a bar; hidden while nothing is hovered. The control places this canvas on
// the unit's point and shows it on screen, so what it shows hangs in a body that
// SetVisibility switches (the development font, the HUD's 1280 x 720 units).
//@export CanvasCreateControl = RtsHoverTextCreateControl

const cWidth = 120.0
const cLift = 64.0

class RtsHoverText extends ::Gui.CanvasFrame
{
    player = null
    name = null
    usable = 0
    number = 1
    health = 1.0
    upgrades = null
    waveCount = 0
    body = null
    nameText = null
    bar = null

    function Build()
    {
        body = ::Gui.CanvasFrame()
        body.Invisible = true
        AddChild(body)
        local panel = ::Gui.ColoredQuad()
        panel.SetRect(::Math.Vec2.Construct(-cWidth * 0.5, -cLift), ::Math.Vec2.Construct(cWidth, 28.0))
        panel.SetRgba(0.0, 0.0, 0.0, 0.6)
        // Behind the name and the bar: a canvas farther away is drawn first.
        panel.SetZPos(0.0001)
        body.AddChild(panel)
        nameText = ::Gui.Text()
        nameText.SetDevFont()
        body.AddChild(nameText)
        bar = ::Gui.ColoredQuad()
        bar.SetRgba(0.35, 0.82, 0.35, 1.0)
        body.AddChild(bar)
        Refresh()
    }
    function Refresh()
    {
        local text = name != null ? name.ToCString() : ""
        if (number > 1)
            text += " x" + number
        nameText.BakeCString(text)
        nameText.SetPosition(-text.len() * 4.0, -cLift + 2.0, 0.0)
        if (usable != 0)
            nameText.SetRgba(1.0, 1.0, 1.0, 1.0)
        else
            nameText.SetRgba(0.78, 0.78, 0.78, 1.0)
        local fill = health < 0.0 ? 0.0 : (health > 1.0 ? 1.0 : health)
        bar.SetRect(::Math.Vec2.Construct(-cWidth * 0.5 + 4.0, -cLift + 20.0), ::Math.Vec2.Construct((cWidth - 8.0) * fill, 4.0))
    }

    function SetPlayer(who) { player = who }
    function SetVisibility(visible) { body.Invisible = visible == 0 }
    function SetHoverText(text, canUse, count) { name = text; usable = canUse; number = count; Refresh() }
    function RemoveCurrentUpgrades() { upgrades = null }
    function RemoveCurrentGeneratorUpgrades() { waveCount = 0 }
    function SetCurrentUpgrades(third, second, first) { upgrades = [first, second, third] }
    function SetCurrentGeneratorUpgrades(count, unitTypeIcon, a, b, c, d, e) { waveCount = count }
    function SetHealth(value) { health = value; Refresh() }
}

function RtsHoverTextCreateControl(control)
{
    local canvas = RtsHoverText()
    canvas.Build()
    // Over the world, behind what opens on the screen (a menu, a prompt).
    canvas.SetZPos(0.001)
    return canvas
}
