// Formatting commands of the main window: style, alignment, face, size,
// font dialog and colours.
#include "Editor.h"

namespace velmorath {

void TForm1::Negrito2Click() {}
void TForm1::Itlico1Click() {}
void TForm1::Sublinhado1Click() {}
void TForm1::Tachado1Click() {}
void TForm1::Estilo() {}
void TForm1::esquerda1Click() {}
void TForm1::direita1Click() {}
void TForm1::Centro1Click() {}
void TForm1::ToolButton8Click() {}
void TForm1::ToolButton10Click() {}
void TForm1::ToolButton16Click() {}
void TForm1::Alinhamento() {}
void TForm1::FontBoxChange() {}
void TForm1::TamBoxChange() {}
void TForm1::FontClick() {}
void TForm1::CordaFonte1Click() {}
void TForm1::ToolButton24Click() {}
void TForm1::Cor1Click() {}

} // namespace velmorath
