// One customer's routing-sheet attributes: the order's attribute row built at the first load and
// refreshed at the next, the welding procedure of a welding activity, and the removal; and
// nothing at all on a database without that customer's tables.
#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "platform/db/connection_sqlite.h"
#include "platform/db/values.h"
#include "routing/mod_Specific_Production_Customer.h"
#include "tests/routing/atributos_qx_fixture.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/Terminais.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;
namespace qx = mod_Specific_Production_Customer;

namespace {

// ORDEM is the order most tests build. OUTRA_ORDEM appears only in `removal`, where it shows that
// only the given order's row is removed. MONTAGEM links `ordem()` to `componente()`.
const QString ORDEM = u"{B0000000-0000-4000-8000-000000000001}"_s;
const QString OUTRA_ORDEM = u"{B0000000-0000-4000-8000-000000000002}"_s;
const QString MONTAGEM = u"MNT-1"_s;

// Definition keys of the map, in the forms a database may hand them back.
const QString CORPO_MATERIAL = u"c0328a7e-1282-4f5d-ab17-d09a4aea7d69"_s;
// Together with CORPO_MATERIAL (bare lower case), these keys cover the braced lower-case and bare
// upper-case forms. FORA_DO_MAPA is absent from the map and checks that an unmapped definition
// fills nothing.
const QString CAMISA_MATERIAL = u"{acbdbd3e-0328-45b5-a377-76af77bc22b5}"_s;
const QString MACHO_TIPO = u"6565E086-B63C-4F4B-B38B-6D018D97E6C8"_s;
const QString FORA_DO_MAPA = u"{00000000-0000-4000-8000-00000000FFFF}"_s;

// Value keys of the materials, stored lower case without braces.
const QString ACO = u"d0000000-0000-4000-8000-00000000000a"_s;
// In `welding_procedure`, INOX goes raw into both QX_Relacao_EPS and the attribute row, while ACO
// goes into the attribute row in canonical form. The look-up is therefore exercised with both
// forms.
const QString INOX = u"d0000000-0000-4000-8000-00000000000b"_s;

// The three fields of the routing-sheet editor; "antes" until the operation sets them.
struct Tela final : qx::Tela_Atributos_QX
{
    // The "antes" start value tells a field the operation never touched from one it set to an
    // empty text.
    QString cliente = u"antes"_s;
    QString uf = u"antes"_s;
    QString pedido = u"antes"_s;
    void ttxtCliente(const QString& sTexto) override { cliente = sTexto; }
    void txtUF(const QString& sTexto) override { uf = sTexto; }
    void ttxtPedidoVenda(const QString& sTexto) override { pedido = sTexto; }
    // The list order (customer, state, sales order) is the order the tests compare against.
    QStringList textos() const { return { cliente, uf, pedido }; }
};

// Schema statements on a database file: through the layer, or in SQLite's own dialect on its
// handle (the fixture's additions to the suite's tables).
struct BancoArquivo
{
    // The struct holds only a reference, so the connection must outlive the BancoArquivo.
    platform::db::Connection& conexao;
    void exec(const QString& sql) { conexao.execute(sql); }
    // The statement goes straight to sqlite3_exec with no callback, so any rows are dropped and
    // the result is always an empty string. On failure, SQLite's message is copied, freed with
    // sqlite3_free, and thrown as platform::Error with code -1.
    QString raw_text(const QString& sql)
    {
        char* erro = nullptr;
        if (sqlite3_exec(platform::db::sqlite_handle(conexao), sql.toUtf8().constData(), nullptr, nullptr, &erro)
            != SQLITE_OK) {
            const QString texto = QString::fromUtf8(erro);
            sqlite3_free(erro);
            throw platform::Error(-1, u"BancoArquivo"_s, texto);
        }
        return {};
    }
};

// When this environment variable is set, `main` runs the process as one helper terminal instead of
// the test suite.
constexpr const char* kPapel = "TST_ATRIBUTOS_QX_ARQUIVO";
constexpr int kOrdensCompartilhadas = 30;

QString ordem_compartilhada(int i)
{
    // Each key ends in its index padded to 12 digits. For example, i = 7 gives the suffix
    // 000000000007.
    return u"{B1000000-0000-4000-8000-%1}"_s.arg(i, 12, 10, QChar(u'0'));
}

// The helper's part: from the common start, every order loaded for the first time.
int carregar_no_arquivo(const QString& especificacao)
{
    // The specification has the form "file|start", where start is in milliseconds since the epoch.
    // `espera` is the time left until start; it is negative if the start has already passed, and
    // then no sleep happens. For example, a helper that reads a start 1100 ms ahead sleeps 1100
    // ms.
    const QString arquivo = especificacao.section(u'|', 0, 0);
    const qint64 espera = especificacao.section(u'|', 1, 1).toLongLong() - QDateTime::currentMSecsSinceEpoch();
    // The helper's exit code is whatever `trabalhar_como_terminal` returns for the work in the
    // lambda.
    return testsupport::trabalhar_como_terminal(arquivo, [espera] {
        if (espera > 0)
            QThread::msleep(static_cast<unsigned long>(espera));
        for (int i = 0; i < kOrdensCompartilhadas; ++i) {
            // A fresh screen is made for each order because the helpers never check the texts;
            // only the rows written matter.
            Tela tela;
            qx::Atualizar_Atributos_QX(ordem_compartilhada(i), tela);
        }
    });
}

} // namespace

