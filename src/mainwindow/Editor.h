#pragma once

#include <QMainWindow>
#include <QPointer>

class QAction;
class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPrintDialog;
class QToolButton;
class QVBoxLayout;

namespace velmorath {

class ColourDialog;
class FontDialog;
class RichEdit;
class StatusLine;
class ToolBar;
class ShortcutSearch;
class HintTracker;

// The main window: one plain-text document, its toolbars, menu and bottom
// bar. Controls are public under their component names so that commands,
// tests and benchmarks reach them the same way.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Places the window, centred on the virtual desktop, and shows it.
    void showCentred();

    // Menu "&Arquivo"
    QMenu *Arquivo1 = nullptr;
    QAction *Novo1 = nullptr, *Abrir1 = nullptr, *Salvar1 = nullptr, *SalvarTudo1 = nullptr,
            *N3 = nullptr, *Imprimir1 = nullptr, *N2 = nullptr, *Sair1 = nullptr;
    // Menu "&Editar"
    QMenu *Editar1 = nullptr;
    QAction *Recortar1 = nullptr, *Copiar1 = nullptr, *Colar1 = nullptr;
    // Menu "&Exibir"
    QMenu *Exibir1 = nullptr;
    QAction *Padrao1 = nullptr, *Formatacao1 = nullptr;
    // Menu "&Formatar" and its submenus
    QMenu *Sobre1 = nullptr, *Pargrafo1 = nullptr, *Font1 = nullptr;
    QAction *esquerda1 = nullptr, *direita1 = nullptr, *Centro1 = nullptr;
    QAction *Font = nullptr, *CordaFonte1 = nullptr, *Negrito2 = nullptr, *Itlico1 = nullptr,
            *Sublinhado1 = nullptr, *Tachado1 = nullptr, *Cor1 = nullptr;
    // Menu "Sobre:"
    QMenu *Sobre2 = nullptr;
    QAction *Autor1 = nullptr;

    // Toolbars and their buttons; separators and dividers are plain widgets.
    ToolBar *padrao = nullptr, *formatacao = nullptr;
    QToolButton *ToolButton1 = nullptr, *ToolButton2 = nullptr, *ToolButton3 = nullptr,
                *ToolButton6 = nullptr, *ToolButton7 = nullptr, *ToolButton9 = nullptr,
                *ToolButton12 = nullptr, *ToolButton14 = nullptr;
    QComboBox *FontBox = nullptr, *TamBox = nullptr;
    QToolButton *N = nullptr, *I = nullptr, *S = nullptr, *T = nullptr, *FontBotao = nullptr,
                *ToolButton24 = nullptr, *SP = nullptr, *ToolButton8 = nullptr,
                *ToolButton10 = nullptr, *ToolButton16 = nullptr;

    // Text area and bottom bar.
    RichEdit *RichE = nullptr;
    QFrame *Panel1 = nullptr;
    QToolButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr;
    StatusLine *Status = nullptr;
    QLabel *DH = nullptr;

    // ---- documents and clipboard ----------------------------------------
    // The open, save and print dialogs; each remembers what was last accepted
    // in it for as long as the window lives.
    class FileDialog *Abrir = newOpenDialog();
    class FileDialog *Salvar = newSaveDialog();
    QPrintDialog *imprimir = newPrintDialog();

    // The steps of the document commands, without their dialogs.
    void loadDocument(const QString &fileName);
    void saveDocument(const QString &fileName);
    void printDocument(const QString &jobTitle);
    void disableEditCommands();

private:
    FileDialog *newOpenDialog();
    FileDialog *newSaveDialog();
    QPrintDialog *newPrintDialog();

public:
    // ---- formatting -----------------------------------------------------
    // The font dialog, remembering its own font and colour, and the colour
    // dialog shared by the text-colour and background commands.
    FontDialog *Fontedlg = nullptr;
    ColourDialog *Cores = nullptr;
    // The three alignment buttons latch as one exclusive group once checkable.
    QButtonGroup *alignmentButtons = nullptr;
    // Design-time state of the pickers, the alignment group and the dialogs.
    void setupFormatting();

    // ---- clock, calculator and secondary windows -------------------------
    // Refreshes the clock panel DH every second, from creation to exit.
    QTimer *Timer1 = nullptr;

public slots:
    // Start-up and shell
    void FormCreate();
    void Sair1Click();
    void Padrao1Click();
    void Formatacao1Click();

    // Routers: a toolbar button runs its menu item's command.
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton6Click();
    void ToolButton7Click();
    void ToolButton9Click();
    void ToolButton12Click();
    void ToolButton14Click();
    void NClick();
    void IClick();
    void SClick();
    void TClick();
    void FontBotaoClick();
    void SPClick();

    // Documents and clipboard
    void Novo1Click();
    void Abrir1Click();
    void Salvar1Click();
    void SalvarTudo1Click();
    void Imprimir1Click();
    void Recortar1Click();
    void Copiar1Click();
    void Colar1Click();
    void RichEChange();
    void showCaretPlace();

    // Formatting
    void Negrito2Click();
    void Itlico1Click();
    void Sublinhado1Click();
    void Tachado1Click();
    void Estilo();
    void esquerda1Click();
    void direita1Click();
    void Centro1Click();
    void ToolButton8Click();
    void ToolButton10Click();
    void ToolButton16Click();
    void Alinhamento();
    void FontBoxChange();
    void TamBoxChange();
    void FontClick();
    void CordaFonte1Click();
    void ToolButton24Click();
    void Cor1Click();

    // Clock, calculator and secondary windows
    void Timer1Timer();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void Autor1Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenu();
    void buildToolbars();
    void buildBottomBar();
    void buildTextArea();
    void showToolbarOnTop(ToolBar *bar);
    void toggleToolbar(ToolBar *bar, QAction *item);
    void followItem(QToolButton *button, QAction *item);
    void chooseTextColour();
    void setupAccessories();

    QVBoxLayout *stack_ = nullptr;
    ShortcutSearch *shortcuts_ = nullptr;
    HintTracker *hints_ = nullptr;
    // The position whose place the caret indicator has yet to show, or -1.
    qsizetype indicatorPlace_ = -1;
};

} // namespace velmorath
