// The bottom bar's accessories (clock, calculator, password window) and the
// About window.
#include "Editor.h"

namespace velmorath {

void TForm1::setupAccessories() {}
void TForm1::Timer1Timer() {}
void TForm1::SpeedButton1Click() {}
void TForm1::SpeedButton2Click() {}
void TForm1::SpeedButton3Click() {}
void TForm1::Autor1Click() {}

} // namespace velmorath
