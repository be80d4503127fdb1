#pragma once

// A small plant for the main screen's tests: one order with two programmings of 10 units, a
// route of three activities, two operators and the screen with its handlers within reach.

#include "core/mod_Coletor.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/TabControl.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"
#include "terminal/frmPrincipal.h"
#include "tests/support/TestDatabase.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

Q_DECLARE_METATYPE(terminal::Estado)

namespace planta {

using Estado = terminal::Estado;

// Answers a question box with "Sim".
inline platform::ui::ModalAnswer sim()
{
    return platform::ui::click(QStringLiteral("&Sim"));
}

inline const QString kPror = QStringLiteral("{B0000000-0000-4000-8000-000000000001}");
inline const QString kProm = QStringLiteral("{C0000000-0000-4000-8000-000000000001}");
inline const QString kProm2 = QStringLiteral("{C0000000-0000-4000-8000-000000000002}");
inline const QString kPai = QStringLiteral("PAI0000000000001");
inline const QString kFilho = QStringLiteral("FIL0000000000001");
inline const QString kTorno = QStringLiteral("000001");

// Operations; descriptions in mixed case, to see where the screen upper-cases them.
inline const QString kCorte = QStringLiteral("{A0000000-0000-4000-8000-000000000001}");
inline const QString kDobra = QStringLiteral("{A0000000-0000-4000-8000-000000000002}");
inline const QString kSolda = QStringLiteral("{A0000000-0000-4000-8000-000000000003}");
inline const QString kRetrabalhoSolda = QStringLiteral("{A0000000-0000-4000-8000-000000000004}");
inline const QString kRetrabalhoPintura = QStringLiteral("{A0000000-0000-4000-8000-000000000005}");
inline const QString kEmbalagem = QStringLiteral("{A0000000-0000-4000-8000-000000000006}");
inline const QString kFaltaMaterial = QStringLiteral("{A0000000-0000-4000-8000-000000000007}");

// Operators: badge ABC0042 (José) and XYZ0077 (Pedro).
inline const QString kJose = QStringLiteral("010010042");
inline const QString kPedro = QStringLiteral("010010077");

inline void montar(testsupport::SharedDatabase& db)
{
    const QStringList sql = {
        QStringLiteral("INSERT INTO Employee (empl_pkey, empl_desc) VALUES ('010010042', 'José da Silva  ')"),
        QStringLiteral("INSERT INTO Employee (empl_pkey, empl_desc) VALUES ('010010077', 'Pedro Alves')"),
        QStringLiteral("INSERT INTO Techinical_Production (tcpr_pkey, tcpr_chave) VALUES ('010010042', 'ABC')"),
        QStringLiteral("INSERT INTO Techinical_Production (tcpr_pkey, tcpr_chave) VALUES ('010010077', 'XYZ')"),
        QStringLiteral("INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc) VALUES ('%1', 'SUP-1', 'Suporte ')")
            .arg(kPai),
        QStringLiteral("INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc) VALUES ('%1', 'BAS-1', 'Base')")
            .arg(kFilho),
        QStringLiteral(
            "INSERT INTO Our_Equipments (ouqu_pkey, ouqu_desc, ouqu_memo) VALUES ('%1', 'Torno CNC ', 'Usinagem')")
            .arg(kTorno),
        QStringLiteral("INSERT INTO Production_Order (pror_id, pror_pkey, pror_docu_numb, pror_prod_fkey) VALUES (1, "
                       "'%1', '0000001001', '%2')")
            .arg(kPror, kPai),
        QStringLiteral(
            "INSERT INTO Production_Order_Moviment (prom_id, prom_pkey, prom_pror_fkey, prom_qty, prom_qty_sequencia) "
            "VALUES (1, '%1', '%2', 10, '1/2')")
            .arg(kProm, kPror),
        QStringLiteral(
            "INSERT INTO Production_Order_Moviment (prom_id, prom_pkey, prom_pror_fkey, prom_qty, prom_qty_sequencia) "
            "VALUES (2, '%1', '%2', 10, '2/2')")
            .arg(kProm2, kPror),
    };
    for (const QString& s : sql)
        db.exec(s);
    const struct
    {
        const QString& pkey;
        int id;
        const char* desc;
        const char* flags; // oper_bloqueio, oper_op_retrabalho, oper_operacao_livre
    } operacoes[] = {
        { kCorte, 1, "Corte a laser", "0, 0, 0" },
        { kDobra, 2, "Dobra", "0, 0, 0" },
        { kSolda, 3, "Solda", "0, 0, 0" },
        { kRetrabalhoSolda, 4, "Retrabalho de solda", "0, 1, 0" },
        { kRetrabalhoPintura, 5, "Retrabalho de pintura", "0, 1, 0" },
        { kEmbalagem, 6, "Embalagem", "0, 0, 1" },
        { kFaltaMaterial, 7, "Falta de material ", "0, 0, 0" },
    };
    for (const auto& o : operacoes)
        db.exec(
            QStringLiteral(
                "INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_bloqueio, "
                "oper_op_retrabalho, oper_operacao_livre, oper_tempo_minimo_anterior) VALUES ('%1', %2, '%3', %4, 0)")
                .arg(o.pkey)
                .arg(o.id)
                .arg(QString::fromUtf8(o.desc), QString::fromLatin1(o.flags)));
}

// One row of the routing sheet of a programming. The scan code is written as SQL text: pass
// apostrophes doubled.
inline void linha(testsupport::SharedDatabase& db, const QString& flcr_id, const QString& oper, int ordem,
                  int sequencia = 0, const QString& prom = kProm,
                  const QString& equipamento = QStringLiteral("'000001'"))
{
    static int numero = 0;
    db.exec(
        QStringLiteral(
            "INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, "
            "flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, flcr_sequencia) "
            "VALUES ('{D0000000-0000-4000-8000-%1}', '%2', '%3', '%4', '%5', %6, '%7', 12.5, '%8', %9, %10)")
            .arg(++numero, 12, 10, QLatin1Char('0'))
            .arg(kPror, prom, kFilho, oper, equipamento)
            .arg(ordem * 10)
            .arg(flcr_id)
            .arg(ordem)
            .arg(sequencia));
}

// The route of the first programming: Corte a laser, Dobra, Solda.
inline void rota(testsupport::SharedDatabase& db)
{
    linha(db, QStringLiteral("X000000001"), kCorte, 1);
    linha(db, QStringLiteral("X000000002"), kDobra, 2);
    linha(db, QStringLiteral("X000000003"), kSolda, 3);
}

// An appointment on a scan code (as scanned); returns its key.
inline QString apontar(testsupport::SharedDatabase& db, const QString& flcr_id, const QString& oper, double qtde,
                       const QString& tcpr = kJose, bool concluido = true, const QString& prom = kProm)
{
    static int numero = 0;
    const QString pkey = QStringLiteral("{E0000000-0000-4000-8000-%1}").arg(++numero, 12, 10, QLatin1Char('0'));
    db.exec(QStringLiteral(
                "INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_prom_fkey, prmd_tcpr_fkey, "
                "prmd_oper_fkey, prmd_id, prmd_qtde, prmd_concluido) VALUES ('%1', '%2', '%3', '%4', '%5', %6, %7)")
                .arg(pkey, prom, tcpr, oper, QString(flcr_id).replace(u'\'', QStringLiteral("''")))
                .arg(qtde)
                .arg(concluido ? 1 : 0));
    return pkey;
}

// A time slice of an appointment; fim and motivo are SQL expressions ("NULL" or a quoted text).
inline void fatia(testsupport::SharedDatabase& db, const QString& prmd, const QString& inicio, const QString& fim,
                  const QString& motivo = QStringLiteral("NULL"), bool setup = false, bool retrabalho = false)
{
    db.exec(
        QStringLiteral("INSERT INTO Production_Order_Moviment_Detail_Times (pmdt_pkey, pmdt_prmd_fkey, pmdt_inicio, "
                       "pmdt_fim, pmdt_is_setup, pmdt_is_retrabalho, pmdt_interrupcao_oper_fkey) "
                       "VALUES (NEWID(), '%1', '%2', %3, %4, %5, %6)")
            .arg(prmd, inicio, fim)
            .arg(setup ? 1 : 0)
            .arg(retrabalho ? 1 : 0)
            .arg(motivo));
}

inline void rqd(testsupport::SharedDatabase& db, const QString& prom, const QString& prod, double qtde, bool ocorrencia)
{
    db.exec(QStringLiteral("INSERT INTO RQD (rrqd_pkey, rrqd_origem_prom_fkey, rrqd_prod_fkey, rrqd_qtde, "
                           "rrqd_registro_ocorrencia) VALUES (NEWID(), '%1', '%2', %3, %4)")
                .arg(prom, prod)
                .arg(qtde)
                .arg(ocorrencia ? 1 : 0));
}

inline void setting(testsupport::SharedDatabase& db, const QString& chave, const QString& valor)
{
    db.exec(QStringLiteral("INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('%1', '%2')").arg(chave, valor));
}

// The main screen with its handlers within the tests' reach.
class Tela : public frmPrincipal
{
public:
    using frmPrincipal::Identificar_Operador;
    using frmPrincipal::Limpar_Tela;
};

// The database and the main screen over it, as each screen test starts: a fresh database with
// the small plant above (or the demo plant), day-first dates as the terminal runs with, and the
// screen. fechar() undoes it all.
struct Bancada
{
    std::unique_ptr<testsupport::SharedDatabase> db;
    std::unique_ptr<Tela> tela;

