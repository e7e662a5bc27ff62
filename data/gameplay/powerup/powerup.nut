// The sample power-up: a power-up logic of the unit "PROVING_POWERUP" of the country "vardia".
//@standard 0 OnPowerUpCreate

function OnPowerUpCreate(entity)
{
    local logic = PowerUpLogic()
    logic.SetUnitID("PROVING_POWERUP")
    logic.SetCountry("vardia")
    entity.Logic = logic
}
