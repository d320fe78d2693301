// The editors bench_editor measures: the main window with RichE, bare
// QTextEdit and QPlainTextEdit, and the text area of our own alone.
#pragma once

#include "document/DocumentFile.h"
#include "mainwindow/Editor.h"
#include "textarea/RichEdit.h"
#include "textarea/TextStore.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QPlainTextEdit>
#include <QSize>
#include <QTextEdit>

namespace velmorath::bench {

// One editor in its window: ours (the main window), or a bare Qt widget of
// the text area's size and font, filled with setPlainText.
// The main window's size for the benchmark: the program's own unless the
// parent asked for the wider one (children inherit the environment).
inline void sizeWindow(TForm1 &form)
{
    if (qEnvironmentVariable("VELMORATH_BENCH_WINDOW") != QLatin1String("own"))
        form.resize(900, 700);
}

class Subject {
public:
    virtual ~Subject() = default;
    virtual QAbstractScrollArea *area() = 0;
    virtual qsizetype length() = 0;
    virtual void placeCaret(qsizetype position) = 0;
    // Opens the file; bare widgets get its text decoded beforehand.
    virtual void open(const QString &file, QString &decoded) = 0;
    virtual void paste() = 0;
    virtual bool needsDecodedText() const { return true; }
};

class Ours : public Subject {
public:
    // wholeText: the whole decoded text set at once, instead of the file's
    // bytes as read.
    explicit Ours(bool wholeText = false) : wholeText_(wholeText)
    {
        sizeWindow(form_);
        form_.showCentred();
    }
    QAbstractScrollArea *area() override { return form_.RichE; }
    qsizetype length() override { return form_.RichE->length(); }
    void placeCaret(qsizetype position) override { form_.RichE->setCaret(position); }
    void open(const QString &file, QString &) override
    {
        if (wholeText_)
            form_.RichE->setPlainText(DocumentFile::read(file));
        else
            form_.loadDocument(file);
    }
    void paste() override { form_.Colar1Click(); }
    bool needsDecodedText() const override { return false; }
    TForm1 &form() { return form_; }

private:
    TForm1 form_;
    bool wholeText_;
};

template <class Widget> class Bare : public Subject {
public:
    Bare(QSize size, const QFont &font)
    {
        edit_.setLineWrapMode(Widget::WidgetWidth);
        edit_.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        edit_.setFont(font);
        edit_.resize(size);
        edit_.show();
    }
    QAbstractScrollArea *area() override { return &edit_; }
    qsizetype length() override { return edit_.document()->characterCount() - 1; }
    void placeCaret(qsizetype position) override
    {
        QTextCursor cursor(edit_.document());
        cursor.setPosition(int(position));
        edit_.setTextCursor(cursor);
    }
    void open(const QString &, QString &decoded) override
    {
        edit_.setPlainText(decoded);
        decoded = QString();
    }
    void paste() override { edit_.paste(); }

private:
    Widget edit_;
};

// The text area of our own alone, at the text area's size and font: the
// file read in pieces into its store.
class Area : public Subject {
public:
    Area(QSize size, const QFont &font)
    {
        edit_.setFont(font);
        edit_.resize(size);
        edit_.show();
    }
    QAbstractScrollArea *area() override { return &edit_; }
    qsizetype length() override { return edit_.length(); }
    void placeCaret(qsizetype position) override { edit_.setCaret(position); }
    void open(const QString &file, QString &) override
    {
        edit_.setStore(TextStore(DocumentFile::readPieces(file)));
    }
    void paste() override { edit_.paste(); }
    bool needsDecodedText() const override { return false; }

private:
    TextArea edit_;
};

} // namespace velmorath::bench
