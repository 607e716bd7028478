#pragma once
namespace engine {
class ComponentRegistry;

// Canvas, UiRect, Text, Image, Slider, Toggle, Button, PointerEvents and ClipRect, with the fields
// scene files may set.
void register_ui_components(ComponentRegistry& registry);
}  // namespace engine
