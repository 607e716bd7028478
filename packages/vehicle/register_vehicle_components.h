#pragma once
namespace engine {
class ComponentRegistry;
}

namespace pkg {

// VehicleController and VehicleCamera, with the fields scene files may set.
void register_vehicle_components(engine::ComponentRegistry& registry);

}  // namespace pkg
