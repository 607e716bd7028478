#pragma once
namespace engine {
class ComponentRegistry;

// Canvas, RectTransform, Text, Image, Slider, Toggle, Button, PointerEvents and RectMask, with the fields
// scene files may set.
void register_ui_components(ComponentRegistry& registry);
}  // namespace engine
