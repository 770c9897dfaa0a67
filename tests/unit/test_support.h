#pragma once
// Shared by the unit tests: a headless main window in a fresh working directory of
// its own, and a presenter that records the modal boxes instead of showing them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/form1.h"
#include "engine/game_state.h"
#include "engine/random.h"
#include "players/pending_games.h"
#include "support/headless.h"
#include "widgets/application.h"
#include "widgets/dispatch.h"

namespace testing_support {

// Records every box; the error report answers OK unless told otherwise. A test can
// run code while a box is open (for example ticking a timer behind it).
class RecordingPresenter : public widgets::Presenter {
 public:
  std::vector<std::string> messages;
  std::vector<std::string> spoken;  // what an alert told a screen reader besides its text
  std::vector<std::string> errors;
  std::function<void(const std::string&)> whileMessageOpen;

  void showMessage(const std::string& text) override {
    messages.push_back(text);
    if (whileMessageOpen) whileMessageOpen(text);
  }
  void showAlert(const std::string& text, const std::string& said) override {
    spoken.push_back(said);
    showMessage(text);
  }
  bool showErrorReport(const std::string& text) override {
    errors.push_back(text);
    return true;
  }
};

// The whole program without a display: game state at its start values, the main
// window created from its form data (FormCreate has run) and shown.
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetGameState();
    setRandomSource(nullptr);
    // Games kept after failed saves go to a state folder of the test's own.
    setenv("XDG_STATE_HOME", (workingDirectory.path() / "etat").c_str(), 1);
    forgetPendingGamesInMemory();
    previousPresenter_ = widgets::setPresenter(&presenter);
    form = createHeadlessWindow();
  }
  void TearDown() override {
    Form1 = nullptr;
    form.reset();
    widgets::setPresenter(previousPresenter_);
    setRandomSource(nullptr);
  }

  TempWorkingDirectory workingDirectory;
  RecordingPresenter presenter;
  std::unique_ptr<TForm1> form;

 private:
  widgets::Presenter* previousPresenter_{nullptr};
};

}  // namespace testing_support
