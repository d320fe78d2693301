// File and clipboard commands of the main window, and the caret indicator.
#include "Editor.h"

namespace velmorath {

void TForm1::Novo1Click() {}
void TForm1::Abrir1Click() {}
void TForm1::Salvar1Click() {}
void TForm1::SalvarTudo1Click() {}
void TForm1::Imprimir1Click() {}
void TForm1::Recortar1Click() {}
void TForm1::Copiar1Click() {}
void TForm1::Colar1Click() {}
void TForm1::RichEChange() {}

} // namespace velmorath
