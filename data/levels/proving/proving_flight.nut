// The proving level's air field: the first player takes the sample jet's cockpit and flies it
// north without touching a key (the cruise throttle). The air space of the players' team ends
// ahead of it: as the jet would leave it, its pilot's flight turns it round (the 180 turn, a
// special move the jet flies by its animation's reference-frame motion), and after it the jet
// rolls once round its nose (the roll a pilot's roll-left press asks for). The script counts
// the level time from the level's creation in ticks of 1/60 s (levels/levelclock.nut) and says
// where the jet is and how it is turned at the end of each frame's timed callbacks (on the
// "Simulation" group), "Proving flight: tick N ...": its position, then where the marks a unit
// ahead of its nose, to its right and above it stand from its centre. A person who plays the field
// first sees it from its fly-in, the camera's flight over the field's south end that the player
// may skip (the skip input); the field's ticks are counted from the flight's end. The way-point
// camera says the flight is over in the frame after the one whose moves reached its end, once
// that frame's ticks were given to the flight: they count as the field's first. Where nobody
// plays (a headless run), nothing flies and they are counted from the level's creation.
//@import gameflags.nut
//@import levels/levelclock.nut
//@standard 0 OnProvingFlightCreate

const cScriptLogGroup = 8
// The engine's "Simulation" log group (LOG_GROUP_SIMULATION), off by default.
const cSimulationLogGroup = 9
const cTutorialLogicEvent = 32
// The tutorial's special-move event (TUTORIAL_EVENT_SPECIAL_MOVE) and the roll to the left
// (SPECIAL_ANIM_ROLL_LEFT).
const cSpecialMoveEvent = 26
const cRollLeft = 0
const cTurn180 = 2
const cTakeTheJet = 30
// The roll comes this many ticks after the turn began (the turn takes 90), and the match is
// won this many after the roll began (the roll takes 60).
const cRollAfterTurn = 120
const cWonAfterRoll = 90
const cLastTick = 900

gFlightTick <- 0
gFlightLevel <- null
// Whether the fly-in is flying: the field's frames wait for its end.
gFlying <- false
// The ticks the fly-in was given in the current frame, and that frame's level time.
gFlyingTicks <- 0
gFlyingAt <- -1.0
gTurnBegan <- -1
gRollBegan <- -1

function FlightSay(text)
{
    LogOutput(cScriptLogGroup, "Proving flight: tick " + gFlightTick + " " + text, false)
}

// What changes every frame (its clock's tick, what moves) goes to the engine's "Simulation" log
// group (LOG_GROUP_SIMULATION), which the log tells only when asked (--log Simulation); the
// Script group's lines come as things happen.
function FlightTrace(text)
{
    LogOutput(cSimulationLogGroup, "Proving flight: tick " + gFlightTick + " " + text, false)
}

function FlightNamed(name)
{
    return gFlightLevel.FirstChildWithName(name)
}

function Offset(entity, name)
{
    local at = entity.FirstChildWithName(name).GetPosition()
    local centre = entity.GetPosition()
    return (at.x - centre.x) + " " + (at.y - centre.y) + " " + (at.z - centre.z)
}

// The jet's special move: the one its flight asked for, flown by its motion state.
function FlySpecialMove(move)
{
    local jet = FlightNamed("proving_jet")
    if (jet != null)
    {
        FlightSay("special move " + move)
        jet.Logic.Animatable.ExecuteMotionState("SpecialMove", move)
    }
}

