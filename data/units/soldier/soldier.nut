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

function OnSoldierCreate(entity)
{
    entity.Logic = SoldierLogic()
}
