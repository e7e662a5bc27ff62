// The sample pickups: a pickup logic of the health kind (PICKUPS_HEALTH_1), which gives the hero
// who takes it back all its hit points.
//@standard 0 OnHealthPickupCreate

// The pickup kinds (the PICKUPS enumeration) the sample pickups are.
const cPickupHealth = 10

function OnHealthPickupCreate(entity)
{
    local logic = PickupLogic()
    logic.SetPickupType(cPickupHealth)
    entity.Logic = logic
}