class ProvingFlightLogic extends LevelLogic
{
    function OnSpawn()
    {
        ::LevelLogic.OnSpawn.call(this)
        local level = OwnerEntity
        local ground = level.FirstChildWithName("proving_ground")
        RegisterNamedObject(ground)
        RegisterCameraBox(ground)
        RegisterLevelBoundsVolume(level.FirstChildWithName("proving_level_bounds"))
        RegisterCameraPoint(level.FirstChildWithName("proving_start_camera"))
        RegisterAirSpace(level.FirstChildWithName("proving_air_space"))
        for (local i = 0; i < ::GameApp.PlayerCount(); ++i)
        {
            local player = ::GameApp.GetPlayer(i)
            player.ClearCameraStack()
            player.PushRTSCamera(GetCameraPoint(0))
        }
        RegisterCameraPathStart(PathEntity.AsPathEntity(level.FirstChildWithName("proving_flight_intro_0")))
    }
    function OnPathCameraFinished(name)
    {
        FlightSay("the fly-in " + name + " is over")
        ::gFlying = false
        if (::gFlyingAt == ::GameApp.CurrentLevel.LevelTime)
            ::gFlightTick = ::gFlyingTicks
    }
    function HandleLogicEventScript(id, context)
    {
        if (id == cTutorialLogicEvent && context != null && context.EventID == cSpecialMoveEvent)
        {
            FlightSay("tutorial event " + context.EventID + " " + context.CurrentUnitID + " " + context.EventValue)
            if (context.EventValue == cTurn180 && gTurnBegan < 0)
                gTurnBegan = gFlightTick
            FlySpecialMove(context.EventValue)
        }
    }
}

// One tick of the level's clock; false once the script is done.
function FlightTick()
{
    if (gFlying)
    {
        local now = ::GameApp.CurrentLevel.LevelTime
        gFlyingTicks = gFlyingAt == now ? gFlyingTicks + 1 : 1
        gFlyingAt = now
        return true
    }
    ++gFlightTick
    local player = ::GameApp.GetPlayer(0)
    local jet = FlightNamed("proving_jet")
    if (gFlightTick == cTakeTheJet && jet != null)
        FlightSay("the player takes proving_jet: " + jet.Logic.TryToUse(player))
    if (gTurnBegan >= 0 && gFlightTick == gTurnBegan + cRollAfterTurn)
    {
        // What the pilot's roll-left press asks of the jet.
        gRollBegan = gFlightTick
        FlySpecialMove(cRollLeft)
    }
    if (jet != null && jet.Logic != null)
    {
        local at = jet.GetPosition()
        FlightTrace("jet at " + at.x + " " + at.y + " " + at.z + " nose " + Offset(jet, "jet_nose") + " right " +
            Offset(jet, "jet_right") + " top " + Offset(jet, "jet_top"))
        foreach (name in ["jet_rider_0", "jet_rider_1"])
        {
            local rider = jet.FirstChildWithName(name)
            if (rider != null)
                FlightTrace(name + " at " + Offset(jet, name))
        }
    }
    if (gFlightTick == cLastTick || (gRollBegan >= 0 && gFlightTick == gRollBegan + cWonAfterRoll))
    {
        FlightSay("the match is won")
        gFlightLevel.Logic.SetMatchWon()
        return false
    }
    return true
}

// The fly-in's first point: the way-point camera's control records, one per point, the camera
// looking at the jet.
function OnProvingFlightIntroCreate(entity)
{
    local logic = FollowPathCameraPointLogic()
    foreach (name in ["proving_flight_intro_0", "proving_flight_intro_1", "proving_flight_intro_2"])
    {
        local params = FollowPathCameraControlParams()
        params.WayPointName = name
        params.Speed = 10.0
        params.LookAtTarget = "proving_jet"
        logic.AddControlParams(params)
    }
    entity.Logic = logic
}

// The fly-in, for the player of each person who plays here, once the level is there.
function FlyIn()
{
    for (local i = 0; i < ::GameApp.LocalUserCount(); ++i)
    {
        local player = ::GameApp.GetPlayerByUser(::GameApp.GetLocalUser(i))
        if (player != null)
        {
            ::gFlying = true
            player.BeginCameraPath("proving_flight_intro_0", true)
        }
    }
}

function OnProvingFlightCreate(entity)
{
    gFlightLevel = entity
    entity.Logic = ProvingFlightLogic()
    ::GameApp.AddTimedCallback(0.0, FlyIn)
    LevelClock().Start(FlightTick)
}
