#pragma once

#include <QWidget>

class QFrame;
class QLineEdit;

namespace velmorath {

class GifAnimator;
class ShadowLabel;

// The password window: seven characters matching the password thank the
// user, set the desktop wallpaper and close the window.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);

    static inline const QString Wallpaper = QStringLiteral("C:\\windows\\nuvens.bmp");

    QLineEdit *Edit1 = nullptr;
    QFrame *Bevel17 = nullptr;
    ShadowLabel *RxLabel1 = nullptr, *RxLabel2 = nullptr, *RxLabel3 = nullptr, *RxLabel4 = nullptr;
    GifAnimator *RxGIFAnimator1 = nullptr, *RxGIFAnimator2 = nullptr;
    QFrame *Bevel1 = nullptr;

public slots:
    void FormClose();
    void Edit1Change();
    void SetWallpaper(const QString &path, bool tile);

protected:
    void closeEvent(QCloseEvent *event) override;
};

} // namespace velmorath
