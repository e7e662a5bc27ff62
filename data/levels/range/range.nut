// The range's script, on a clock of ticks of 1/60 s of level time from the level's creation
// (levels/levelclock.nut). In the far east the first player is locked into the sample hero armed
// with the range's bursting shell; each tick the script says where that shell and its sub-shells
// fly, where they leave their marks and whether the player's drive went down. A second seat's
// player has the sample hero at the second spawn point, 3 east, with its own rifle, and is put
// into it.
//@import gameflags.nut
//@import levels/levelclock.nut
//@import levels/seatheroes.nut
//@standard 0 OnRangeLevelCreate

const cScriptLogGroup = 8
const cFromGenerator = 3
const cLastTick = 600
// The tick the jeep in the far west is given its AI-control goal.
const cAiControlTick = 120
// The ticks the first player's hero comes in the far east and the player is locked into it.
const cHeroTick = 30
const cLockInTick = 35
// The shell camera's control profile and its TRIGGER_SECONDARY action: the drive of the shells a
// player's weapon has in flight.
const cDriveProfile = 5
const cDriveAction = 36

gRangeTick <- 0
gRangeLevel <- null
gRangeHero <- null
// The tick the player goes into his hero: cLockInTick - cHeroTick after it came.
gRangeLockInTick <- -1
// The other seats' heroes and their players' going into them.
gRangeOtherSeats <- OtherSeatHeroes()
gRangeSaid <- {}

function RangeSay(text)
{
    LogOutput(cScriptLogGroup, "Range: tick " + gRangeTick + " " + text, false)
}

function RangeWatch(key, text)
{
    if (!(key in gRangeSaid) || gRangeSaid[key] != text)
    {
        gRangeSaid[key] <- text
        RangeSay(text)
    }
}

function RangeNamed(name)
{
    return gRangeLevel.FirstChildWithName(name)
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
        RegisterHeroSpawner(level.FirstChildWithName("range_hero_spawn"))
        RegisterHeroSpawner(level.FirstChildWithName("range_hero_spawn_1"))
        ::MakeCrate(level.FirstChildWithName("range_crate"))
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

function RangeMakeSoldier(entity, unit, team, logic = null)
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
    RangeMakeSoldier(entity, "SOLDIER", 0, RangeGunnerLogic("RANGE_BEAM"))
}

function OnRangeTargetCreate(entity)
{
    RangeMakeSoldier(entity, "RANGE_TARGET", 1)
}

// The crate before the third gunner breaks: each piece plays RangeCratePiece where it breaks,
// and its grid RangeCrateGrid at its centre once its first piece breaks. Given by the level once
// the crate's halves and grid volume are there.
function MakeCrate(entity)
{
    local logic = UberBreakableLogic()
    logic.OnPieceDestroyEffect = "RangeCratePiece"
    logic.OnClumpDestroyEffect = "RangeCrateGrid"
    entity.Logic = logic
}

// The crate's pieces (its children without a name) and how many of them carry the tags every
// piece gets (0x408 and 0x100000).
gPieces <- 0
gTaggedPieces <- 0
function CountPiece(child)
{
    if (child.GetName() != "")
        return
    ++::gPieces
    if (child.HasAllGameTags(0x100408))
        ++::gTaggedPieces
}

// Where each of the crate's effects came, once, as it comes: "crate piece effect K at X Y Z" or
// "crate grid effect K at X Y Z".
gCrateEffects <- {}
function SayCrateEffect(mark)
{
    local effect = mark.Parent
    if (effect.GetName().find("range_crate_effect_") == 0)
        return
    local kind = mark.GetName() == "range_crate_chip_mark" ? "piece" : "grid"
    if (!(kind in ::gCrateEffects))
        ::gCrateEffects[kind] <- 0
    effect.SetName("range_crate_effect_" + kind + ::gCrateEffects[kind])
    local at = mark.GetPosition()
    RangeSay("crate " + kind + " effect " + ::gCrateEffects[kind]++ + " at " + at.x + " " + at.y + " " + at.z)
}

