// The weapon HUD of a weapon station a player takes over (a turret's guns): the crosshair at
// the centre of the player's view (where the station puts this canvas, so that what it shows
// elsewhere is placed from that centre), the rounds left in the clip and in reserve at the right
// of its safe area, above the HUD's unit panel and clear of the messages at the middle of the
// foot of the view, with the reload's progress under them, the markers of the targets and
// locks the station tracks, a red flash at the edge the last hit came from, and the scope's
// darkened edges as it zooms in. The station calls it by name; sizes are in the HUD's 1280 x 720
// units (the development font drawn twice as large).
//@export CanvasCreateWeaponUI

// The crosshair: four arms round a gap, and a dot at its middle.
const cArmLength = 20.0
const cArmWidth = 4.0
const cGap = 8.0
const cTextScale = 2.0
// The ammunition panel's size and its gap from the safe area's corner.
const cPanelWidth = 224.0
const cPanelHeight = 64.0
const cMargin = 16.0
// Room for the HUD movie's unit panel (its "vehicle" clip) at the safe area's bottom: its top
// lies 124 above it on the full screen and in the halves of a split one, 126 above it in a
// half of the wide split.
const cUnitPanelRise = 128.0
// The reticle, targeting and lock boxes the station asks the size of.
const cReticleSize = 40.0
const cTargetingSize = 320.0
const cLockSize = 32.0

class WeaponUI extends ::Gui.CanvasFrame
{
    weapon = null
    player = null
    viewport = -1
    centre = null
    reticle = null
    ammo = null
    ammoText = null
    reloadBar = null
    reloadText = null
    scope = null
    hit = null
    hitLeft = 0.0
    targets = null
    locks = null
    spread = 0.0

    function Build()
    {
        Invisible = true
        targets = {}
        locks = {}
        scope = ::Gui.CanvasFrame()
        scope.Invisible = true
        AddChild(scope)
        // The scope's edges: four dark bands round the middle of the view.
        foreach (band in [[-640.0, -360.0, 1280.0, 160.0], [-640.0, 200.0, 1280.0, 160.0],
                          [-640.0, -200.0, 320.0, 400.0], [320.0, -200.0, 320.0, 400.0]])
            scope.AddChild(Quad(band[0], band[1], band[2], band[3], 0.0, 0.0, 0.0, 0.85))
        reticle = ::Gui.CanvasFrame()
        AddChild(reticle)
        foreach (arm in [[-cArmWidth * 0.5, -cGap - cArmLength, cArmWidth, cArmLength],
                         [-cArmWidth * 0.5, cGap, cArmWidth, cArmLength],
                         [-cGap - cArmLength, -cArmWidth * 0.5, cArmLength, cArmWidth],
                         [cGap, -cArmWidth * 0.5, cArmLength, cArmWidth]])
        {
            reticle.AddChild(Behind(Quad(arm[0] - 1.0, arm[1] - 1.0, arm[2] + 2.0, arm[3] + 2.0, 0.0, 0.0, 0.0, 0.7)))
            reticle.AddChild(Quad(arm[0], arm[1], arm[2], arm[3], 1.0, 1.0, 1.0, 1.0))
        }
        reticle.AddChild(Quad(-1.5, -1.5, 3.0, 3.0, 1.0, 1.0, 1.0, 1.0))
        ammo = ::Gui.CanvasFrame()
        AddChild(ammo)
        ammo.AddChild(Behind(Quad(0.0, 0.0, cPanelWidth, cPanelHeight, 0.0, 0.0, 0.0, 0.55)))
        ammoText = Line(ammo, 8.0, 4.0, 1.0, 0.84, 0.35)
        reloadText = Line(ammo, 8.0, 36.0, 1.0, 1.0, 1.0)
        reloadBar = Quad(8.0, cPanelHeight - 8.0, cPanelWidth - 16.0, 4.0, 1.0, 0.84, 0.35, 1.0)
        ammo.AddChild(reloadBar)
        hit = ::Gui.CanvasFrame()
        hit.Invisible = true
        AddChild(hit)
        hit.AddChild(Quad(-8.0, -120.0, 16.0, 240.0, 0.88, 0.24, 0.24, 0.8))
        centre = ::Math.Vec3.Construct(640.0, 360.0, 0.0)
        Place(::Math.Vec4.Construct(36.0, 64.0, 684.0, 1216.0))
    }
    function Quad(x, y, w, h, r, g, b, a)
    {
        local quad = ::Gui.ColoredQuad()
        quad.SetRect(::Math.Vec2.Construct(x, y), ::Math.Vec2.Construct(w, h))
        quad.SetRgba(r, g, b, a)
        return quad
    }
    // What lies behind another stands a little deeper (a canvas farther away is drawn first).
    function Behind(canvas)
    {
        canvas.SetZPos(0.0001)
        return canvas
    }
    function Line(holder, x, y, r, g, b)
    {
        local text = ::Gui.Text()
        text.SetDevFont()
        text.SetUniformScale(cTextScale)
        text.SetPosition(x, y, 0.0)
        text.SetRgba(r, g, b, 1.0)
        holder.AddChild(text)
        return text
    }
    // The crosshair on the centre, the ammunition at the safe area's right (top, left, bottom,
    // right) above the unit panel, from the centre.
    function Place(safe)
    {
        reticle.SetPosition(0.0, 0.0, 0.0)
        ammo.SetPosition(safe.w - cPanelWidth - centre.x, safe.z - cUnitPanelRise - cMargin - cPanelHeight - centre.y,
                         0.0)
    }
    // A point of the view from the centre.
    function FromCentre(at) { return ::Math.Vec2.Construct(at.x - centre.x, at.y - centre.y) }
    // Ticked by the layer: the frame's own tick (which lets removed markers go), then the hit's
    // fade.
    function OnTick(dt)
    {
        ::Gui.CanvasFrame.OnTick.call(this, dt)
        if (hitLeft > 0.0)
        {
            hitLeft = hitLeft > dt ? hitLeft - dt : 0.0
            hit.SetAlphaClamp(hitLeft * 2.0)
            hit.Invisible = hitLeft == 0.0
        }
    }