    void abrir(const std::function<void(testsupport::SharedDatabase&)>& dados = {})
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        if (dados) {
            dados(*db);
        } else {
            montar(*db);
            rota(*db);
        }
        // "/" in a date pattern is the locale's separator.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        tela = std::make_unique<Tela>();
    }

    void fechar()
    {
        tela.reset();
        db.reset();
        QLocale::setDefault(QLocale::c());
    }
};

// A notice of the question dialog as the operator saw it.
struct Aviso
{
    QString texto;
    int fechar_ms = 0;
    int topo_px = 0;
};

// Lets a self-closing notice close, noting its text, time and place.
inline platform::ui::ModalAnswer notar(QList<Aviso>* avisos)
{
    return [avisos](QDialog& dialog) {
        auto* timer = dialog.findChild<QTimer*>(QStringLiteral("tmrMsg"));
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("lblQuestion"));
        avisos->append({ label ? label->text() : QString(), timer && timer->isActive() ? timer->interval() : 0,
                         label ? label->y() : -1 });
        platform::ui::expire_timers()(dialog);
    };
}

// Types into a field of a dialog as the operator does, once the dialog has the keyboard (a
// numeric field shows its formatted value until then).
inline void digitar(QWidget* campo, const QString& texto)
{
    campo->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(campo->window()));
    campo->setFocus();
    QTest::keyClicks(campo, texto);
}

// Types into a field as a scanner does: the text, then Enter.
inline void escanear(QWidget* campo, const QString& texto)
{
    QTest::keyClicks(campo, texto);
    QTest::keyClick(campo, Qt::Key_Return);
}

inline QString falhas(const platform::ui::ModalScript& script)
{
    return script.failures().join(u'\n');
}

} // namespace planta
