// What a user does to a text area, as values a test table can hold, and
// performed alike on the program's area and on a bare QTextEdit beside it.
#pragma once

#include "textarea/TextArea.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

namespace velmorath::test {

// One thing a user does, sent alike to the area and to its twin.
struct Action {
    enum Kind { Key, Paste, Click, DoubleClick, PointSize, Align, Resize } kind = Key;
    int key = 0; // or the point size, or the alignment
    int modifiers = 0;
    QString text; // what Paste pastes
    QPoint point; // where a click lands, in the viewport; how much a window grows
};
using Actions = QList<Action>;

inline Action key(int key, int modifiers = 0)
{
    return {Action::Key, key, modifiers, {}, {}};
}

inline Action paste(const QString &text)
{
    return {Action::Paste, 0, 0, text, {}};
}

inline Action click(QPoint point)
{
    return {Action::Click, 0, 0, {}, point};
}

inline Action doubleClick(QPoint point)
{
    return {Action::DoubleClick, 0, 0, {}, point};
}

inline Action pointSize(int size)
{
    return {Action::PointSize, size, 0, {}, {}};
}

inline Action align(Qt::Alignment alignment)
{
    return {Action::Align, int(alignment), 0, {}, {}};
}

inline Action resize(QPoint growth)
{
    return {Action::Resize, 0, 0, {}, growth};
}

inline Actions repeated(const Action &action, int count)
{
    return Actions(count, action);
}

// On the area or on its twin, whichever `edit` is.
inline void perform(QAbstractScrollArea *edit, const Action &action)
{
    auto *area = qobject_cast<TextArea *>(edit);
    auto *twin = qobject_cast<QTextEdit *>(edit);
    switch (action.kind) {
    case Action::Key:
        QTest::keyClick(edit, Qt::Key(action.key), Qt::KeyboardModifiers(action.modifiers));
        break;
    case Action::Paste: {
        auto *data = new QMimeData;
        data->setText(action.text);
        QGuiApplication::clipboard()->setMimeData(data);
        if (area)
            area->paste();
        else
            twin->paste();
        break;
    }
    case Action::PointSize: {
        // The twin's font is the area's as its document gets it already.
        QFont font = edit->font();
        font.setPointSize(action.key);
        edit->setFont(font);
        break;
    }
    case Action::Align: {
        // The paragraphs the selection touches, as the alignment buttons do.
        if (area) {
            area->setAlignment(action.key);
        } else {
            QTextBlockFormat format;
            format.setAlignment(Qt::Alignment(action.key));
            twin->textCursor().mergeBlockFormat(format);
        }
        break;
    }
    case Action::Resize: {
        // The main window, which may give the area more or less than that;
        // the twin then takes the area's size.
        QWidget *window = edit->window();
        window->resize(window->size() + QSize(action.point.x(), action.point.y()));
        QTest::qWait(20);
        break;
    }
    case Action::Click:
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, action.point);
        break;
    case Action::DoubleClick:
        // As a user's: a press and release, then the double-click.
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, action.point);
        QTest::mouseDClick(edit->viewport(), Qt::LeftButton, {}, action.point);
        break;
    }
}

} // namespace velmorath::test

Q_DECLARE_METATYPE(velmorath::test::Action)
