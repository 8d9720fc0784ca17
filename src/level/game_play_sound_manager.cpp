#include "level/game_play_sound_manager.h"

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "progress/progress.h"

void GamePlaySoundManager::start() {
  bl::audio::set_listener_volume(progress::music_on() ? 1.0f : 0.0f);
}

void GamePlaySoundManager::onClickhornBtn() {
  if (bl::AudioSource* horn = hornSound.get()) horn->Play();
}
