#pragma once

#include <QString>

class QWidget;

namespace velmorath {

// What a screen reader says for one control: its name and, where the hint
// tells more, a description.
struct AccessibleTexts {
    QString name;
    QString description;

    // The name is the caption without its access-key marks and without the
    // shortcut shown after a tab ("&Novo\tCtrl+A" gives "Novo"). A control
    // without a caption is named by the short part of its hint, or by the long
    // part where the short one is empty. The long part becomes the
    // description unless it already serves as the name.
    static AccessibleTexts from(const QString &caption, const QString &hint);
    // "&Salvar Como\tCtrl+S" gives "Salvar Como"; "&&" stands for one "&".
    static QString stripCaption(const QString &caption);
};

// Gives every control, menu and menu item of the window a Portuguese
// accessible name and description from its caption and its hint (the
// property "hint"). Names set before are kept. Call it once the window's
// controls and menus exist; it works on any window.
void nameControlsForScreenReaders(QWidget *window);

} // namespace velmorath
