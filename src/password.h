#pragma once

#include <QWidget>

namespace velmorath {

// The password window.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);
};

} // namespace velmorath
