/*
 * Keeps the menu's sound switch and music volume in line with the saved progress. start() reads
 * both and applies them, update() follows the slider while the settings are open, and show_music
 * puts the switch into effect for start() and onClickMusicOn alike. The widgets belong to
 * MainMenuUIManager, so they are fetched through its instance and skipped when absent.
 */
#include "frontend/sound_manager.h"

#include "frontend/main_menu_ui_manager.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/shown.h"
#include "platform/ui/slider.h"
#include "progress/progress.h"

namespace busline {

namespace {
constexpr const char* kOn = "On";
}

void SoundManager::on_create() {
  // Done in on_create so that the first-run values are in place before start() reads them.
  progress::init_menu_sound_first_run();
}

void SoundManager::start() {
  if (bl::AudioSource* own = object().get_component<bl::AudioSource>())
    _sound = own->handle_as<bl::AudioSource>();
  _music = progress::music();
  show_music(_music == kOn);
  const float volume = progress::sound_slider();
  if (bl::AudioSource* music = _sound.get()) music->volume = volume;
  // The slider takes the saved volume first, so update() does not save some other position when
  // the settings open.
  if (MainMenuUIManager* menu = MainMenuUIManager::Instance())
    if (bl::Slider* slider = menu->volumeSlider.get()) slider->set_value(volume);
}

void SoundManager::update() {
  // Switched on during this visit: the slider only takes effect from the next visit.
  if (_music != kOn) return;
  MainMenuUIManager* menu = MainMenuUIManager::Instance();
  if (!menu || !bl::is_shown(menu->settingPenal)) return;
  const bl::Slider* slider = menu->volumeSlider.get();
  if (!slider) return;
  if (bl::AudioSource* music = _sound.get()) music->volume = slider->value;
  progress::set_sound_slider(slider->value);
}

void SoundManager::onClickMusicOn() {
  // _music is left unchanged, so update() still goes by the switch as it was at start.
  show_music(progress::toggle_music());
}

void SoundManager::_clickSound() {
  if (bl::AudioSource* click = clickSound.get()) click->Play();
}

void SoundManager::show_music(bool on) {
  // The switch acts on the listener, which silences the click as well as the music and leaves the
  // music's own volume intact. It comes before the menu check, so it works without a menu.
  bl::audio::set_listener_volume(on ? 1.0f : 0.0f);
  MainMenuUIManager* menu = MainMenuUIManager::Instance();
  if (!menu) return;
  if (bl::Button* button = menu->volumeBtn.get())
    if (bl::Image* image = button->object().get_component<bl::Image>())
      image->sprite = on ? menu->_musicOnSprite : menu->_musicOffSprite;
  if (bl::Slider* slider = menu->volumeSlider.get()) slider->set_enabled(on);
}

}  // namespace busline
