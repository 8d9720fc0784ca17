/*
 * Describes each widget type to the registry: the name it goes by, then the fields and operations
 * that can be reached by name. Text, Image and Panel get their common fields from one helper,
 * while the selectable widgets each register interactable themselves.
 */
#include "platform/ui/ui_types.h"

#include "platform/data/type_registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/key_shortcut.h"
#include "platform/ui/panel.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace bl {

namespace {

template <typename T>
TypeBuilder<T>& graphic_fields(TypeBuilder<T>& b) {
  // &Graphic::color is a pointer to a member of Graphic, not of T, so inherited members go through
  // member_of to fit T's builder.
  return b.field("color", member_of<T>(&Graphic::color))
      .field("blocksPointer", member_of<T>(&Graphic::blocksPointer));
}

}  // namespace

void register_ui_types(TypeRegistry& registry) {
  registry.add<Canvas>("Canvas")
      .field("sortOrder", &Canvas::sortOrder)
      .field("referenceWidth", &Canvas::referenceWidth)
      .field("referenceHeight", &Canvas::referenceHeight)
      .field("match", &Canvas::match);

  // The registered name differs from the class name here; data must say Rect.
  registry.add<RectLayout>("Rect")
      .field("anchorMin", &RectLayout::anchorMin)
      .field("anchorMax", &RectLayout::anchorMax)
      .field("pivot", &RectLayout::pivot)
      .field("offsetMin", &RectLayout::offsetMin)
      .field("offsetMax", &RectLayout::offsetMax);

  // Held in a variable because graphic_fields takes the builder by non-const reference.
  auto text = registry.add<Text>("Text");
  text.field("text", &Text::text).field("fontSize", &Text::fontSize).field("alignment", &Text::alignment);
  graphic_fields(text);

  auto image = registry.add<Image>("Image");
  // fillAmount is the bare field, so a value outside 0..1 can be stored through it; SetFillAmount
  // clamps before storing.
  image.field("sprite", &Image::sprite)
      .field("fillAmount", &Image::fillAmount)
      .field("fillMethod", &Image::fillMethod)
      .operation("SetFillAmount", &Image::set_fill_amount);
  graphic_fields(image);

  auto panel = registry.add<Panel>("Panel");
  panel.field("alpha", &Panel::alpha);
  graphic_fields(panel);

  registry.add<Button>("Button")
      .field("interactable", member_of<Button>(&Selectable::interactable))
      .field("onClick", &Button::onClick)
      .field("onPointerDown", &Button::onPointerDown)
      .field("onPointerUp", &Button::onPointerUp)
      .operation("PressDown", &Button::press_down)
      .operation("Release", &Button::release)
      .operation("Click", &Button::click);

  // The value field is the plain member, without the clamping and the onValueChanged call that
  // SetValue brings.
  registry.add<Slider>("Slider")
      .field("value", &Slider::value)
      .field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("interactable", member_of<Slider>(&Selectable::interactable))
      .field("onValueChanged", &Slider::onValueChanged)
      .operation("SetValue", &Slider::set_value);

  // As with the slider, only SetValue clamps and notifies. A value set through the field may name
  // no option, and caption() then returns an empty string.
  registry.add<Dropdown>("Dropdown")
      .field("value", &Dropdown::value)
      .field("options", &Dropdown::options)
      .field("interactable", member_of<Dropdown>(&Selectable::interactable))
      .field("onValueChanged", &Dropdown::onValueChanged)
      .operation("SetValue", &Dropdown::set_value);

  registry.add<KeyShortcut>("KeyShortcut").field("action", &KeyShortcut::action);
}

}  // namespace bl
