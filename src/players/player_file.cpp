// Not built yet: these routines do nothing until their issue lands.
#include "app/form1.h"

void TForm1::inscrit(const std::string&, const std::string&, const std::string&) {}
void TForm1::chargeinfos() {}
