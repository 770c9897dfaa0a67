// The list of registered pupils, and registration.
#include "app/form1.h"
#include "engine/game_state.h"
#include "players/existence.h"
#include "players/pupil_list.h"

void TForm1::Toutdebut() {
  makeDirectoriesAlong(dossier);
  ComboBox1->clearItems();
  ComboBox1->setText("Qui joue ?");
  DirectoryEntries entries = listDirectory(dossier);
  for (const std::string& name : entries.directories) ListBox2->addItem(name);
  // Sorted once, all names in: the list can hold many thousands.
  sortPupilNames(entries.others);
  ComboBox1->setItems(std::move(entries.others));
}

void TForm1::Button5Click(Component&) {
  const std::string name = Edit2->text();
  // A refused name shows nothing; a screen reader is told why.
  if (name.empty() || name == " " || name == "Inscrire nouveau joueur ici.") {
    announce("Écris d'abord ton nom dans la case.");
    return;
  }
  if (!isRegistrableName(name)) {
    announce(name.size() > longestName ? "Ce nom est trop long."
             : name.find('/') != std::string::npos ? "Un nom ne peut pas contenir de barre oblique."
                                                   : "Ce nom contient un caractère qui ne s'écrit pas.");
    return;
  }
  if (playerFileExists(dossier, name)) {
    announce("Ce nom existe déjà.");
    return;
  }
  inscrit(name, "1", dossier);
  // The new name goes where the full sort would put it: a school's folder holds
  // many thousands, and listing it again would cost a whole start-up.
  ComboBox1->insertItem(pupilNamePosition(ComboBox1->items(), name), name);
  ComboBox1->setText("Qui joue ?");
  // Said alike for every pupil: nothing tells the program how to agree "inscrit".
  announce(name + " est dans la liste des joueurs.");
}

void TForm1::Edit2DblClick(Component&) {
  Edit2->setText("");
  Edit2->setFocus();
}
