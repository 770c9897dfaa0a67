// Not built yet: these routines do nothing until their issue lands.
#include "app/form1.h"

void TForm1::jouer() {}
void TForm1::commenceClick(Component&) {}
void TForm1::BitBtn1Click(Component&) {}
void TForm1::BitBtn2Click(Component&) {}
void TForm1::BitBtn3Click(Component&) {}
void TForm1::BitBtn4Click(Component&) {}
void TForm1::ComboBox1Change(Component&) {}
