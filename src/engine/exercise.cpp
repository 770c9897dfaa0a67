// Not built yet: these routines do nothing until their issue lands.
#include "app/form1.h"

void TForm1::proposer() {}
bool TForm1::dejaFait(std::int32_t) { return false; }
void TForm1::Timer3Timer(Component&) {}