class TestAtributosQx : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::SharedDatabase> db;

    // Runs on the shared database and discards any result.
    void run(const QString& sql, const QVariantList& params = {}) { db->connection().execute(sql, nullptr, params); }

    QVariant coluna(const QString& nome, const QString& ordem = ORDEM)
    {
        // The column name is pasted into the SQL text, so only a literal column name may be
        // passed.
        auto rs = db->connection().execute(u"SELECT "_s + nome
                                               + u" FROM Process_Flow_Report_QX_Attributes WHERE flqx_pror_fkey = ?"_s,
                                           nullptr, { ordem });
        // Returns an invalid QVariant when the order has no row, and otherwise the column of the
        // first row.
        return rs.eof() ? QVariant() : rs.fields(0);
    }

    // A date column as stored, which must be a date and not a text.
    QString data(const QString& nome)
    {
        const QVariant v = coluna(nome);
        // Checking the type id exposes a date that was stored as text, which `toDateTime` alone
        // could hide.
        if (v.typeId() != QMetaType::QDateTime)
            return u"not a date: "_s + v.toString();
        return v.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    }

    // An order of a product whose bill of materials is MONTAGEM.
    void ordem(const QString& pror = ORDEM, const QString& prod = u"PA-1"_s)
    {
        // Inserts the product, its order and the bill of materials MONTAGEM. No test calls this
        // more than once.
        run(u"INSERT INTO Product (prod_pkey, prod_desc, prod_prmo_fkey) VALUES (?, 'Válvula', ?)"_s,
            { prod, MONTAGEM });
        run(u"INSERT INTO Production_Order (pror_pkey, pror_docu_numb, pror_prod_fkey) VALUES (?, '0000000001', ?)"_s,
            { pror, prod });
        run(u"INSERT INTO Product_Mount (prmo_pkey) VALUES (?)"_s, { MONTAGEM });
    }

    // A component of MONTAGEM carrying one attribute value.
    void componente(const QString& prod, const QString& patd, const QString& padv, const QString& valor)
    {
        run(u"INSERT INTO Product_Mount_Iten (prmi_pkey, prmi_prmo_fkey, prmi_prod_fkey) VALUES (NEWID(), ?, ?)"_s,
            { MONTAGEM, prod });
        // The definition is inserted only when it is missing, so two components can share one
        // definition, as `the_first_row_for_a_definition_wins` does with CAMISA_MATERIAL.
        if (db->connection()
                .execute(u"SELECT patd_pkey FROM Product_Attribute_Definition WHERE patd_pkey = ?"_s, nullptr, { patd })
                .eof())
            run(u"INSERT INTO Product_Attribute_Definition (patd_pkey, patd_atribute_name) VALUES (?, 'atributo')"_s,
                { patd });
        run(u"INSERT INTO Product_Attribute_Definition_Values (padv_pkey, padv_patd_fkey, padv_value_name) "
            u"VALUES (?, ?, ?)"_s,
            { padv, patd, valor });
        run(u"INSERT INTO Product_Attributes (prat_prod_fkey, prat_patd_fkey, prat_padv_fkey) VALUES (?, ?, ?)"_s,
            { prod, patd, padv });
    }

    // The order made for a sales-order item.
    void venda(const QString& numero, const QVariant& emissao, const QVariant& entrega)
    {
        // The alias and state carry blanks, so the tests see them trimmed: '  Cliente Um ' becomes
        // "Cliente Um" and 'SP ' becomes "SP".
        run(u"INSERT INTO Customer (cust_pkey, cust_alia, cust_stat) VALUES ('C1', '  Cliente Um ', 'SP ')"_s);
        run(u"INSERT INTO Sell_Order (selo_pkey, selo_docu_numb, selo_cust_fkey, selo_regi_date) "
            u"VALUES ('{E0000000-0000-4000-8000-000000000001}', ?, 'C1', ?)"_s,
            { numero, emissao });
        run(u"INSERT INTO Sell_Order_Iten (seli_pkey, seli_selo_fkey, seli_deli_date) "
            u"VALUES ('{E1000000-0000-4000-8000-000000000001}', '{E0000000-0000-4000-8000-000000000001}', ?)"_s,
            { entrega });
        // This dependency is the only link from ORDEM to the sales item, its sales order and its
        // customer.
        run(u"INSERT INTO Production_Order_Dependency (podp_pkey, podp_pror_fkey, podp_seli_fkey) "
            u"VALUES (NEWID(), ?, '{E1000000-0000-4000-8000-000000000001}')"_s,
            { ORDEM });
    }

    QStringList colunas_da_tabela()
    {
        // Selecting every column returns the live column list, including columns added after
        // `criar`.
        return db->connection().execute(u"SELECT * FROM Process_Flow_Report_QX_Attributes"_s).field_names();
    }

