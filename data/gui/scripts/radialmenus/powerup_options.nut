// The options of a power-up of the player's team under the RTS cursor: the menu opened on it with
// SELECT has one choice, which every direction and point highlights: using it, which breaks the
// power-up into its parts. The use says so on the log. Open, the ring shows round the centre of
// the player's view with its choice's name under it. It sounds as it opens and closes and as its
// choice is picked (or cannot be).
//@import gui/scripts/radialmenus/menusounds.nut
//@export CanvasCreateRadialMenu = PowerUpOptionsCreateRadialMenu

// The engine's "Script" log group (LOG_GROUP_SCRIPT), which the log tells by default.
const cScriptLogGroup = 8

// The ring's radius, its choice's box and the caption under it, in the HUD's 1280 x 720 units
// (the development font drawn twice as large).
const cRingRadius = 96.0
const cIconSize = 56.0
const cCaptionTop = 112.0
const cCaptionWidth = 288.0
const cTextScale = 2.0
// What lies behind another stands a little deeper (a canvas farther away is drawn first).
const cBehind = 0.0001

class PowerUpOptionsMenu extends ::Gui.CanvasFrame
{
    menu = null
    unit = null
    player = null

    // The ring round the centre of the player's view, its one choice at the top (a green box in
    // a white frame) and its name.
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
        icon.SetRgba(0.24, 0.6, 0.24, 1.0)
        AddChild(icon)
        local panel = ::Gui.ColoredQuad()
        panel.SetRect(::Math.Vec2.Construct(-cCaptionWidth * 0.5, cCaptionTop), ::Math.Vec2.Construct(cCaptionWidth, 40.0))
        panel.SetRgba(0.0, 0.0, 0.0, 0.75)
        panel.SetZPos(cBehind)
        AddChild(panel)
        local caption = ::Gui.Text()
        caption.SetDevFont()
        caption.SetUniformScale(cTextScale)
        caption.BakeCString(::LocMgr.LocString("Hud_UsePowerUp").ToCString())
        caption.SetPosition(-cCaptionWidth * 0.5 + 8.0, cCaptionTop + 4.0, 0.0)
        AddChild(caption)
    }
    // A power-up hands over one table of itself and the player (Unit, Player).
    function DefaultSetup(...)
    {
        if (vargc == 1)
        {
            unit = vargv[0].Unit
            player = vargv[0].Player
        }
    }
    function FadeIn()
    {
        Invisible = false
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
    function TryHotKeys(controller) { return false }
    function OnCashChange(cash) {}

    // The power-up's use names no player of its own (0).
    function Use()
    {
        if (unit == null || player == null)
            return false
        local used = unit.TryToUse(0)
        if (used)
            LogOutput(cScriptLogGroup, "Power-up used by a player", false)
        return used
    }
}

function PowerUpOptionsCreateRadialMenu(element)
{
    local canvas = PowerUpOptionsMenu()
    canvas.menu = element
    canvas.Build()
    return canvas
}
