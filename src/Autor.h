#pragma once

#include <QWidget>

namespace velmorath {

// The About window.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);
};

} // namespace velmorath
