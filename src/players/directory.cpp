// Not built yet: these routines do nothing until their issue lands.
#include "app/form1.h"

void TForm1::Toutdebut() {}
void TForm1::Button5Click(Component&) {}
void TForm1::Edit2DblClick(Component&) {}
