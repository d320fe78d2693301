#pragma once

#include <QWidget>

class QLabel;

namespace velmorath {

class GifAnimator;
class ShadowLabel;

// The About window: the program's name and the author's address over an
// animated picture; plays a sound on every activation.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);

    GifAnimator *RxGIFAnimator2 = nullptr; // background
    GifAnimator *RxGIFAnimator1 = nullptr; // closing picture
    ShadowLabel *RxLabel2 = nullptr;
    QLabel *Label1 = nullptr; // the author's address
    QLabel *Label2 = nullptr;

public slots:
    void RxGIFAnimator1Click();
    void FormActivate();
    void Label1Click();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace velmorath
