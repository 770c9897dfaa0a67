// Not built yet: these routines do nothing until their issue lands.
#include "app/form1.h"

// Key-press handlers take the key as a non-const reference, so a body can change the character the
// caller goes on to use.
void TForm1::verifier() {}
void TForm1::controleEdits678() {}
void TForm1::BitBtn5Click(Component&) {}
void TForm1::Edit1KeyPress(Component&, char&) {}
void TForm1::Edit1Change(Component&) {}
void TForm1::Edit1Exit(Component&) {}
void TForm1::Edit4KeyPress(Component&, char&) {}
void TForm1::Edit3DblClick(Component&) {}
void TForm1::Edit4DblClick(Component&) {}
void TForm1::Edit5DblClick(Component&) {}
void TForm1::Edit6DblClick(Component&) {}
void TForm1::Edit7DblClick(Component&) {}
void TForm1::Edit8DblClick(Component&) {}
void TForm1::Edit3Exit(Component&) {}
void TForm1::Edit4Exit(Component&) {}
void TForm1::Edit5Exit(Component&) {}
void TForm1::Edit6Exit(Component&) {}
void TForm1::Edit7Exit(Component&) {}
void TForm1::Edit8Exit(Component&) {}
