#pragma once
// The menu's music: restores the sound switch and the music volume, applies them, and saves them when
// the player changes them in the settings panel. Also plays the click of the menu's buttons.

#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace bl {
class AudioSource;
}

namespace busline {

class SoundManager : public bl::Component {
 public:
  bl::Handle<bl::AudioSource> _sound;  // the music, on this object
  std::string _music;                  // the sound switch as read at start; kept for the visit
  bl::Handle<bl::AudioSource> clickSound;

  void on_create() override;
  void start() override;
  void update() override;

  void onClickMusicOn();
  void _clickSound();

 private:
  void show_music(bool on);
};

}  // namespace busline
