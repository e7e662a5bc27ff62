// The range's script.
//@import gameflags.nut
//@standard 0 OnRangeLevelCreate

const cScriptLogGroup = 8
const cFromGenerator = 3
const cLastTick = 600
// The tick the jeep in the far west is given its AI-control goal.
const cAiControlTick = 120

gTick <- 0
gLevel <- null
gSaid <- {}

function Say(text)
{
    LogOutput(cScriptLogGroup, "Range: tick " + gTick + " " + text, false)
}

function Watch(key, text)
{
    if (!(key in gSaid) || gSaid[key] != text)
    {
        gSaid[key] <- text
        Say(text)
    }
}

function Named(name)
{
    return gLevel.FirstChildWithName(name)
}

class RangeLevelLogic extends LevelLogic
{
    function OnSpawn()
    {
        ::LevelLogic.OnSpawn.call(this)
        local level = OwnerEntity
        local ground = level.FirstChildWithName("range_ground")
        RegisterNamedObject(ground)
        RegisterCameraBox(ground)
        RegisterLevelBoundsVolume(level.FirstChildWithName("range_level_bounds"))
        RegisterCameraPoint(level.FirstChildWithName("range_start_camera"))
        for (local i = 0; i < ::GameApp.PlayerCount(); ++i)
        {
            local player = ::GameApp.GetPlayer(i)
            player.ClearCameraStack()
            player.PushRTSCamera(GetCameraPoint(0))
        }
    }
}

class RangeSoldierLogic extends CharacterLogic
{
    function OnSpawn()
    {
        ::Logic.OnSpawn.call(this)
        Animatable.MotionMap = RangeMotionMap()
        Animatable.LoadMotionMap("units/soldier/soldier.momap", "units/soldier/soldier.animap")
        OneShotTestProbability = 0.0
        MasterGoal = DummyInfantryGoal()
    }
}

class RangeMotionMap extends Anim.MotionMap
{
}

// A soldier whose weapon is added once its scene's children (its muzzle) are there.
class RangeGunnerLogic extends RangeSoldierLogic
{
    mWeapon = null
    constructor(weapon)
    {
        ::RangeSoldierLogic.constructor()
        mWeapon = weapon
    }
    function OnSpawn()
    {
        WeaponStation(0).Bank(0).AddWeapon(mWeapon, "")
        SetRandomlyEnabledTargettingChance(1.0)
        ::RangeSoldierLogic.OnSpawn.call(this)
    }
}

function MakeSoldier(entity, unit, team, logic = null)
{
    if (logic == null)
        logic = RangeSoldierLogic()
    logic.SetUnitID(unit)
    logic.SetCountry("vardia")
    logic.Team = team
    logic.CreationType = cFromGenerator
    entity.Logic = logic
    return logic
}

function OnRangeGunnerCreate(entity)
{
    MakeSoldier(entity, "SOLDIER", 0, RangeGunnerLogic("RANGE_BEAM"))
}

function OnRangeTargetCreate(entity)
{
    MakeSoldier(entity, "RANGE_TARGET", 1)
}

// The jeep in the far west: of the players' team, counted as a generated unit (so its AI-control
// goal holds its guns' triggers), with the range rifle (the dev rifle firing the range bullet). Its script gives it no goal: the level's
// gives it the AI-control goal at tick cAiControlTick.
function OnRangeAiJeepCreate(entity)
{
    local logic = WheeledVehicleLogic()
    logic.SetUnitID("PROVING_JEEP")
    logic.SetCountry("vardia")
    logic.Team = 0
    logic.CreationType = cFromGenerator
    entity.Logic = logic
    logic.WeaponStation(0).Bank(0).AddWeapon("RANGE_RIFLE", "")
}

gPuffing <- 0
function CountPuffing(tracer)
{
    local holder = tracer.Parent.GetName()
    if (holder != "range_idle_bullet" && holder != "range_tracer_stand" &&
        tracer.CombinedWorldSpaceBox.ComputeDiagonal.x > 0.01)
        ++::gPuffing
}

gMeshes <- 0
function CountMesh(entity)
{
    ++::gMeshes
}

// The world box of the beam drawn below a gunner's muzzle, from south to north, and how many
// beam meshes the gunner holds: "none" while there is none.
function BeamExtent(gunner)
{
    local mesh = gunner.FirstChildWithName("range_beam_mesh")
    if (mesh == null)
        return "none"
    ::gMeshes = 0
    gunner.ForEachChildWithNameRecursive(CountMesh, "range_beam_mesh")
    local box = mesh.CombinedWorldSpaceBox
    local centre = box.ComputeCenter
    local size = box.ComputeDiagonal
    return "z " + (centre.z - size.z / 2) + " to " + (centre.z + size.z / 2) + " y " + centre.y + " meshes " +
           ::gMeshes
}

// Where the beam's impact mark stands (game effects play below the scene's root): "none" while
// there is none.
function ImpactAt()
{
    local mark = gLevel.Logic.RootEntity.FirstChildWithName("range_impact_mark")
    if (mark == null)
        return "none"
    local at = mark.GetPosition()
    return "x " + at.x + " z " + at.z
}

function WatchTheLevel()
{
    // The jeeps' driver doors, and the heights of the tilted one's front wheels.
    local tilted = Named("range_tilted_jeep")
    Watch("tilted", "range_tilted_jeep door " + tilted.Logic.DoorHinge(0).Angle + " wheels " +
          tilted.FirstChildWithName("LFW").GetPosition().y + " " + tilted.FirstChildWithName("RFW").GetPosition().y)
    Watch("level", "range_ai_jeep door " + Named("range_ai_jeep").Logic.DoorHinge(0).Angle)
    // The range bullet's tracer on the stand and on the bullet no weapon fired: its puffs, once
    // out, give the effect system's box a size; the stand goes with its tracer once it has
    // played.
    foreach (name in ["range_tracer_stand", "range_idle_bullet"])
    {
        local holder = Named(name)
        local tracer = holder != null ? holder.FirstChildWithName("range_tracer") : null
        local state = "gone"
        if (tracer != null)
            state = tracer.CombinedWorldSpaceBox.ComputeDiagonal.x > 0.01 ? "puffs" : "still"
        Watch(name, name + " tracer " + state)
    }
    // The tracers of the bullets in flight whose puffs are out.
    ::gPuffing = 0
    gLevel.Logic.RootEntity.ForEachChildWithNameRecursive(CountPuffing, "range_tracer")
    Watch("fired", "fired tracers puffing " + ::gPuffing)
    Watch("impact", "impact " + ImpactAt())
    foreach (name in ["range_gunner", "range_wall_gunner"])
        Watch(name, name + " beam " + BeamExtent(Named(name)))
    foreach (name in ["range_near", "range_far", "range_past", "range_wall_near", "range_wall_far", "range_ai_target"])
    {
        local unit = Named(name)
        Watch(name, name + " hp " + (unit != null ? unit.Logic.HitPoints : 0))
    }
}

function Step()
{
    ++gTick
    if (gTick == cAiControlTick)
    {
        Say("range_ai_jeep under AI control")
        Named("range_ai_jeep").Logic.GoalDriven.MasterGoal = ::VehicleUnderAiControlGoal()
    }
    WatchTheLevel()
    if (gTick == cLastTick)
    {
        Say("the match is won")
        gLevel.Logic.SetMatchWon()
        return
    }
    ::GameApp.AddTimedCallback(0.0, Step)
}

function OnRangeLevelCreate(entity)
{
    gLevel = entity
    entity.Logic = RangeLevelLogic()
    ::GameApp.AddTimedCallback(0.0, Step)
}
