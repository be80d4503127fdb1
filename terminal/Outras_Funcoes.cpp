/*
 * Records a part's location J or K on the production order of a scanned programming.
 * opcoes_outras_funcoes lists the two entries only on the "QX" database, and tipo_localizacao
 * turns an entry's key into the column to write. localizar_programacao finds the order by the
 * programming's numeric id and shows its current locations. gravar_localizacao then writes the new
 * location into the order's extension row, first creating that row in the same transaction when it
 * is missing.
 */
#include "terminal/Outras_Funcoes.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/db/Connection.h"
#include "terminal/consultar.h"

#include <QRegularExpression>

namespace terminal {

QList<OpcaoOutrasFuncoes> opcoes_outras_funcoes(const QString& banco)
{
    // The database name is compared in upper case, so "qx" and "Qx" match too.
    if (banco.toUpper() != QStringLiteral("QX"))
        return {};
    return {
        { QStringLiteral("QX_LOCAL_J"), QStringLiteral("LOCALIZAÇÃO J"),
          QStringLiteral("Preencher com a Localização J da peça") },
        { QStringLiteral("QX_LOCAL_K"), QStringLiteral("LOCALIZAÇÃO K"),
          QStringLiteral("Preencher com a Localização K da peça") },
    };
}

int tipo_localizacao(const QString& chave)
{
    if (chave == QStringLiteral("QX_LOCAL_J"))
        return 1;
    if (chave == QStringLiteral("QX_LOCAL_K"))
        return 2;
    return 0;
}

std::optional<OrdemLocalizacao> localizar_programacao(const QString& texto)
{
    // Up to 18 digits: the id is bound as a 64-bit number that cannot overflow.
    static const QRegularExpression inteiro(QStringLiteral("^[0-9]{1,18}$"));
    const QString id = texto.trimmed();
    if (!inteiro.match(id).hasMatch())
        return std::nullopt;
    // TOP 1: when the id matches several rows, the first one the database returns is shown. The
    // LEFT JOIN gives empty locations when the order has no extension row.
    mod_Coletor::Recordset rs = consultar(
        QStringLiteral("SELECT TOP 1 pror_pkey, pror_id, pror_docu_numb, prod_bar__code, prod_desc, opext_varchar_01, "
                       "opext_varchar_02 FROM Production_Order_Moviment "
                       "INNER JOIN Production_Order ON prom_pror_fkey = pror_pkey "
                       "INNER JOIN Product ON pror_prod_fkey = prod_pkey "
                       "LEFT JOIN Ordem_Producao_Extensao ON pror_id = opext_pror_id WHERE prom_id = ?"),
        { id.toLongLong() });
    if (!rs.is_open() || rs.eof())
        return std::nullopt;
    const auto campo = [&rs](const char* nome) { return core::texto(rs.fields(QString::fromLatin1(nome))).trimmed(); };
    OrdemLocalizacao o;
    o.pror_id = campo("pror_id");
    o.pror_docu_numb = campo("pror_docu_numb");
    o.produto = campo("prod_bar__code") + QStringLiteral(" - ") + campo("prod_desc");
    o.local_j = campo("opext_varchar_01");
    o.local_k = campo("opext_varchar_02");
    return o;
}

void gravar_localizacao(const QString& pror_id, int tipo, const QString& local)
{
    // The id is parsed once for both statements. A non-numeric pror_id gives 0.
    const qint64 id = pror_id.trimmed().toLongLong();
    platform::db::TransactionGuard transacao(*mod_Coletor::gobjConexao);
    // An invalid value from the lookup is taken to mean the order has no extension row yet, so one
    // holding only the id is inserted.
    if (!mod_Coletor::Buscar_Campo(QStringLiteral("opext_pror_id"), QStringLiteral("Ordem_Producao_Extensao"),
                                   QStringLiteral("opext_pror_id"), pror_id.trimmed())
             .isValid()) {
        Cls_Record rec;
        rec.setDatabaseType(2);
        rec.AddNew(QStringLiteral("Ordem_Producao_Extensao"));
        rec.Fd(QStringLiteral("opext_pror_id"), id, Fd_Integer);
        rec.CreateSQL();
        mod_Coletor::Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);
    }
    // Setting the id to itself keeps the UPDATE valid when tipo names no column. For example, tipo
    // 0 gives "SET opext_pror_id = ? WHERE opext_pror_id = ?", which writes nothing new.
    QString sql = QStringLiteral("UPDATE Ordem_Producao_Extensao SET opext_pror_id = ?");
    QVariantList valores { id };
    if (tipo == 1 || tipo == 2) {
        sql += tipo == 1 ? QStringLiteral(", opext_varchar_01 = ?") : QStringLiteral(", opext_varchar_02 = ?");
        valores << local.trimmed();
    }
    sql += QStringLiteral(" WHERE opext_pror_id = ?");
    valores << id;
    mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adExecuteNoRecords, valores);
    transacao.commit();
}

} // namespace terminal