    function SetViewportIndex(index) { viewport = index }
    function UserControl(gained, who)
    {
        player = gained ? who : null
        Invisible = !gained
    }
    function SetCenterPos(at, safe)
    {
        centre = at
        Place(safe)
    }
    function ShowControls(value) { ammo.Invisible = false }
    function HideControls(value) { ammo.Invisible = true }
    function FadeOutControls(value) { ammo.Invisible = true }
    // A hit: a red bar on the side of the view the attacker is on, fading over half a second.
    function GetHit()
    {
        local angle = GetAngleToAttacker()
        hit.SetPosition(300.0 * ::Math.Cos(angle), 300.0 * ::Math.Sin(angle), 0.0)
        hit.SetAngle(angle)
        hitLeft = 0.5
        hit.Invisible = false
    }
    function AddAmmoCounter(icon, background, count) {}
    // One bank: the reload's progress or the clip's fill, the rounds in the clip (-1: no end)
    // and in reserve, whether it reloads.
    function SetAmmoValues(bank, fill, clip, reserve, reloading, flag)
    {
        if (bank != 0)
            return
        // A clip without end shows no count; a reserve without end (-1) none either.
        ammoText.BakeCString(clip < 0 ? "-" : (reserve < 0 ? clip.tostring() : clip + " / " + reserve))
        reloadText.BakeCString(reloading != 0 ? ::LocMgr.LocString("Hud_Reloading").ToCString() : "")
        local width = (cPanelWidth - 16.0) * (fill < 0.0 ? 0.0 : (fill > 1.0 ? 1.0 : fill))
        reloadBar.SetRect(::Math.Vec2.Construct(8.0, cPanelHeight - 8.0), ::Math.Vec2.Construct(width, 4.0))
    }
    function SetReticleTint(colour) { reticle.SetRgb(colour.x, colour.y, colour.z) }
    function SetReticlePos(at)
    {
        local from = FromCentre(at)
        reticle.SetPosition(from.x, from.y, 0.0)
    }
    function ShowHideReticle(show) { reticle.Invisible = show == 0 }
    // The scope's edges darken in as it blends in.
    function SetScopeBlend(blend)
    {
        scope.Invisible = blend <= 0.0
        scope.SetAlphaClamp(blend)
    }
    function OnSpecialScreenEffect(value) {}
    function SetReticleSpread(value)
    {
        spread = value
        reticle.SetUniformScale(1.0 + value)
    }
    function Marker(table, id, at, r, g, b, size)
    {
        local marker = ::Gui.LineList()
        local half = size * 0.5
        local colour = ::Math.Vec4.Construct(r, g, b, 1.0)
        marker.Line(::Math.Vec3.Construct(-half, -half, 0.0), ::Math.Vec3.Construct(half, -half, 0.0), colour)
        marker.Line(::Math.Vec3.Construct(half, -half, 0.0), ::Math.Vec3.Construct(half, half, 0.0), colour)
        marker.Line(::Math.Vec3.Construct(half, half, 0.0), ::Math.Vec3.Construct(-half, half, 0.0), colour)
        marker.Line(::Math.Vec3.Construct(-half, half, 0.0), ::Math.Vec3.Construct(-half, -half, 0.0), colour)
        local from = FromCentre(at)
        marker.SetPosition(from.x, from.y, 0.0)
        AddChild(marker)
        table[id] <- marker
    }
    function Drop(table, id)
    {
        if (id in table)
        {
            table[id].DeleteSelf()
            delete table[id]
        }
    }
    function AddTarget(id, at) { Drop(targets, id); Marker(targets, id, at, 1.0, 1.0, 1.0, 24.0) }
    function RemoveTarget(id) { Drop(targets, id) }
    function Move(table, id, at)
    {
        if (id in table)
        {
            local from = FromCentre(at)
            table[id].SetPosition(from.x, from.y, 0.0)
        }
    }
    function SetTargetPosition(id, at) { Move(targets, id, at) }
    function AddLock(id, at) { Drop(locks, id); Marker(locks, id, at, 0.88, 0.24, 0.24, cLockSize) }
    function RemoveLock(id) { Drop(locks, id) }
    function SetLockPosition(id, at) { Move(locks, id, at) }
    function ClearTargets()
    {
        foreach (id, marker in targets)
            marker.DeleteSelf()
        foreach (id, marker in locks)
            marker.DeleteSelf()
        targets = {}
        locks = {}
    }
    function SetVehicleStats(a, b, c) {}
    function SetWheelStats(wheel, a, b, c, d, e, f) {}
    function TargetingBoxSize() { return ::Math.Vec2.Construct(cTargetingSize, cTargetingSize) }
    function AutoAimBoxSize() { return ::Math.Vec2.Construct(cTargetingSize * 0.5, cTargetingSize * 0.5) }
    function ReticleSize() { return ::Math.Vec2.Construct(cReticleSize, cReticleSize) }
    function TargetLockSize() { return ::Math.Vec2.Construct(cLockSize, cLockSize) }
    function ShowShellCamOverlay(on, shell, who) { scope.Invisible = !on }
}

function CanvasCreateWeaponUI(weapon)
{
    local canvas = WeaponUI()
    canvas.weapon = weapon
    canvas.Build()
    return canvas
}
