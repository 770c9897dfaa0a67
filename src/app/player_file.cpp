// A pupil's file: its creation at registration and its loading into ListBox1.
#include <exception>

#include "app/form1.h"
#include "engine/game_state.h"
#include "players/class_folder.h"
#include "players/existence.h"
#include "players/file_io.h"
#include "rules/errors.h"
#include "rules/player_file.h"


namespace {

// Empties a list that a failed load had begun to fill: it must never show, or be
// written back as, part of a file.
class EmptyOnFailure {
 public:
  explicit EmptyOnFailure(widgets::ListBox& list) : list_(list) {}
  ~EmptyOnFailure() {
    if (std::uncaught_exceptions() > exceptionsAtStart_) list_.clear();
  }
  EmptyOnFailure(const EmptyOnFailure&) = delete;
  EmptyOnFailure& operator=(const EmptyOnFailure&) = delete;

 private:
  widgets::ListBox& list_;
  int exceptionsAtStart_{std::uncaught_exceptions()};
};

}  // namespace

void TForm1::inscrit(const std::string& nom, const std::string& niveauTexte, const std::string& repertoire) {
  // Written whole or not at all: a failed registration leaves no half-made pupil.
  writeWholeFile(repertoire, nom, newPlayerFileContent(niveauTexte));
}

void TForm1::chargeinfos(const std::string* written) {
  ListBox1->clear();
  joueur = ComboBox1->text();
  if (!written && !playerFileExists(dossier, joueur)) return;

  // Until the file is loaded, no game may be played: recording one would rewrite
  // the file from an empty list and lose its results.
  BitBtn1->setEnabled(false);
  // The emptied box, ".", "..", a sub-folder: no pupil, and nothing to tell a child.
  if (!written && designatesDirectory(dossier, joueur)) return;
  EmptyOnFailure emptyOnFailure(*ListBox1);
  // One pass over the file. The level line is converted before any line goes into
  // the list, so that a bad level leaves the list empty.
  std::string heading;
  std::int32_t levelRead = 0;
  PlayerFileReader reader;
  auto take = [&](PlayerLine kind, std::string_view text) {
    ligne.assign(text);
    if (kind == PlayerLine::Heading) {
      heading = ligne;
      return;
    }
    if (kind == PlayerLine::Level) {
      levelRead = strToInt(ligne);
      ListBox1->addItem(heading);
    }
    ListBox1->addItem(ligne);
  };
  if (written)
    reader.feed(*written, take);
  else
    readPlayerFile(dossier, joueur, [&](std::string_view chunk) { reader.feed(chunk, take); });
  reader.finish(take);
  if (!reader.hasLevelLine()) {
    // Reading past the last line gives an empty line.
    ligne.clear();
    levelRead = strToInt(ligne);
  }
  niveau = levelRead;
  BitBtn1->setEnabled(true);
  setCaption(" Zedix. Tu es " + joueur + " et tu joues au niveau " + intToStr(niveau) + ".");
}
