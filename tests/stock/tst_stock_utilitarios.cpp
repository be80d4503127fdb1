// Stock utilities: the next product code of a schema (also from eight terminals at once), unit
// conversions and the warehouse list.
#include "core/valores.h"
#include "database/Schema.h"
#include "tests/stock/estoque_fixture.h"
#include "tests/support/Terminais.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

using namespace estoque_teste;

namespace {

const QString ESQUEMA = u"{C0DE0000-0000-4000-8000-000000000001}"_s;
const char* kVariavel = "COLETOR_CODIGO_TERMINAL";
// Split so that no "??-" reads as a trigraph.
const QString kMascaraPC = u"PC-?????"_s + u"-A"_s;

void esquema(testsupport::SharedDatabase& db, const QString& mascara, int inicio, int tamanho, bool descartavel)
{
    db.exec(u"INSERT INTO Product_Code_Schema (paco_pkey, paco_desc, paco_mask, paco_init_posi, paco_posi_leng, "
            u"paco_use_descartavel, paco_desc_sugerida, paco_alia_sugerida) VALUES ('%1', 'PECAS', ' %2 ', %3, %4, "
            u"%5, ' PECA NOVA ', ' PN ')"_s.arg(ESQUEMA, mascara)
                .arg(inicio)
                .arg(tamanho)
                .arg(descartavel ? 1 : 0));
}

void produtos(testsupport::SharedDatabase& db, const QStringList& codigos, const QString& familia = u"01000001"_s)
{
    static int n = 0;
    for (const QString& codigo : codigos)
        db.exec(u"INSERT INTO Product (prod_pkey, prod_bar__code, prod_fal3_fkey) VALUES ('X%1', '%2', '%3')"_s
                    .arg(++n, 15, 10, QChar(u'0'))
                    .arg(codigo, familia));
}

// One terminal: takes a code and inserts its product in one transaction; writes the code.
int terminal(const QString& papel)
{
    const QStringList p = papel.split(u'|');
    QString codigo;
    const int saida = testsupport::trabalhar_como_terminal(p.at(0), [&] {
        testsupport::conexao_na_barreira(p.at(1), p.at(2).toInt()).armar();
        mod_Coletor::NivelTransacao nivel;
        QString descricao;
        QString apelido;
        codigo = Cls_Stock().GetCode_Schema(ESQUEMA, descricao, apelido);
        mod_Coletor::Executar_SQL(
            u"INSERT INTO Product (prod_pkey, prod_bar__code, prod_fal3_fkey) VALUES (?, ?, '01000001')"_s, nullptr,
            mod_Coletor::adOptionUnspecified, { u"T"_s + p.at(3), codigo });
        nivel.commit();
    });
    std::fputs(codigo.toUtf8().constData(), stdout);
    return saida;
}

} // namespace

class TestStockUtilitarios : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    QString codigo(bool antigo = false)
    {
        QString descricao;
        QString apelido;
        const QString c = antigo ? Cls_Stock().GetCode_Schema_OLD(ESQUEMA, descricao, apelido)
                                 : Cls_Stock().GetCode_Schema(ESQUEMA, descricao, apelido);
        if (descricao != u"PECA NOVA"_s || apelido != u"PN"_s)
            return u"sugestões erradas"_s;
        return c;
    }

