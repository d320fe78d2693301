// The main window's caption for a document's file name.
#include "TestSupport.h"

#include "mainwindow/WindowTitle.h"

using namespace velmorath;

// Feeds windowTitleFor() one file name per row and compares the whole caption; no window is
// opened.
class TestWindowTitle : public QObject {
    Q_OBJECT
private slots:
    void titleNamesTheFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("title");
        // Only an empty name is replaced by "Sem nome". The single blank further down is not
        // trimmed, so its caption ends in two blanks.
        QTest::newRow("never opened or saved") << ""
                                               << "|§Velmorath§| - Sem nome";
        QTest::newRow("Windows path") << "C:\\Textos\\carta.txt"
                                      << "|§Velmorath§| - C:\\Textos\\carta.txt";
        QTest::newRow("local path") << "textos/copia.txt"
                                    << "|§Velmorath§| - textos/copia.txt";
        // The name exactly as the dialog returned it, blanks and all.
        QTest::newRow("blank name") << " "
                                    << "|§Velmorath§| -  ";
        // Gives the same caption as the empty name, so the caption alone cannot tell whether a
        // document has a file.
        QTest::newRow("a file called Sem nome") << "Sem nome"
                                                << "|§Velmorath§| - Sem nome";
        QTest::newRow("accents") << "D:\\ação.txt"
                                 << "|§Velmorath§| - D:\\ação.txt";
    }
    void titleNamesTheFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, title);
        // The comparison is exact, so separators and accents must come through unchanged.
        QCOMPARE(windowTitleFor(fileName), title);
    }
};

VELMORATH_TEST_MAIN(TestWindowTitle)
#include "tst_windowtitle.moc"
