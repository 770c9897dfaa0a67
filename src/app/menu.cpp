// Not built yet: these routines do nothing until their issue lands.
#include "app/form1.h"

void TForm1::MenuItem5Click(Component&) {}
void TForm1::MenuItem7Click(Component&) {}
void TForm1::MenuItem6Click(Component&) {}
void TForm1::MenuItem4Click(Component&) {}
void TForm1::MenuItem2Click(Component&) {}
void TForm1::MenuItem1Click(Component&) {}
