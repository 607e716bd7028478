#pragma once
namespace engine {
class ComponentRegistry;
}

namespace game {

// AdsManager, AdmobRewardedVideo and DemoCalls with their scene fields and button operations.
void register_ads_components(engine::ComponentRegistry& registry);

}  // namespace game
