#pragma once

// A small plant for the stock tests: products of each kind, warehouses of each kind and the
// movement types the cases need, on a fresh embedded database.

#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "stock/Cls_Stock.h"
#include "tests/support/TestDatabase.h"

#include <QCryptographicHash>
#include <QMap>
#include <QString>
#include <QTest>
#include <memory>

namespace estoque_teste {

using namespace Qt::Literals::StringLiterals;

inline const QString P1 = u"P000000000000001"_s;
inline const QString P2 = u"P000000000000002"_s;
inline const QString SERVICO = u"S000000000000001"_s;
inline const QString DIRETA = u"D000000000000001"_s;

inline const QString A1 = u"A1"_s; // free
inline const QString A2 = u"A2"_s; // free
inline const QString T3 = u"T3"_s; // goods held for others
inline const QString OP4 = u"OP4"_s; // bound to a production order

inline const QString ENT = u"ENT"_s; // entry
inline const QString SAI = u"SAI"_s; // exit
inline const QString DEV = u"DEV"_s; // purchase return (exit keeping its cost)
inline const QString ENT_NM = u"ENTNM"_s; // entry that moves no stock
inline const QString SAI_NM = u"SAINM"_s; // exit that moves no stock
inline const QString ENT_PROD = u"ENTPROD"_s; // production entry
inline const QString OUTRO = u"OUTRO"_s; // kind neither entry nor exit

inline const QString SELI1 = u"{5E000000-0000-4000-8000-000000000001}"_s;
inline const QString SELI2 = u"{5E000000-0000-4000-8000-000000000002}"_s;
inline const QString POIT1 = u"{90000000-0000-4000-8000-000000000001}"_s;
inline const QString PROR1 = u"{0B000000-0000-4000-8000-000000000001}"_s;

inline QDateTime t0()
{
    return QDateTime(QDate(2026, 3, 10), QTime(8, 0, 0));
}

inline void plantar(testsupport::SharedDatabase& db)
{
    db.exec(u"INSERT INTO Product (prod_pkey, prod_desc, prod_fal3_fkey, prod_service) VALUES "
            u"('P000000000000001', 'CHAPA', '01000001', 0), ('P000000000000002', 'PARAFUSO', '01000001', 0), "
            u"('S000000000000001', 'SERVICO', '01000002', 1), ('D000000000000001', 'VENDA DIRETA', '01999999', 0)"_s);
    db.exec(u"INSERT INTO Almoxarifados (almx_pkey, almx_desc, almx_pror_fkey, almx_terceiros) VALUES "
            u"('A1', 'MATERIA PRIMA', NULL, 0), ('A2', 'PROCESSO', NULL, 0), ('T3', 'TERCEIROS', NULL, 1), "
            u"('OP4', 'DA OP', '{0B000000-0000-4000-8000-000000000001}', 0)"_s);
    db.exec(u"INSERT INTO Moviment_Type (moty_pkey, moty_desc, moty_tipo, moty_movi_esto, moty_producao, "
            u"moty_devo_compra) VALUES ('ENT', 'ENTRADA', 'E', 1, 0, 0), ('SAI', 'SAIDA', 'S', 1, 0, 0), "
            u"('DEV', 'DEVOLUCAO DE COMPRA', 'S', 1, 0, 1), ('ENTNM', 'ENTRADA SEM ESTOQUE', 'E', 0, 0, 0), "
            u"('SAINM', 'SAIDA SEM ESTOQUE', 'S', 0, 0, 0), ('ENTPROD', 'ENTRADA PRODUCAO', 'E', 1, 1, 0), "
            u"('OUTRO', 'OUTRO', 'X', 1, 0, 0)"_s);
    db.exec(u"INSERT INTO Production_Order (pror_id, pror_pkey, pror_docu_numb) VALUES "
            u"(1, '{0B000000-0000-4000-8000-000000000001}', '0000001001')"_s);
}

// One movement as the callers make it, with the arguments the cases vary.
struct Movimento
{
    QDateTime data = t0();
    QString tipo = ENT;
    QString produto = P1;
    double qtde = 0;
    double custo = 0;
    QString almx = A1;
    QString seli;
    QString card;
    QString poit;
    QString pror;
    QString transferencia;
    QString lote;
    QString validade;
    QString documento;
};

// Runs one movement; its kardex key comes back in `chave`.
inline bool mover(const Movimento& m, QString* chave = nullptr, QString* documento = nullptr)
{
    Cls_Stock stock;
    QString kard = u"velha"_s;
    QString doc = m.documento;
    QString lote = m.lote;
    const bool ok = stock.Make_Moviment_New(m.data, m.tipo, m.produto, QString(), m.seli, m.card, QString(), m.poit,
                                            QString(), QString(), QString(), m.pror, QString(), kard, m.qtde, doc,
                                            m.custo, u"MEMO"_s, m.almx, m.transferencia, QString(), QString(),
                                            QString(), lote, m.validade, QString(), false);
    if (chave)
        *chave = kard;
    if (documento)
        *documento = doc;
    return ok;
}

// A digest of every table of the database, row by row in a fixed order, by table name: what a
// refused operation must leave as it found it.
inline QMap<QString, QByteArray> digestos(testsupport::SharedDatabase& db)
{
    QMap<QString, QByteArray> mapa;
    const QStringList tabelas
        = db.raw_text(u"SELECT group_concat(name, '|') FROM (SELECT name FROM sqlite_master WHERE type = 'table' "
                      u"AND name NOT LIKE 'sqlite_%' ORDER BY name)"_s)
              .split(u'|', Qt::SkipEmptyParts);
    for (const QString& tabela : tabelas) {
        const QString linha = db.raw_text(u"SELECT 'quote(' || group_concat('\"' || name || '\"', ') || ''|'' || "
                                          u"quote(') || ')' FROM pragma_table_info('%1')"_s.arg(tabela));
        const QString linhas = db.raw_text(
            u"SELECT group_concat(l, char(10)) FROM (SELECT %1 AS l FROM \"%2\" ORDER BY 1)"_s.arg(linha, tabela));
        mapa.insert(tabela, QCryptographicHash::hash(linhas.toUtf8(), QCryptographicHash::Md5));
    }
    return mapa;
}

// The tables whose digest differs between two moments.
inline QStringList tabelas_alteradas(const QMap<QString, QByteArray>& antes, const QMap<QString, QByteArray>& depois)
{
    QStringList alteradas;
    for (auto it = depois.cbegin(); it != depois.cend(); ++it)
        if (antes.value(it.key()) != it.value())
            alteradas << it.key();
    return alteradas;
}

// A fresh database with the plant above, where an unexpected critical exit fails the test
// instead of ending it; fechar() puts the production exit back.
inline std::unique_ptr<testsupport::SharedDatabase> abrir()
{
    auto db = std::make_unique<testsupport::SharedDatabase>();
    plantar(*db);
    stock::definir_saida_critica([](const QString&) { QFAIL("saída crítica inesperada"); });
    return db;
}

inline void fechar(std::unique_ptr<testsupport::SharedDatabase>& db)
{
    stock::definir_saida_critica({});
    db.reset();
}

} // namespace estoque_teste
