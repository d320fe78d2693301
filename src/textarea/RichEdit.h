#pragma once

#include "textarea/TextArea.h"

namespace velmorath {

// The program's document area: the text area as the main window holds it,
// in Arial 10, black on white, its selection hidden while it has no focus.
class RichEdit : public TextArea {
    Q_OBJECT
public:
    explicit RichEdit(QWidget *parent = nullptr);
};

} // namespace velmorath
