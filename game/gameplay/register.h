#pragma once
namespace engine {
class ComponentRegistry;
}

namespace game {
// GameManager, LevelStats, Timer, UIManager, PassengerScript, VehicleParkingScript and the shopper wait
// countdowns, with the fields scene files set and the operations buttons and delayed calls reach.
void register_gameplay_components(engine::ComponentRegistry& registry);
}  // namespace game