private slots:
    // Each test gets its own SharedDatabase, and `cleanup` drops it.
    void init() { db = std::make_unique<testsupport::SharedDatabase>(); }
    void cleanup() { db.reset(); }

    void first_load_without_a_sales_link()
    {
        atributos_qx_fixture::criar(*db);
        ordem();
        componente(u"C-CORPO"_s, CORPO_MATERIAL, ACO, u"Aço carbono"_s);

        Tela tela;
        // The first load creates the row. The screen shows what the order's row held before this
        // call, so every field is empty.
        qx::Atualizar_Atributos_QX(ORDEM, tela);
        // The screen shows what was stored before the fill: nothing.
        QCOMPARE(tela.textos(), QStringList({ QString(), QString(), QString() }));

        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Process_Flow_Report_QX_Attributes"_s).toInt(), 1);
        QCOMPARE(coluna(u"flqx_corpo_material"_s).toString(), u"Aço carbono"_s);
        // The value key was given lower case without braces and is stored in canonical form.
        QCOMPARE(coluna(u"flqx_corpo_material_padv_fkey"_s).toString(), *platform::db::canonical_guid(ACO));
        const QStringList podem_ficar_vazias { u"flqx_emissao_pedido"_s, u"flqx_data_entrega"_s,
                                               u"flqx_qtde_produzir"_s, u"flqx_corpo_material_padv_fkey"_s,
                                               u"flqx_camisa_material_padv_fkey"_s };
        // Every other column is either NULL (the dates, the quantity and the two value-key
        // columns) or filled with "-". This includes columns the test does not name.
        for (const QString& nome : colunas_da_tabela()) {
            if (nome.startsWith(u"flqx_corpo_material"_s, Qt::CaseInsensitive)
                || nome.compare(u"flqx_pror_fkey"_s, Qt::CaseInsensitive) == 0)
                continue;
            if (podem_ficar_vazias.contains(nome, Qt::CaseInsensitive))
                QVERIFY2(platform::db::is_null(coluna(nome)), qPrintable(nome));
            else
                QCOMPARE(coluna(nome).toString(), u"-"_s);
        }

        // The second load shows the dashes stored by the first one and updates the row instead of
        // adding another.
        qx::Atualizar_Atributos_QX(ORDEM, tela);
        QCOMPARE(tela.textos(), QStringList({ u"-"_s, u"-"_s, u"-"_s }));
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Process_Flow_Report_QX_Attributes"_s).toInt(), 1);
    }

    // The customer and sales order stay as first stored; the attributes follow the bill of
    // materials at each load, and one it no longer carries keeps its value.
    void an_existing_row_keeps_its_sales_data()
    {
        atributos_qx_fixture::criar(*db);
        ordem();
        // The sales number carries blanks, and the screen and the row hold it trimmed as "000123".
        venda(u" 000123 "_s, QDateTime(QDate(2026, 2, 1), QTime(14, 30)), QDateTime(QDate(2026, 4, 15), QTime(0, 0)));
        componente(u"C-CORPO"_s, CORPO_MATERIAL, ACO, u"Aço carbono"_s);
        componente(u"C-MACHO"_s, MACHO_TIPO, u"{D0000000-0000-4000-8000-0000000000C1}"_s, u"Cônico"_s);

        Tela tela;
        qx::Atualizar_Atributos_QX(ORDEM, tela);
        QCOMPARE(tela.textos(), QStringList({ u"Cliente Um"_s, u"SP"_s, u"000123"_s }));
        QCOMPARE(coluna(u"flqx_cust_alia"_s).toString(), u"Cliente Um"_s);
        QCOMPARE(data(u"flqx_emissao_pedido"_s), u"2026-02-01 14:30:00"_s);
        QCOMPARE(data(u"flqx_data_entrega"_s), u"2026-04-15 00:00:00"_s);

        // After the sales data change, the screen and the stored sales data keep their first
        // values. The body material follows the renamed value, and the cone type keeps "Cônico"
        // although its component is gone.
        run(u"UPDATE Sell_Order SET selo_docu_numb = '999999', selo_regi_date = NULL"_s);
        run(u"UPDATE Customer SET cust_alia = 'Outro', cust_stat = 'RJ'"_s);
        run(u"UPDATE Product_Attribute_Definition_Values SET padv_value_name = 'Inox 316' WHERE padv_value_name = "
            u"'Aço carbono'"_s);
        run(u"DELETE FROM Product_Mount_Iten WHERE prmi_prod_fkey = 'C-MACHO'"_s);
        qx::Atualizar_Atributos_QX(ORDEM, tela);
        QCOMPARE(tela.textos(), QStringList({ u"Cliente Um"_s, u"SP"_s, u"000123"_s }));
        QCOMPARE(coluna(u"flqx_numero_pedido"_s).toString(), u"000123"_s);
        QCOMPARE(data(u"flqx_emissao_pedido"_s), u"2026-02-01 14:30:00"_s);
        QCOMPARE(coluna(u"flqx_corpo_material"_s).toString(), u"Inox 316"_s);
        QCOMPARE(coluna(u"flqx_macho_tipo"_s).toString(), u"Cônico"_s);
    }

    void a_sales_order_without_dates_stores_null()
    {
        atributos_qx_fixture::criar(*db);
        ordem();
        // Null QDateTime variants bind as NULL for both sales dates.
        venda(u"000124"_s, QVariant(QMetaType::fromType<QDateTime>()), QVariant(QMetaType::fromType<QDateTime>()));
        Tela tela;
        qx::Atualizar_Atributos_QX(ORDEM, tela);
        QCOMPARE(tela.pedido, u"000124"_s);
        QVERIFY(platform::db::is_null(coluna(u"flqx_emissao_pedido"_s)));
        QVERIFY(platform::db::is_null(coluna(u"flqx_data_entrega"_s)));
    }

    // Every definition of the map, handed back lower case without braces, fills its column;
    // the materials store their value keys as well; other definitions change nothing.
    void every_mapped_definition_fills_its_column()
    {
        atributos_qx_fixture::criar(*db);
        ordem();
        const auto& mapa = qx::Mapa_Atributos_QX();
        // The map has 25 entries, each key already in canonical form.
        QCOMPARE(mapa.size(), 25);
        for (int i = 0; i < mapa.size(); ++i) {
            const QString chave = mapa[i].patd_pkey;
            QCOMPARE(platform::db::canonical_guid(chave).value_or(QString()), chave);
            // `mid(1, 36)` drops the braces and `toLower` lowers the hex digits, giving the bare
            // lower-case form a database may return.
            const QString sem_chaves = chave.mid(1, 36).toLower();
            // Component i carries the value "valor i" and a value key whose last group is i padded
            // to 12 digits. The checks below match both.
            componente(u"C-%1"_s.arg(i), sem_chaves, u"{D1000000-0000-4000-8000-%1}"_s.arg(i, 12, 10, QChar(u'0')),
                       u"valor %1"_s.arg(i));
        }
        componente(u"C-FORA"_s, FORA_DO_MAPA, u"{D2000000-0000-4000-8000-000000000001}"_s, u"fora"_s);

        Tela tela;
        qx::Atualizar_Atributos_QX(ORDEM, tela);
        const QStringList colunas = colunas_da_tabela();
        for (int i = 0; i < mapa.size(); ++i) {
            QVERIFY2(colunas.contains(mapa[i].coluna, Qt::CaseInsensitive), qPrintable(mapa[i].coluna));
            QCOMPARE(coluna(mapa[i].coluna).toString(), u"valor %1"_s.arg(i));
            if (!mapa[i].coluna_padv.isEmpty())
                QCOMPARE(coluna(mapa[i].coluna_padv).toString(),
                         u"{D1000000-0000-4000-8000-%1}"_s.arg(i, 12, 10, QChar(u'0')));
        }
        // The unmapped definition's value "fora" appears in neither of the two checked columns.
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Process_Flow_Report_QX_Attributes WHERE flqx_acessorios = 'fora' "
                            u"OR flqx_operacao = 'fora'"_s)
                     .toInt(),
                 0);
        QVERIFY(!coluna(u"flqx_camisa_material_padv_fkey"_s).isNull());
    }

    void the_first_row_for_a_definition_wins()
    {
        atributos_qx_fixture::criar(*db);
        ordem();
        componente(u"C-1"_s, CAMISA_MATERIAL, ACO, u"Aço carbono"_s);
        componente(u"C-2"_s, CAMISA_MATERIAL, INOX, u"Inox"_s);
        // Whichever row the library's attribute query hands back first, without an order of its
        // own: the statement it ran, run again as it was.
        auto& gravadora = testsupport::gravar_conexao_compartilhada();
        Tela tela;
        qx::Atualizar_Atributos_QX(ORDEM, tela);
        QStringList consultas;
        for (const QString& comando : std::as_const(gravadora.comandos))
            if (comando.contains(u"padv_value_name"_s))
                consultas << comando;
        QCOMPARE(consultas.size(), 1);
        platform::db::Recordset linhas = gravadora.interna().execute(consultas.first(), nullptr, { ORDEM });
        QCOMPARE(linhas.record_count(), 2);
        const QString primeiro = linhas.fields(u"padv_value_name"_s).toString();
        const QString chave = linhas.fields(u"padv_pkey"_s).toString();
        linhas.move_next();
        // The two rows must differ, or the check could not tell the first row from the second.
        QVERIFY(linhas.fields(u"padv_value_name"_s).toString() != primeiro);

        QCOMPARE(coluna(u"flqx_camisa_material"_s).toString(), primeiro);
        QCOMPARE(coluna(u"flqx_camisa_material_padv_fkey"_s).toString(), *platform::db::canonical_guid(chave));
        // A second load keeps the first row's value.
        qx::Atualizar_Atributos_QX(ORDEM, tela);
        QCOMPARE(coluna(u"flqx_camisa_material"_s).toString(), primeiro);
    }

    // A column the customer adds later is filled like the known ones.
    void a_column_added_to_the_table_gets_a_dash()
    {
        atributos_qx_fixture::criar(*db);
        ordem();
        Tela tela;
        qx::Atualizar_Atributos_QX(ORDEM, tela);
        // The column is added after the row exists, with the TSQL_TEXT collation the other text
        // columns use. The next load fills it with "-" and leaves the quantity NULL.
        db->raw_text(u"ALTER TABLE Process_Flow_Report_QX_Attributes ADD COLUMN flqx_nova VARCHAR(20) "
                     u"COLLATE TSQL_TEXT"_s);
        qx::Atualizar_Atributos_QX(ORDEM, tela);
        QCOMPARE(coluna(u"flqx_nova"_s).toString(), u"-"_s);
        QVERIFY(platform::db::is_null(coluna(u"flqx_qtde_produzir"_s)));
    }

    void welding_procedure_data()
    {
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<bool>("linha_atributos");
        QTest::addColumn<QVariant>("corpo");
        QTest::addColumn<QVariant>("camisa");
        QTest::addColumn<QVariant>("eps"); // of the pair in QX_Relacao_EPS; invalid: no pair
        QTest::addColumn<QVariant>("esperado"); // invalid: the column is left out

        // `nulo` stands for a stored NULL. An invalid QVariant means no EPS pair is inserted, or,
        // as `esperado`, that `flcr_custom_1` is left out of the record.
        const QVariant nulo(QMetaType::fromType<QString>());
        const QVariant aco = *platform::db::canonical_guid(ACO);
        const QVariant inox = INOX; // as another writer may have stored it
        const QVariant eps = u"  EPS-07 A "_s;
        // Only descriptions that begin with "solda" in any case qualify. "RE-SOLDA" does not, and
        // neither does " SOLDA", which shows the description is not trimmed. The EPS is stored
        // trimmed.
        QTest::newRow("Solda MIG") << u"Solda MIG"_s << true << aco << inox << eps << QVariant(u"EPS-07 A"_s);
        QTest::newRow("SOLDAGEM TIG") << u"SOLDAGEM TIG"_s << true << aco << inox << eps << QVariant(u"EPS-07 A"_s);
        QTest::newRow("RE-SOLDA") << u"RE-SOLDA"_s << true << aco << inox << eps << nulo;
        QTest::newRow("blank before SOLDA") << u" SOLDA"_s << true << aco << inox << eps << nulo;
        // Without an attribute row, the field is not added at all, rather than being added as
        // NULL.
        QTest::newRow("no attribute row") << u"Solda MIG"_s << false << aco << inox << eps << QVariant();
        QTest::newRow("no pair") << u"Solda MIG"_s << true << aco << inox << QVariant() << nulo;
        QTest::newRow("blank qx_eps") << u"Solda MIG"_s << true << aco << inox << QVariant(u"   "_s) << nulo;
        QTest::newRow("body key NULL") << u"Solda MIG"_s << true << nulo << inox << eps << nulo;
        QTest::newRow("liner key NULL") << u"Solda MIG"_s << true << aco << nulo << eps << nulo;
    }

    void welding_procedure()
    {
        QFETCH(QString, descricao);
        QFETCH(bool, linha_atributos);
        QFETCH(QVariant, corpo);
        QFETCH(QVariant, camisa);
        QFETCH(QVariant, eps);
        QFETCH(QVariant, esperado);
        atributos_qx_fixture::criar(*db);
        if (linha_atributos)
            run(u"INSERT INTO Process_Flow_Report_QX_Attributes (flqx_pror_fkey, flqx_corpo_material_padv_fkey, "
                u"flqx_camisa_material_padv_fkey) VALUES (?, ?, ?)"_s,
                { ORDEM, corpo, camisa });
        // The reversed pair (INOX, ACO) is always present with another EPS, so a look-up that
        // ignored which key is the body and which the liner would pick it up.
        run(u"INSERT INTO QX_Relacao_EPS VALUES (?, ?, 'EPS-OUTRO')"_s, { INOX, ACO });
        if (eps.isValid())
            run(u"INSERT INTO QX_Relacao_EPS VALUES (?, ?, ?)"_s, { ACO, INOX, eps });

        // The record starts with three fields. `Atribuir_EPS_Solda` either adds `flcr_custom_1` as
        // a fourth field, possibly NULL, or adds nothing.
        Cls_Record registro;
        registro.setDatabaseType(2);
        registro.AddNew(u"Process_Flow_Report"_s);
        registro.Fd(u"flcr_pkey"_s, u"NEWID()"_s, Fd_Raw);
        registro.Fd(u"flcr_id"_s, u"X000000001"_s, Fd_Text);
        registro.Fd(u"flcr_order"_s, 1, Fd_Integer);
        qx::Atribuir_EPS_Solda(registro, descricao, ORDEM);
        // The count is 4 whenever `esperado` is valid, including a null value, and 3 otherwise.
        QCOMPARE(registro.FieldCount(), esperado.isValid() ? 4 : 3);
        registro.CreateSQL();
        QCOMPARE(registro.SQL().contains(u"flcr_custom_1"_s), esperado.isValid());
        // The INSERT runs, and the value read back is compared; NULL is expected both when the
        // field was NULL and when it was left out.
        mod_Coletor::Executar_SQL(registro);
        const QVariant gravado = db->scalar(u"SELECT flcr_custom_1 FROM Process_Flow_Report"_s);
        if (esperado.isValid() && !esperado.isNull())
            QCOMPARE(gravado.toString(), esperado.toString());
        else
            QVERIFY(platform::db::is_null(gravado));
    }

    void removal()
    {
        atributos_qx_fixture::criar(*db);
        run(u"INSERT INTO Process_Flow_Report_QX_Attributes (flqx_pror_fkey) VALUES (?)"_s, { ORDEM });
        run(u"INSERT INTO Process_Flow_Report_QX_Attributes (flqx_pror_fkey) VALUES (?)"_s, { OUTRA_ORDEM });
        // The key is passed in lower case and still removes ORDEM's row, while OUTRA_ORDEM's row
        // stays.
        qx::Excluir_Atributos_QX(ORDEM.toLower());
        QVERIFY(!coluna(u"flqx_pror_fkey"_s).isValid());
        QVERIFY(coluna(u"flqx_pror_fkey"_s, OUTRA_ORDEM).isValid());
    }

    void without_the_customer_tables_data()
    {
        QTest::addColumn<bool>("atributos");
        QTest::addColumn<bool>("eps");
        QTest::newRow("neither table") << false << false;
        QTest::newRow("attribute table only") << true << false;
        QTest::newRow("EPS table only") << false << true;
    }

    // Nothing is written and nothing raised, and no statement touches either table: on the
    // server a failing one could doom the caller's transaction.
    void without_the_customer_tables()
    {
        QFETCH(bool, atributos);
        QFETCH(bool, eps);
        // Only the suite's own tables are created, plus at most one of the two customer tables, as
        // the data row chooses.
        atributos_qx_fixture::criar_tabelas_da_suite(*db);
        if (atributos) {
            atributos_qx_fixture::criar_tabela_atributos(*db);
            run(u"INSERT INTO Process_Flow_Report_QX_Attributes (flqx_pror_fkey) VALUES (?)"_s, { ORDEM });
        }
        if (eps)
            atributos_qx_fixture::criar_tabela_eps(*db);
        ordem();
        componente(u"C-CORPO"_s, CORPO_MATERIAL, ACO, u"Aço carbono"_s);
        // The shared connection is wrapped in a recorder. `textos` refers to the recorder's list
        // and stays valid while `gobjConexao` owns it.
        auto gravadora = std::make_unique<testsupport::ConexaoGravadora>(std::move(mod_Coletor::gobjConexao));
        const QStringList& textos = gravadora->comandos;
        mod_Coletor::gobjConexao = std::move(gravadora);

        // A transaction is opened and one row is written before the calls. C9 surviving the
        // confirm shows that the calls left the transaction usable.
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
        mod_Coletor::Executar_SQL(u"INSERT INTO Customer (cust_pkey, cust_alia) VALUES ('C9', 'Gravado antes')"_s);
        Tela tela;
        qx::Atualizar_Atributos_QX(ORDEM, tela);
        Cls_Record registro;
        registro.setDatabaseType(2);
        registro.AddNew(u"Process_Flow_Report"_s);
        qx::Atribuir_EPS_Solda(registro, u"Solda MIG"_s, ORDEM);
        qx::Excluir_Atributos_QX(ORDEM);
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_CONFIRMAR);

        QCOMPARE(tela.textos(), QStringList({ QString(), QString(), QString() }));
        // The record holds only `flcr_custom_1`, and its value is NULL.
        QCOMPARE(registro.FieldCount(), 1);
        registro.CreateSQL();
        QVERIFY2(registro.SQL().contains(u"flcr_custom_1) VALUES (NULL)"_s), qPrintable(registro.SQL()));
        // The recorder saw only the C9 insert, so none of the three calls sent a statement.
        QCOMPARE(textos.size(), 1);
        QCOMPARE(db->scalar(u"SELECT cust_alia FROM Customer WHERE cust_pkey = 'C9'"_s).toString(), u"Gravado antes"_s);
        if (atributos)
            QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Process_Flow_Report_QX_Attributes"_s).toInt(), 1);
    }

    void a_failing_statement_reaches_the_caller_data()
    {
        // The number is the position of the statement to fail, in the order the load issues them;
        // each row's name says which one that is.
        QTest::addColumn<int>("comando");
        QTest::newRow("lookup of the row") << 1;
        QTest::newRow("sales data") << 2;
        QTest::newRow("attributes") << 3;
        QTest::newRow("insert") << 4;
        QTest::newRow("row read again") << 5;
        QTest::newRow("dash fill") << 6;
    }

    void a_failing_statement_reaches_the_caller()
    {
        QFETCH(int, comando);
        atributos_qx_fixture::criar(*db);
        ordem();
        componente(u"C-CORPO"_s, CORPO_MATERIAL, ACO, u"Aço carbono"_s);
        db->fail_statement(comando);
        Tela tela;
        QVERIFY_THROWS_EXCEPTION(platform::Error, qx::Atualizar_Atributos_QX(ORDEM, tela));
        // Nothing half done: no row without its dash fill, no level left open.
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Process_Flow_Report_QX_Attributes"_s).toInt(), 0);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
    }

    // On a server the look-up of the order's row holds the order's key until the row is written,
    // inside one level that the shared flags show.
    void the_server_holds_the_order_from_the_look_up()
    {
        atributos_qx_fixture::criar(*db);
        ordem();
        componente(u"C-CORPO"_s, CORPO_MATERIAL, ACO, u"Aço carbono"_s);
        auto& gravadora = testsupport::gravar_conexao_compartilhada(true);
        Tela tela;
        qx::Atualizar_Atributos_QX(ORDEM, tela);
        // The single look-up of the order's row carries the UPDLOCK and HOLDLOCK hints.
        const QStringList leitura = testsupport::comandos_com(gravadora, u"select flqx_pror_fkey from"_s);
        QCOMPARE(leitura.size(), 1);
        QVERIFY2(leitura.first().startsWith(
                     u"[T] select flqx_pror_fkey from Process_Flow_Report_QX_Attributes WITH (UPDLOCK, HOLDLOCK) "_s),
                 qPrintable(leitura.first()));
        const QStringList escritas = testsupport::comandos_com(gravadora, u"Process_Flow_Report_QX_Attributes"_s);
        // All four statements on the table carry the recorder's "[T] " prefix, and the level is 0
        // again afterwards.
        QCOMPARE(escritas.size(), 4); // look-up, insert, row read again, dash fill
        for (const QString& escrita : escritas)
            QVERIFY2(escrita.startsWith(u"[T] "_s), qPrintable(escrita));
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }

    // Eight terminals load the same orders for the first time at the same moment, on a table
    // without a unique key on the order: each order gets one row.
    void eight_terminals_load_the_same_orders()
    {
        // A database file lets eight separate processes share one database.
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(u"cliente.db"_s);
        {
            auto conexao = database::create_database(arquivo);
            BancoArquivo banco { *conexao };
            atributos_qx_fixture::criar(banco, false);
            for (int i = 0; i < kOrdensCompartilhadas; ++i)
                conexao->execute(u"INSERT INTO Production_Order (pror_pkey, pror_docu_numb) VALUES (?, ?)"_s, nullptr,
                                 { ordem_compartilhada(i), QString::number(i) });
        }
        // The common start is 1500 ms ahead, so all eight helpers begin loading together after
        // their own start-up.
        const qint64 inicio = QDateTime::currentMSecsSinceEpoch() + 1500;
        // All eight terminals receive the same specification.
        testsupport::Terminais terminais(kPapel, 8, [&](int) { return arquivo + u'|' + QString::number(inicio); });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));

        // The file is reopened as an existing database and prepared before counting.
        auto conexao = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*conexao);
        const platform::db::Recordset rs = conexao->execute(
            u"SELECT COUNT(*), COUNT(DISTINCT flqx_pror_fkey) FROM Process_Flow_Report_QX_Attributes"_s);
        // Both counts equal 30: each order has exactly one row and none is duplicated.
        QCOMPARE(rs.fields(0).toInt(), kOrdensCompartilhadas);
        QCOMPARE(rs.fields(1).toInt(), kOrdensCompartilhadas);
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // In a helper process, only the helper's work runs, and its result becomes the exit code.
    if (qEnvironmentVariableIsSet(kPapel))
        return carregar_no_arquivo(qEnvironmentVariable(kPapel));
    TestAtributosQx teste;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&teste, argc, argv);
}
#include "tst_atributos_qx.moc"
