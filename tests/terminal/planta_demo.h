#pragma once

// The demo plant under the terminal's rules, without a window, and what its appointment steps
// write, for comparing before and after a step.

#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "terminal/Terminal.h"
#include "tests/support/TestDatabase.h"

#include <QDateTime>
#include <QString>
#include <QTest>
#include <memory>

namespace planta {

// Everything an appointment step may write, row by row.
inline QString retrato(testsupport::SharedDatabase& db)
{
    QString texto;
    for (const char* consulta :
         { "SELECT * FROM Production_Order_Moviment_Detail ORDER BY prmd_pkey",
           "SELECT * FROM Production_Order_Moviment_Detail_Times ORDER BY pmdt_prmd_fkey, pmdt_inicio",
           "SELECT * FROM Custom_Attributes_Values ORDER BY catv_cttr_fkey",
           "SELECT flcr_id, flcr_ouqu_fkey FROM Process_Flow_Report ORDER BY flcr_id",
           "SELECT * FROM Production_Order_Moviment_Dimensional ORDER BY promd_amostra_sequ" }) {
        platform::db::Recordset rs = db.connection().execute(QString::fromLatin1(consulta));
        for (; !rs.eof(); rs.move_next()) {
            for (int i = 0; i < rs.field_count(); ++i)
                texto += rs.fields(i).toString() + u'|';
            texto += u'\n';
        }
    }
    return texto;
}

// A time of the demo plant's day.
inline QDateTime as(const char* hora)
{
    return QDateTime(QDate(2026, 12, 14), QTime::fromString(QString::fromLatin1(hora), QStringLiteral("hh:mm:ss")));
}

// A fresh database with the demo plant and the terminal's rules over it.
struct PlantaDemo
{
    std::unique_ptr<testsupport::SharedDatabase> db;
    std::unique_ptr<terminal::Terminal> t;

    void abrir()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        database::load_demo_data(db->connection());
        t = std::make_unique<terminal::Terminal>();
    }

    void fechar()
    {
        t.reset();
        db.reset();
    }

    // Runs a write with its Nth statement failing, for N = 1, 2, ... until it runs whole: after
    // each failure the tables read as before (`retrato`) and no transaction is open, and
    // `recompor` puts back what the failed attempt changed in memory. Counts the failures.
    template <typename Escrita, typename Retrato, typename Recompor>
    void falhar_cada_comando(Escrita escrever, Retrato retrato, Recompor recompor, int& falhas)
    {
        const QString antes = retrato();
        falhas = 0;
        for (int n = 1;; ++n) {
            QVERIFY2(n < 40, "the write never completed");
            db->fail_statement(n);
            try {
                escrever();
                break;
            } catch (const std::exception&) {
                ++falhas;
                mod_Coletor::encerrar_transacoes();
                QCOMPARE(retrato(), antes);
                QVERIFY(!mod_Coletor::gobjConexao->in_transaction());
                recompor();
            }
        }
    }
};

} // namespace planta
