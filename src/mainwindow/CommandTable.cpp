/*
 * Describes the form's menus and tool bars as two constant tables, handed out as read-only spans.
 * Each row joins the text and picture of an entry to pointers to members of TForm1: the click
 * handler and the member that belongs to the entry. These pointers name members, not objects, so
 * the tables hold no form state and a form instance is needed to use them. Tool rows can also
 * point at the menu item for the same command, which ties the second table to the first.
 */
#include "mainwindow/CommandTable.h"

#include "mainwindow/Editor.h"

namespace velmorath {

namespace {

using M = MenuEntry;
// Used by the rows without a picture: the separators, the two tool bar toggles and each menu
// except Font1. It is a value-initialised PictureRef, so a change to that type's default values
// changes what these rows carry.
constexpr PictureRef none{};
// A picture is given either by number or by name, and the other half is left at its empty value:
// list(12) makes {12, nullptr}. The numbers agree with those in the tool table for the same
// command, for instance 3 for Copiar1 and ToolButton6, so renumbering a picture means changing
// both tables.
constexpr PictureRef list(int index)
{
    return {index, nullptr};
}
constexpr PictureRef own(const char *name)
{
    // The index must be -1 here and not 0, because 0 is a picture number in use, on ToolButton1.
    // own("novo1") therefore makes {-1, "novo1"}.
    return {-1, name};
}

// clang-format off
const MenuEntry menus[] = {
    {M::Menu, 0, "Arquivo1", "&Arquivo", "", "", none, false, false, nullptr, nullptr, &TForm1::Arquivo1},
    {M::Item, 1, "Novo1", "&Novo", "|Novo documento.", "Ctrl+A", own("novo1"), false, false, &TForm1::Novo1Click, &TForm1::Novo1, nullptr},
    {M::Item, 1, "Abrir1", "&Abrir", "|Abre um arquivo.", "Ctrl+B", own("abrir1"), false, false, &TForm1::Abrir1Click, &TForm1::Abrir1, nullptr},
    {M::Item, 1, "Salvar1", "&Salvar", "|Salva um documento.", "Ctrl+S", own("salvar1"), false, false, &TForm1::Salvar1Click, &TForm1::Salvar1, nullptr},
    {M::Item, 1, "SalvarTudo1", "&Salvar Como", "", "", list(12), false, false, &TForm1::SalvarTudo1Click, &TForm1::SalvarTudo1, nullptr},
    {M::Separator, 1, "N3", "-", "", "", none, false, false, nullptr, &TForm1::N3, nullptr},
    {M::Item, 1, "Imprimir1", "&Imprimir", "|Imprime um documento.", "Ctrl+P", own("imprimir1"), false, false, &TForm1::Imprimir1Click, &TForm1::Imprimir1, nullptr},
    {M::Separator, 1, "N2", "-", "", "", none, false, false, nullptr, &TForm1::N2, nullptr},
    {M::Item, 1, "Sair1", "&Sair", "|Fecha o programa.", "Alt+F4", list(7), false, false, &TForm1::Sair1Click, &TForm1::Sair1, nullptr},

    {M::Menu, 0, "Editar1", "&Editar", "", "", none, false, false, nullptr, nullptr, &TForm1::Editar1},
    {M::Item, 1, "Recortar1", "&Recortar", "|Recorta uma string para a área de trasferência.", "Ctrl+X", list(4), false, false, &TForm1::Recortar1Click, &TForm1::Recortar1, nullptr},
    {M::Item, 1, "Copiar1", "&Copiar", "|Copia uma string para a área de transferência.", "Ctrl+C", list(3), false, false, &TForm1::Copiar1Click, &TForm1::Copiar1, nullptr},
    {M::Item, 1, "Colar1", "&Colar", "|Cola uma string que tenha sido copiada ou recortada.", "Ctrl+V", list(5), false, false, &TForm1::Colar1Click, &TForm1::Colar1, nullptr},

    {M::Menu, 0, "Exibir1", "&Exibir", "", "", none, false, false, nullptr, nullptr, &TForm1::Exibir1},
    {M::Item, 1, "Padrao1", "Barra de ferramentas Padrão", "|Exibe a barra de ferramentas Padrão.", "", none, true, true, &TForm1::Padrao1Click, &TForm1::Padrao1, nullptr},
    {M::Item, 1, "Formatacao1", "Barra de ferramentas Formatação", "|Exibe a barra de ferramentas Formatação.", "", none, true, true, &TForm1::Formatacao1Click, &TForm1::Formatacao1, nullptr},

    {M::Menu, 0, "Sobre1", "&Formatar", "", "", none, false, false, nullptr, nullptr, &TForm1::Sobre1},
    {M::Menu, 1, "Pargrafo1", "&Alinhamento", "Mostra os botões de alinhamento.", "", none, false, false, nullptr, nullptr, &TForm1::Pargrafo1},
    {M::Item, 2, "esquerda1", "Alinhar a esquerda", "|Alinha o texto a esquerda.", "", list(19), true, true, &TForm1::esquerda1Click, &TForm1::esquerda1, nullptr},
    {M::Item, 2, "direita1", "Alinhar a direita", "|Alinha o texto a direita.", "", list(18), true, false, &TForm1::direita1Click, &TForm1::direita1, nullptr},
    {M::Item, 2, "Centro1", "Centralizar", "|Centraliza o texto.", "", list(20), true, false, &TForm1::Centro1Click, &TForm1::Centro1, nullptr},
    {M::Menu, 1, "Font1", "Font", "Mostra as propriedades da font.", "", own("font1"), false, false, nullptr, nullptr, &TForm1::Font1},
    {M::Item, 2, "Font", "&Font", "|Permite modificar todas as caracteristicas da fonte.", "Ctrl+F", list(13), false, false, &TForm1::FontClick, &TForm1::Font, nullptr},
    {M::Item, 2, "CordaFonte1", "Cor da Font", "|Modifica a cor da Font.", "", list(21), false, false, &TForm1::CordaFonte1Click, &TForm1::CordaFonte1, nullptr},
    {M::Item, 2, "Negrito2", "&Negrito", "|Coloca o Texto em Negrito.", "Ctrl+N", list(14), true, false, &TForm1::Negrito2Click, &TForm1::Negrito2, nullptr},
    {M::Item, 2, "Itlico1", "&Itálico", "|Coloca o Texto em Itálico.", "Ctrl+I", list(15), true, false, &TForm1::Itlico1Click, &TForm1::Itlico1, nullptr},
    {M::Item, 2, "Sublinhado1", "&Sublinhado", "|Coloca o Texto em Sublinhado.", "Ctrl+S", list(16), true, false, &TForm1::Sublinhado1Click, &TForm1::Sublinhado1, nullptr},
    {M::Item, 2, "Tachado1", "&Tachado", "|Coloca o Texto Tachado.", "Ctrl+T", list(17), true, false, &TForm1::Tachado1Click, &TForm1::Tachado1, nullptr},
    {M::Item, 1, "Cor1", "&Segundo Plano", "Cor de Segundo Plano|Muda a cor de fundo do texto.", "", list(11), false, false, &TForm1::Cor1Click, &TForm1::Cor1, nullptr},

    {M::Menu, 0, "Sobre2", "Sobre:", "", "", none, false, false, nullptr, nullptr, &TForm1::Sobre2},
    {M::Item, 1, "Autor1", "&Autor", "|Mostra as informações do autor.", "F1", own("autor1"), false, false, &TForm1::Autor1Click, &TForm1::Autor1, nullptr},
};

using T = ToolEntry;
// Rows are grouped by the bar named in the first column, and within a bar they stand in sequence,
// separators included. Separator and Divider rows carry no picture, hint or pointers; the two
// picker rows have a hint but no handler or member here. Push and Check rows have a handler of
// their own, not the menu item's. The last column names the matching menu item: ToolButton1 points
// at Novo1, and the four Check rows at Negrito2, Itlico1, Sublinhado1 and Tachado1. It is null for
// ToolButton24 and the three alignment buttons, although the menus have entries with the same hint
// texts, so code using it must allow for null.
const ToolEntry tools[] = {
    {"padrao", T::Separator, "ToolButton21", -1, "", nullptr, nullptr, nullptr},
    {"padrao", T::Push, "ToolButton1", 0, "Novo|Novo documento.", &TForm1::ToolButton1Click, &TForm1::ToolButton1, &TForm1::Novo1},
    {"padrao", T::Push, "ToolButton2", 1, "Abrir|Abre um arquivo.", &TForm1::ToolButton2Click, &TForm1::ToolButton2, &TForm1::Abrir1},
    {"padrao", T::Push, "ToolButton3", 2, "Salvar|Salva um documento.", &TForm1::ToolButton3Click, &TForm1::ToolButton3, &TForm1::Salvar1},
    {"padrao", T::Separator, "ToolButton5", -1, "", nullptr, nullptr, nullptr},
    {"padrao", T::Push, "ToolButton6", 3, "Copiar|Copia uma string para a área de transferência.", &TForm1::ToolButton6Click, &TForm1::ToolButton6, &TForm1::Copiar1},
    {"padrao", T::Push, "ToolButton7", 4, "Recortar|Recorta uma string para a área de trasferência.", &TForm1::ToolButton7Click, &TForm1::ToolButton7, &TForm1::Recortar1},
    {"padrao", T::Push, "ToolButton9", 5, "Colar|Cola uma string que tenha sido copiada ou recortada.", &TForm1::ToolButton9Click, &TForm1::ToolButton9, &TForm1::Colar1},
    {"padrao", T::Separator, "ToolButton11", -1, "", nullptr, nullptr, nullptr},
    {"padrao", T::Push, "ToolButton12", 6, "Imprimir|Imprime um documento.", &TForm1::ToolButton12Click, &TForm1::ToolButton12, &TForm1::Imprimir1},
    {"padrao", T::Separator, "ToolButton13", -1, "", nullptr, nullptr, nullptr},
    {"padrao", T::Push, "ToolButton14", 7, "Fechar|Fecha o programa.", &TForm1::ToolButton14Click, &TForm1::ToolButton14, &TForm1::Sair1},
    {"padrao", T::Separator, "ToolButton22", -1, "", nullptr, nullptr, nullptr},

    {"formatacao", T::Separator, "ToolButton17", -1, "", nullptr, nullptr, nullptr},
    {"formatacao", T::FontPicker, "FontBox", -1, "Font|Muda o tipo de font do documento.", nullptr, nullptr, nullptr},
    {"formatacao", T::Divider, "ToolButton20", -1, "", nullptr, nullptr, nullptr},
    {"formatacao", T::SizePicker, "TamBox", -1, "Tamanho da font|Muda o tamanho da font.", nullptr, nullptr, nullptr},
    {"formatacao", T::Divider, "ToolButton18", -1, "", nullptr, nullptr, nullptr},
    {"formatacao", T::Check, "N", 14, "Negrito|Coloca o Texto em Negrito.", &TForm1::NClick, &TForm1::N, &TForm1::Negrito2},
    {"formatacao", T::Check, "I", 15, "Itálico|Coloca o Texto em Itálico.", &TForm1::IClick, &TForm1::I, &TForm1::Itlico1},
    {"formatacao", T::Check, "S", 16, "Sublinhado|Coloca o Texto em Sublinhado.", &TForm1::SClick, &TForm1::S, &TForm1::Sublinhado1},
    {"formatacao", T::Check, "T", 17, "Tachado|Coloca o Texto Tachado.", &TForm1::TClick, &TForm1::T, &TForm1::Tachado1},
    {"formatacao", T::Separator, "ToolButton19", -1, "", nullptr, nullptr, nullptr},
    {"formatacao", T::Push, "FontBotao", 13, "Font|Permite modificar todas as caracteristicas da fonte.", &TForm1::FontBotaoClick, &TForm1::FontBotao, &TForm1::Font},
    {"formatacao", T::Push, "ToolButton24", 21, "Cor da Font|Modifica a cor da Font.", &TForm1::ToolButton24Click, &TForm1::ToolButton24, nullptr},
    {"formatacao", T::Separator, "ToolButton15", -1, "", nullptr, nullptr, nullptr},
    {"formatacao", T::Push, "SP", 11, "Cor de Segundo Plano|Muda a cor de fundo do texto.", &TForm1::SPClick, &TForm1::SP, &TForm1::Cor1},
    {"formatacao", T::Separator, "ToolButton4", -1, "", nullptr, nullptr, nullptr},
    {"formatacao", T::Push, "ToolButton8", 19, "Alinhar a Esquerda|Alinha o texto a esquerda.", &TForm1::ToolButton8Click, &TForm1::ToolButton8, nullptr},
    {"formatacao", T::Push, "ToolButton10", 20, "Centralizar|Centraliza o texto.", &TForm1::ToolButton10Click, &TForm1::ToolButton10, nullptr},
    {"formatacao", T::Push, "ToolButton16", 18, "Alinhar a direita|Alinha o texto a direita.", &TForm1::ToolButton16Click, &TForm1::ToolButton16, nullptr},
    {"formatacao", T::Separator, "ToolButton23", -1, "", nullptr, nullptr, nullptr},
};
// clang-format on

} // namespace

// The rows form a tree written flat: the second column is the depth, and a row belongs to the
// nearest Menu row above it that is one level less deep. Negrito2 at depth 2 is thus under Font1
// at depth 1, which is under Sobre1 at depth 0, so moving a row can change its parent. Menu rows
// fill only the last pointer, items and separators the one before it, and only items have a
// handler. The second flag is set only on rows that also set the first.
std::span<const MenuEntry> menuTable()
{
    return menus;
}

// The span takes its length from the array, so a new row needs no count updated. It refers to
// static storage and stays valid for the whole run. A renamed TForm1 member stops the table from
// compiling, but the name given as a string beside it is not checked and has to be changed by
// hand.
std::span<const ToolEntry> toolTable()
{
    return tools;
}

} // namespace velmorath
