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
  if (name.empty()) return;
  if (name == " ") return;
  if (name == "Inscrire nouveau joueur ici.") return;
  if (!isRegistrableName(name)) return;
  if (playerFileExists(dossier, name)) return;
  inscrit(name, "1", dossier);
  // The new name goes where the full sort would put it: a school's folder holds
  // many thousands, and listing it again would cost a whole start-up.
  ComboBox1->insertItem(pupilNamePosition(ComboBox1->items(), name), name);
  ComboBox1->setText("Qui joue ?");
}

void TForm1::Edit2DblClick(Component&) {
  Edit2->setText("");
  Edit2->setFocus();
}