private slots:
    void init() { db = abrir(); }
    void cleanup() { fechar(db); }

    void proximo_codigo_data()
    {
        QTest::addColumn<QString>("mascara");
        QTest::addColumn<int>("inicio");
        QTest::addColumn<int>("tamanho");
        QTest::addColumn<bool>("descartavel");
        QTest::addColumn<QStringList>("existentes");
        QTest::addColumn<QString>("esperado");
        const QString pc = kMascaraPC;
        QTest::newRow("maior mais um") << pc << 4 << 5 << false
                                       << QStringList { u"PC-00041-A"_s, u"PC-00107-A"_s, u"XX-00900-A"_s }
                                       << u"PC-00108-A"_s;
        QTest::newRow("nenhum") << pc << 4 << 5 << false << QStringList() << u"PC-00001-A"_s;
        QTest::newRow("nao inteiros ignorados")
            << pc << 4 << 5 << false << QStringList { u"PC-00041-A"_s, u"PC-1E003-A"_s, u"PC-12.50-A"_s }
            << u"PC-00042-A"_s;
        QTest::newRow("codigo mais longo conta")
            << pc << 4 << 5 << false << QStringList { u"PC-00200-AXYZ"_s } << u"PC-00201-A"_s;
        QTest::newRow("corrida com separador")
            << u"??"_s + u"-??"_s << 1 << 5 << false << QStringList { u"00-01"_s } << u"00-01"_s;
        QTest::newRow("sem interrogacao") << u"ABC-1"_s << 1 << 3 << false << QStringList { u"ABC-1"_s } << u"ABC-1"_s;
        QTest::newRow("venda direta fora")
            << pc << 4 << 5 << false << QStringList { u"PC-00500-A"_s } << u"PC-00001-A"_s;
        QTest::newRow("venda direta no descartavel")
            << pc << 4 << 5 << true << QStringList { u"PC-00500-A"_s } << u"PC-00501-A"_s;
    }
    void proximo_codigo()
    {
        QFETCH(QString, mascara);
        QFETCH(int, inicio);
        QFETCH(int, tamanho);
        QFETCH(bool, descartavel);
        QFETCH(QStringList, existentes);
        QFETCH(QString, esperado);
        esquema(*db, mascara, inicio, tamanho, descartavel);
        produtos(*db, existentes,
                 QString::fromLatin1(QTest::currentDataTag()).startsWith(u"venda direta"_s) ? u"01999999"_s
                                                                                            : u"01000001"_s);
        QCOMPARE(codigo(), esperado);
        if (!QString::fromLatin1(QTest::currentDataTag()).startsWith(u"nao inteiros"_s))
            QCOMPARE(codigo(true), esperado);
    }

    void codigo_recusado()
    {
        QString d;
        QString a;
        QVERIFY_THROWS_EXCEPTION(platform::Error, Cls_Stock().GetCode_Schema(ESQUEMA, d, a));
        QVERIFY_THROWS_EXCEPTION(platform::Error, Cls_Stock().GetCode_Schema({}, d, a));
        esquema(*db, kMascaraPC, 4, 5, false);
        produtos(*db, { u"PC-99999-A"_s });
        QVERIFY_THROWS_EXCEPTION(platform::Error, Cls_Stock().GetCode_Schema(ESQUEMA, d, a));
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
        // The old form's query fails on a run that looks numeric and is no integer: the error
        // reaches the caller rather than numbering from 1 again.
        db->exec(u"DELETE FROM Product"_s);
        produtos(*db, { u"PC-00041-A"_s, u"PC-1E003-A"_s });
        QVERIFY_THROWS_EXCEPTION(platform::Error, Cls_Stock().GetCode_Schema_OLD(ESQUEMA, d, a));
        QCOMPARE(Cls_Stock().GetCode_Schema(ESQUEMA, d, a), u"PC-00042-A"_s);
        db->fail_statement(2);
        QVERIFY_THROWS_EXCEPTION(platform::Error, Cls_Stock().GetCode_Schema(ESQUEMA, d, a));
    }

    void oito_terminais_oito_codigos()
    {
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(u"codigos.db"_s);
        {
            auto c = database::create_database(arquivo);
            c->execute(u"INSERT INTO Product_Code_Schema (paco_pkey, paco_mask, paco_init_posi, paco_posi_leng) "
                       u"VALUES ('%1', '%2', 4, 5)"_s.arg(ESQUEMA, kMascaraPC));
        }
        constexpr int kTerminais = 8;
        const QString barreira = pasta.filePath(u"barreira"_s);
        testsupport::Terminais terminais(kVariavel, kTerminais, [&](int i) {
            return arquivo + u'|' + barreira + u'|' + QString::number(kTerminais) + u'|' + QString::number(i);
        });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));
        QStringList codigos = terminais.saidas();
        codigos.sort();
        codigos.removeDuplicates();
        QCOMPARE(codigos.size(), kTerminais);
        QCOMPARE(codigos.last(), u"PC-00008-A"_s);
    }

    void conversoes()
    {
        Cls_Stock s;
        const QString chave = s.SetConversion(u"UN"_s, 2, u"CX"_s, 4);
        QCOMPARE(s.GetConvertion_Qty(chave, 3), 6.0);
        QCOMPARE(s.SetConversion(u"UN"_s, 2, u"CX"_s, 4), chave);
        const QString fina = s.SetConversion(u"UN"_s, 1.005, u"CX"_s, 1);
        QCOMPARE(s.SetConversion(u"UN"_s, 1.005, u"CX"_s, 1), fina);
        QVERIFY(fina != chave);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Product_Unit_Conversion"_s).toInt(), 2);
        QCOMPARE(db->scalar(u"SELECT pumc_orig_qtde FROM Product_Unit_Conversion WHERE pumc_pkey = '%1'"_s.arg(fina))
                     .toDouble(),
                 1.005);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
        QCOMPARE(s.GetConvertion_Qty(u"{00000000-0000-4000-8000-00000000000F}"_s, 3), 0.0);
        db->exec(u"INSERT INTO Product_Unit_Conversion (pumc_pkey, pumc_orig_unme_fkey, pumc_dest_unme_fkey, "
                 u"pumc_orig_qtde, pumc_dest_qtde) VALUES ('{00000000-0000-4000-8000-000000000001}', 'UN', 'KG', 0, "
                 u"1)"_s);
        QVERIFY_THROWS_EXCEPTION(platform::Error, s.GetConvertion_Qty(u"{00000000-0000-4000-8000-000000000001}"_s, 3));
    }

    void lista_de_almoxarifados_data()
    {
        QTest::addColumn<QList<int>>("tipos");
        QTest::addColumn<QString>("filial");
        QTest::addColumn<QStringList>("esperados");
        // A1 MATERIA PRIMA (venda), A2 PROCESSO (only another user), T3 TERCEIROS (only the
        // default user and branch 002), OP4 DA OP.
        QTest::newRow("todos") << QList<int> { 0, 0, 0, 0, 0 } << QString()
                               << QStringList { u"DA OP"_s, u"MATERIA PRIMA"_s, u"TERCEIROS"_s };
        QTest::newRow("filial 001") << QList<int> { 0, 0, 0, 0, 0 } << u"001"_s
                                    << QStringList { u"DA OP"_s, u"MATERIA PRIMA"_s };
        QTest::newRow("filial 002") << QList<int> { 0, 0, 0, 0, 0 } << u"002"_s
                                    << QStringList { u"DA OP"_s, u"MATERIA PRIMA"_s, u"TERCEIROS"_s };
        QTest::newRow("vendas") << QList<int> { 1, 0, 0, 0, 0 } << QString() << QStringList { u"MATERIA PRIMA"_s };
        QTest::newRow("sem vendas, terceiros")
            << QList<int> { -1, 5, 0, 1, 0 } << QString() << QStringList { u"TERCEIROS"_s };
    }
    void lista_de_almoxarifados()
    {
        QFETCH(QList<int>, tipos);
        QFETCH(QString, filial);
        QFETCH(QStringList, esperados);
        db->exec(u"UPDATE Almoxarifados SET almx_venda = 1 WHERE almx_pkey = 'A1'"_s);
        db->exec(u"INSERT INTO Almoxarifados_Usuario (almus_almx_fkey, almus_cuse_fkey) VALUES ('A2', '0000000001'), "
                 u"('T3', '0000000000'), ('T3', '0000000001')"_s);
        db->exec(u"INSERT INTO Almoxarifados_Filial (almst_almx_fkey, almst_site) VALUES ('T3', '002')"_s);
        QStringList nomes;
        for (auto rs = Cls_Stock().Almoxarifados_Para_Combo(tipos[0], tipos[1], tipos[2], tipos[3], tipos[4], filial);
             !rs.eof(); rs.move_next())
            nomes << core::texto(rs.fields(u"almx_desc"_s));
        QCOMPARE(nomes, esperados);
    }

    void almoxarifado_padrao()
    {
        const QStringList chaves { u"{AB-1}"_s, u"{cd-2}"_s };
        QCOMPARE(stock::item_padrao_almoxarifado(chaves, u"CD-2"_s), 1);
        QCOMPARE(stock::item_padrao_almoxarifado(chaves, u"{ab-1}"_s), 0);
        QCOMPARE(stock::item_padrao_almoxarifado(chaves, u"XX"_s), 0);
        QCOMPARE(stock::item_padrao_almoxarifado(chaves, QString()), -1);
        QCOMPARE(stock::item_padrao_almoxarifado({}, u"XX"_s), -1);
    }
};

int main(int argc, char** argv)
{
    const QByteArray papel = qgetenv(kVariavel);
    QCoreApplication app(argc, argv);
    if (!papel.isEmpty())
        return terminal(QString::fromUtf8(papel));
    TestStockUtilitarios teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_stock_utilitarios.moc"
