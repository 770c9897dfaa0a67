// Not built yet: these routines do nothing until their issue lands.
#include "app/form1.h"

void TForm1::leniveau() {}
void TForm1::reinitialiser() {}
