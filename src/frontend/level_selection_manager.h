#pragma once
// The level selection: opens the buttons of the levels reached, records the chosen level and loads the
// level scene in the background behind the loading bar.

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace bl {
class AsyncLoad;
class Text;
}  // namespace bl

namespace busline {

class LevelSelectionManager : public bl::Component {
 public:
  bool check = false;  // the load was requested; a second start of the routine reuses it
  std::shared_ptr<bl::AsyncLoad> async;
  bl::Handle<bl::Object> Levels;  // child k is the button of level k + 1: first child open, second locked
  // Where a level that could not be loaded is reported; may be left unset.
  bl::Handle<bl::Text> loadFailedText;

  void start() override;

  void onClickLevelBtn(int LevelNo);
  bl::Routine LoadMyScreen(std::string scene);

 private:
  void load_failed(const std::string& why);
};

}  // namespace busline
