// Not built yet: these routines do nothing until their issue lands.
#include "app/form1.h"

void TForm1::Timer2Timer(Component&) {}
void TForm1::gaugeProgress(std::int32_t) {}
void TForm1::lescore(std::int32_t) {}
