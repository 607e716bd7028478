#include "engine/ui/register.h"

#include "engine/behaviour/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_image.h"

namespace engine {

void register_ui_components(ComponentRegistry& r) {
  r.add<Canvas>("Canvas")
      .enum_field("renderMode", &Canvas::renderMode,
                  {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                   {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                   {"WorldSpace", RenderMode::WorldSpace}})
      .field("referenceResolution", &Canvas::referenceResolution)
      .field("sortingOrder", &Canvas::sortingOrder);
  r.add<RectTransform>("RectTransform")
      .field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .field("sizeDelta", &RectTransform::sizeDelta);
  r.add<RectMask>("RectMask");
  r.add<Text>("Text")
      .field("text", &Text::text_)
      .field("fontSize", &Text::fontSize)
      .field("color", &Text::color)
      .enum_field("alignment", &Text::alignment,
                  {{"UpperLeft", TextAnchor::UpperLeft},
                   {"UpperCenter", TextAnchor::UpperCenter},
                   {"UpperRight", TextAnchor::UpperRight},
                   {"MiddleLeft", TextAnchor::MiddleLeft},
                   {"MiddleCenter", TextAnchor::MiddleCenter},
                   {"MiddleRight", TextAnchor::MiddleRight},
                   {"LowerLeft", TextAnchor::LowerLeft},
                   {"LowerCenter", TextAnchor::LowerCenter},
                   {"LowerRight", TextAnchor::LowerRight}})
      .field("bold", &Text::bold)
      .field("raycastTarget", &Text::raycastTarget)
      .op("SetText", &Text::set_text);
  r.add<UiImage>("Image")
      .field("color", &UiImage::color)
      .field("sprite", &UiImage::sprite)
      .field("fillAmount", &UiImage::fill_amount_)
      .enum_field("fillMethod", &UiImage::fillMethod,
                  {{"Horizontal", FillMethod::Horizontal},
                   {"Vertical", FillMethod::Vertical},
                   {"Radial360", FillMethod::Radial360}})
      .enum_field("imageType", &UiImage::type, {{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}})
      .field("raycastTarget", &UiImage::raycastTarget)
      .op("SetFillAmount", &UiImage::set_fill_amount);
  r.add<Slider>("Slider")
      .field("minValue", &Slider::min_value_)
      .field("maxValue", &Slider::max_value_)
      .field("value", &Slider::value_)
      .field("wholeNumbers", &Slider::wholeNumbers)
      .field("interactable", &Slider::interactable)
      .field("fillRect", &Slider::fillRect)
      .field("handleRect", &Slider::handleRect)
      .field("onValueChanged", &Slider::onValueChanged)
      .op("SetValue", &Slider::set_value);
  r.add<Toggle>("Toggle")
      .field("isOn", &Toggle::is_on_)
      .field("interactable", &Toggle::interactable)
      .field("graphic", &Toggle::graphic)
      .field("onValueChanged", &Toggle::onValueChanged)
      .op("SetIsOn", &Toggle::set_is_on);
  r.add<Button>("Button").field("interactable", &Button::interactable).field("onClick", &Button::onClick);
  r.add<PointerEvents>("PointerEvents")
      .field("onPointerDown", &PointerEvents::onPointerDown)
      .field("onPointerUp", &PointerEvents::onPointerUp);
}

}  // namespace engine
