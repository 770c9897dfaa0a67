// A pupil's file: its creation at registration and its loading into ListBox1.
#include "app/form1.h"
#include "engine/game_state.h"
#include "players/existence.h"
#include "players/file_io.h"
#include "players/player_text.h"
#include "widgets/errors.h"

using widgets::intToStr;

void TForm1::inscrit(const std::string& nom, const std::string& niveauTexte, const std::string& repertoire) {
  // Written whole or not at all: a failed registration leaves no half-made pupil.
  replaceFileContent(repertoire + nom, newPlayerFileContent(niveauTexte));
}

void TForm1::chargeinfos() {
  ListBox1->clear();
  joueur = ComboBox1->text();
  if (!playerFileExists(dossier, joueur)) return;

  // Until the file is loaded, no game may be played: recording one would rewrite
  // the file from an empty list and lose its results.
  BitBtn1->setEnabled(false);
  const std::string contenu = readWholeFile(dossier + joueur);
  const std::vector<std::string_view> lignes = splitLines(contenu);
  // Reading past the last line gives an empty line.
  ligne = lignes.size() > 0 ? lignes[0] : std::string_view();
  ligne = lignes.size() > 1 ? lignes[1] : std::string_view();
  niveau = widgets::strToInt(ligne);
  for (std::string_view lu : lignes) {
    ligne = lu;
    ListBox1->addItem(ligne);
  }
  BitBtn1->setEnabled(true);
  Form1->setCaption(" Zedix. Tu es " + joueur + " et tu joues au niveau " + intToStr(niveau) + ".");
}
