// The sample soldier's script: a character logic whose motion map blends idle and run by the
// soldier's run blend, steered along its unit path by the infantry motion goal.
//@standard 0 OnSoldierCreate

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
    }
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
