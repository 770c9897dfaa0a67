// The list of registered pupils, and registration.
#include <algorithm>

#include "app/form1.h"
#include "engine/game_state.h"
#include "players/existence.h"
#include "players/pupil_list.h"

namespace {
// The path may not pass 255 bytes, and the data directory takes 15 of them.
constexpr std::size_t longestName = 240;

// A line feed, a tab or an escape sequence pasted into a name would make a file
// name that breaks every listing of the folder.
bool hasControlCharacter(const std::string& name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 1 && byte <= 31) || byte == 127;
  });
}
}  // namespace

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
  const std::string nom = Edit2->text();
  if (nom.empty()) return;
  if (nom == " ") return;
  if (nom == "Inscrire nouveau joueur ici.") return;
  if (!isPlainFileName(nom)) return;
  if (hasControlCharacter(nom)) return;
  if (nom.size() > longestName) return;
  if (playerFileExists(dossier, nom)) return;
  inscrit(nom, "1", dossier);
  Toutdebut();
}

void TForm1::Edit2DblClick(Component&) {
  Edit2->setText("");
  Edit2->setFocus();
}
