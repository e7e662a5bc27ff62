// The sample soldier's script: a character logic whose motion map blends idle and run by the
// soldier's run blend, steered along its unit path by the infantry motion goal. A destroyed
// soldier lies where it fell for a second, then its body leaves the level.
//@standard 0 OnSoldierCreate

// The unit's "UNIT_DESTROYED" level event (LEVEL_EVENT_UNIT_DESTROYED); the script compiler
// does not know the game's constants.
const cUnitDestroyedEvent = 0
// Seconds a destroyed soldier's body stays.
const cBodyStays = 1.0

class SoldierMotionMap extends Anim.MotionMap
{
}

class SoldierLogic extends CharacterLogic
{
    function OnSpawn()
    {
        ::Logic.OnSpawn.call(this)
        Animatable.MotionMap = SoldierMotionMap()
        Animatable.LoadMotionMap("units/soldier/soldier.momap", "units/soldier/soldier.animap")
        MasterGoal = InfantryMotionBase()
        // The soldier has no one-shot flavour animation: a one-shot test that came true would
        // only hold it for a frame, at a draw of the run's own (unsynchronised) generator, so
        // two runs of a match would walk their soldiers apart.
        OneShotTestProbability = 0.0
        RegisterForLevelEvent(cUnitDestroyedEvent, RemoveTheBody)
    }
}

// Deletes the destroyed soldier's body a little later, unless it is gone by then.
function RemoveTheBody(unit)
{
    local body = EntityWeakPtr()
    body.Entity = unit.OwnerEntity
    GameApp.AddTimedCallback(cBodyStays, function() : (body) {
        if (!body.IsNull())
            body.Entity.Delete()
    })
}

// The soldier is unit "SOLDIER" of the country "vardia": its row of the units table gives its
// hit points and the damage it does to a goal box.
function OnSoldierCreate(entity)
{
    local logic = SoldierLogic()
    logic.SetUnitID("SOLDIER")
    logic.SetCountry("vardia")
    entity.Logic = logic
}