// The squad's soldiers: team, hit points, where each stands, and which props its hands and
// helmet hold ("rifle" once the rifle's scene is there, "-" for an anchor left empty).
function SayProp(soldier, anchor)
{
    local prop = soldier.FirstChildWithName(anchor)
    if (prop == null)
        return "-"
    return prop.FirstChildWithName("soldier_rifle_mesh") != null ? "rifle" : "anchor"
}
function WatchTheSquad()
{
    local squad = RangeNamed("range_squad")
    foreach (name in ["squad_rifleman", "squad_private"])
    {
        local soldier = squad != null ? squad.FirstChildWithName(name) : null
        if (soldier == null || soldier.Logic == null)
        {
            RangeWatch(name, name + " none")
            continue
        }
        local at = soldier.GetPosition()
        RangeWatch(name, name + " team " + soldier.Logic.Team + " hp " + soldier.Logic.HitPoints + " at " + at.x + " " +
              at.z + " l_prop " + SayProp(soldier, "l_prop") + " r_prop " + SayProp(soldier, "r_prop") +
              " attach_helm0 " + SayProp(soldier, "attach_helm0"))
    }
}

function WatchTheCrate()
{
    local crate = RangeNamed("range_crate")
    ::gPieces = 0
    ::gTaggedPieces = 0
    if (crate != null)
        crate.ForEachChild(CountPiece)
    RangeWatch("crate", "range_crate pieces " + ::gPieces + " tagged " + ::gTaggedPieces)
    local root = gRangeLevel.Logic.RootEntity
    root.ForEachChildWithNameRecursive(SayCrateEffect, "range_crate_chip_mark")
    root.ForEachChildWithNameRecursive(SayCrateEffect, "range_crate_crumble_mark")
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

// Where the beam's impact mark stands in the first two lanes (game effects play below the
// scene's root; the crate's lane, west of x -3, has marks of its own): "none" while there is none.
gImpactMark <- null
function FindImpactMark(mark)
{
    if (::gImpactMark == null && mark.GetPosition().x > -3.0)
        ::gImpactMark = mark
}
function ImpactAt()
{
    ::gImpactMark = null
    gRangeLevel.Logic.RootEntity.ForEachChildWithNameRecursive(FindImpactMark, "range_impact_mark")
    if (::gImpactMark == null)
        return "none"
    local at = ::gImpactMark.GetPosition()
    return "x " + at.x + " z " + at.z
}

// The range's bursting shells and their sub-shells in flight, each tick while there are any:
// "shell" or "subshell K" (K counts the sub-shells in the order they are first seen), then its
// position and velocity.
gSubShells <- 0
function SayShell(mark)
{
    local shell = mark.Parent
    local what = "shell"
    if (mark.GetName() == "range_subshell_mark")
    {
        if (shell.GetName().find("range_subshell_") != 0)
            shell.SetName("range_subshell_" + ::gSubShells++)
        what = "subshell " + shell.GetName().slice(15)
    }
    local physics = shell.Logic.Physics
    local p = physics.Position
    local v = physics.Velocity
    RangeSay(what + " at " + p.x + " " + p.y + " " + p.z + " velocity " + v.x + " " + v.y + " " + v.z)
}

// Where each of their hits left its mark, once, as the mark comes: "shell impact K".
gImpacts <- 0
function SayImpact(mark)
{
    local effect = mark.Parent
    if (effect.GetName().find("range_shell_impact_") == 0)
        return
    effect.SetName("range_shell_impact_" + ::gImpacts)
    local at = mark.GetPosition()
    RangeSay("shell impact " + ::gImpacts++ + " at " + at.x + " " + at.y + " " + at.z)
}

function WatchTheShells()
{
    local root = gRangeLevel.Logic.RootEntity
    root.ForEachChildWithNameRecursive(SayShell, "range_shell_mark")
    root.ForEachChildWithNameRecursive(SayShell, "range_subshell_mark")
    root.ForEachChildWithNameRecursive(SayImpact, "range_shell_impact_mark")
    local player = ::GameApp.GetPlayer(0)
    if (player.GameController().ButtonDown(cDriveProfile, cDriveAction))
        RangeSay("the drive goes down")
}

function RangeWatchTheLevel()
{
    // The jeeps' driver doors, and the heights of the tilted one's front wheels.
    local tilted = RangeNamed("range_tilted_jeep")
    RangeWatch("tilted", "range_tilted_jeep door " + tilted.Logic.DoorHinge(0).Angle + " wheels " +
          tilted.FirstChildWithName("LFW").GetPosition().y + " " + tilted.FirstChildWithName("RFW").GetPosition().y)
    RangeWatch("level", "range_ai_jeep door " + RangeNamed("range_ai_jeep").Logic.DoorHinge(0).Angle)
    // The range bullet's tracer on the stand and on the bullet no weapon fired: its puffs, once
    // out, give the effect system's box a size; the stand goes with its tracer once it has
    // played.
    foreach (name in ["range_tracer_stand", "range_idle_bullet"])
    {
        local holder = RangeNamed(name)
        local tracer = holder != null ? holder.FirstChildWithName("range_tracer") : null
        local state = "gone"
        if (tracer != null)
            state = tracer.CombinedWorldSpaceBox.ComputeDiagonal.x > 0.01 ? "puffs" : "still"
        RangeWatch(name, name + " tracer " + state)
    }
    // The tracers of the bullets in flight whose puffs are out.
    ::gPuffing = 0
    gRangeLevel.Logic.RootEntity.ForEachChildWithNameRecursive(CountPuffing, "range_tracer")
    RangeWatch("fired", "fired tracers puffing " + ::gPuffing)
    RangeWatch("impact", "impact " + ImpactAt())
    foreach (name in ["range_gunner", "range_wall_gunner", "range_crate_gunner"])
        RangeWatch(name, name + " beam " + BeamExtent(RangeNamed(name)))
    foreach (name in ["range_near", "range_far", "range_past", "range_wall_near", "range_wall_far", "range_ai_target",
                      "range_crate_near"])
    {
        local unit = RangeNamed(name)
        RangeWatch(name, name + " hp " + (unit != null ? unit.Logic.HitPoints : 0))
    }
}

// One tick of the level's clock; false once the script is done.
function RangeTick()
{
    ++gRangeTick
    if (gRangeTick == cAiControlTick)
    {
        RangeSay("range_ai_jeep under AI control")
        RangeNamed("range_ai_jeep").Logic.GoalDriven.MasterGoal = ::VehicleUnderAiControlGoal()
    }
    if (gRangeTick >= cHeroTick && gRangeHero == null)
        gRangeHero = SpawnTheFirstHero("units/hero/hero.ekrml", RangeNamed("range_hero_spawn"))
    if (gRangeHero != null && gRangeLockInTick < 0)
    {
        // The hero's rifle gives way to the bursting shell.
        gRangeHero.SetName("range_hero")
        local bank = gRangeHero.Logic.WeaponStation(0).Bank(0)
        bank.ClearWeapons()
        bank.AddWeapon("RANGE_BURST_SHELL", "")
        gRangeLockInTick = gRangeTick + cLockInTick - cHeroTick
    }
    if (gRangeTick == gRangeLockInTick)
    {
        ::GameApp.GetPlayer(0).LockInUnitDirect(gRangeHero.Logic)
        RangeSay("the player is locked into range_hero")
    }
    if (gRangeTick >= cHeroTick && (gRangeTick - cHeroTick) % 60 == 0)
        gRangeOtherSeats.Spawn(gRangeTick + cLockInTick - cHeroTick)
    gRangeOtherSeats.Step(gRangeTick)
    RangeWatchTheLevel()
    WatchTheShells()
    WatchTheCrate()
    WatchTheSquad()
    if (gRangeTick == cLastTick)
    {
        RangeSay("the match is won")
        gRangeLevel.Logic.SetMatchWon()
        return false
    }
    return true
}

function OnRangeLevelCreate(entity)
{
    gRangeLevel = entity
    entity.Logic = RangeLevelLogic()
    LevelClock().Start(RangeTick)
}
