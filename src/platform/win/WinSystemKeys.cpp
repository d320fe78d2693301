/*
 * Catches Alt+F4 as a native message and passes it to a callback as a key combination. The filter
 * works for as long as the object returned by offerTo lives.
 */
#include "platform/SystemKeys.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <qt_windows.h>
#include <utility>

namespace velmorath::SystemKeys {

namespace {

// Qt leaves Alt+F4 to Windows, which closes the active window with it.
class AltF4 : public Offer, public QAbstractNativeEventFilter {
public:
    explicit AltF4(std::function<bool(QKeyCombination)> offer) : offer_(std::move(offer))
    {
        // The application object must exist by now, and still exist when the destructor runs.
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~AltF4() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        const auto *msg = static_cast<const MSG *>(message);
        if (type != "windows_generic_MSG" || msg->message != WM_SYSKEYDOWN || msg->wParam != VK_F4)
            return false;
        Qt::KeyboardModifiers modifiers = Qt::AltModifier;
        // GetKeyState sets the high bit of its signed result while the key is down, hence the test
        // for a negative value.
        if (GetKeyState(VK_SHIFT) < 0)
            modifiers |= Qt::ShiftModifier;
        if (GetKeyState(VK_CONTROL) < 0)
            modifiers |= Qt::ControlModifier;
        // True ends the message here, so Windows does not close the window; false lets it through.
        return offer_(QKeyCombination(modifiers, Qt::Key_F4));
    }

private:
    std::function<bool(QKeyCombination)> offer_;
};

} // namespace

std::unique_ptr<Offer> offerTo(std::function<bool(QKeyCombination)> offer)
{
    return std::make_unique<AltF4>(std::move(offer));
}

} // namespace velmorath::SystemKeys
