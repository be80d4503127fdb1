// Security events, pending items and their authorisation window.
#include "core/Cls_Security.h"
#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

namespace {

const QString kEvento = QStringLiteral("{5E000000-0000-4000-8000-000000000001}");
const QString kPedido = QStringLiteral("{5E100000-0000-4000-8000-000000000001}");

} // namespace

class TestSecurityEvents : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    int events() { return db->scalar(QStringLiteral("SELECT COUNT(*) FROM Security_Events")).toInt(); }
    QString event_row(const QString& key)
    {
        return db->raw_text(QStringLiteral("SELECT seev_docu_numb || '|' || seev_access || '|' || "
                                           "IFNULL(seev_cuse_request, '') || '|' || IFNULL(seev_cuse_access, '-') || "
                                           "'|' || seev_regi_date || '|' || IFNULL(seev_selo_fkey, '-') || '|' || "
                                           "seev_comp_name || '|' || seev_memo || '|' || "
                                           "IFNULL(seev_access_date, '-') || '|' || IFNULL(seev_comp_name_access, '-') "
                                           "FROM Security_Events WHERE seev_pkey = '%1'")
                                .arg(key));
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        mod_Coletor::gsComp_Name = QStringLiteral("TERMINAL-01");
    }
    void cleanup() { db.reset(); }

    void add_evento_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("access");
        QTest::addColumn<QString>("granter");
        QTest::addColumn<QString>("sale_order");
        QTest::addColumn<QString>("access_date");
        QTest::addColumn<QString>("granting_computer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("undecided, no sale order") << kEvento << false << "  "
                                                  << ""
                                                  << ""
                                                  << " "
                                                  << "OP 1|0|0000000000|-|2026-03-10 08:00:00|-|TERMINAL-01|memo|-|-";
        QTest::newRow("granted") << kEvento << true << "0000000007" << kPedido << "09/03/2026 17:30:00"
                                 << " SALA-02 "
                                 << "OP 1|1|0000000000|0000000007|2026-03-10 08:00:00|" + kPedido
                + "|TERMINAL-01|memo|2026-03-09 17:30:00|SALA-02";
        QTest::newRow("new key") << " " << false << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "OP 1|0|0000000000|-|2026-03-10 08:00:00|-|TERMINAL-01|memo|-|-";
    }
    void add_evento()
    {
        QFETCH(QString, key);
        QFETCH(bool, access);
        QFETCH(QString, granter);
        QFETCH(QString, sale_order);
        QFETCH(QString, access_date);
        QFETCH(QString, granting_computer);
        QFETCH(QString, expected);
        QString chave = key;
        Cls_Security().Add_Evento(chave, QStringLiteral("OP 1"), access, QStringLiteral("0000000000"), granter,
                                  sale_order, QStringLiteral("memo"), access_date, granting_computer);
        if (key.trimmed().isEmpty())
            QVERIFY(QUuid::fromString(chave).isNull() == false);
        else
            QCOMPARE(chave, key);
        QCOMPARE(event_row(chave), expected);
        QCOMPARE(events(), 1);
    }

    void add_evento_bad_date_writes_nothing()
    {
        QString chave;
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 Cls_Security().Add_Evento(chave, QStringLiteral("OP 1"), true, QStringLiteral("1"),
                                                           QStringLiteral("2"), {}, {}, QStringLiteral("ontem"), {}));
        QVERIFY(chave.isEmpty());
        QCOMPARE(events(), 0);
    }

    void associar_pedido()
    {
        QString chave = kEvento;
        Cls_Security().Add_Evento(chave, QStringLiteral("OP 1"), false, QStringLiteral("0000000000"), {}, {}, {}, {},
                                  {});
        QString outro;
        Cls_Security().Add_Evento(outro, QStringLiteral("OP 2"), false, QStringLiteral("0000000000"), {}, {}, {}, {},
                                  {});
        Cls_Security().Associar_Pedido(kEvento, kPedido);
        QCOMPARE(
            db->scalar(QStringLiteral("SELECT seev_selo_fkey FROM Security_Events WHERE seev_pkey = '%1'").arg(kEvento))
                .toString(),
            kPedido);
        QVERIFY(
            db->scalar(QStringLiteral("SELECT seev_selo_fkey FROM Security_Events WHERE seev_pkey = '%1'").arg(outro))
                .isNull());
    }
};

QTEST_MAIN(TestSecurityEvents)
#include "tst_security_events.moc"
