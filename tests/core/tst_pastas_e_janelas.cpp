// Parent folder and window centring.
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

// Checks two mod_Coletor helpers: Pasta_Superior, which gives an existing folder's parent ending
// in a slash, and Centralizar_Form, which places a widget's centre at the centre of the primary
// screen.
class TestPastasEJanelas : public QObject
{
    Q_OBJECT

private slots:
    void pasta_superior()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("A/B")));
        const QString a = dir.filePath(QStringLiteral("A"));
        QCOMPARE(mod_Coletor::Pasta_Superior(a + QStringLiteral("/B")), a + u'/');
        QCOMPARE(mod_Coletor::Pasta_Superior(a + QStringLiteral("/B/")), a + u'/');
        // The parent of a folder that does not exist is empty, even though A itself exists.
        QCOMPARE(mod_Coletor::Pasta_Superior(a + QStringLiteral("/nao-existe")), QString());
        QCOMPARE(mod_Coletor::Pasta_Superior(QString()), QString());
    }

    void centralizar_form_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("small") << QSize(301, 201);
        QTest::newRow("wider than the screen") << QSize(5000, 200);
    }

    void centralizar_form()
    {
        QFETCH(QSize, size);
        QWidget form;
        form.setWindowFlag(Qt::FramelessWindowHint);
        form.resize(size);
        mod_Coletor::Centralizar_Form(&form);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Integer halves: a 301 by 201 form on a 1920 by 1080 screen lands at 960 - 150 = 810 and
        // 540 - 100 = 440.
        QCOMPARE(form.x(), screen.width() / 2 - size.width() / 2);
        QCOMPARE(form.y(), screen.height() / 2 - size.height() / 2);
        // No clamping: a form wider than the screen gets a negative x.
        if (size.width() > screen.width())
            QVERIFY(form.x() < 0);
    }
};

// Needs a full QApplication because real widgets are placed on the screen.
QTEST_MAIN(TestPastasEJanelas)
#include "tst_pastas_e_janelas.moc"
