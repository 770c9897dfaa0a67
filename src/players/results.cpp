// Not built yet: these routines do nothing until their issue lands.
#include "app/form1.h"

void TForm1::sauveResultat() {}
void TForm1::enregistrer(const std::string&, const std::string&) {}
