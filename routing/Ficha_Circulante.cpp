#include "routing/Ficha_Circulante.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "platform/db/Connection.h"

#include <limits>

namespace ficha_circulante {

namespace {

const QString kSource = QStringLiteral("Ficha_Circulante");
constexpr qint64 kUltimoCodigo = 999999999;
// Draws of a scan code before giving up: each lost draw means another terminal inserted a row
// in that instant, so a few in a row already tell of something other than bad luck.
constexpr int kTentativas = 5;

} // namespace

QString Proximo_Codigo_Leitura()
{
    // A range on the code rather than LEFT(flcr_id, 1): same rows, and the unique index on
    // flcr_id serves it instead of a scan of the whole sheet table. Inside the writer's
    // transaction the server holds that range until the insert commits, so a second terminal
    // waits for it instead of drawing the same code, whatever indexes the database has.
    auto rs = mod_Coletor::Executar_SQL(QStringLiteral("SELECT MAX(flcr_id) AS Ultimo FROM Process_Flow_Report "
                                                       "WITH (UPDLOCK, HOLDLOCK) WHERE flcr_id >= ? AND flcr_id < ?"),
                                        nullptr, mod_Coletor::adOptionUnspecified,
                                        { QStringLiteral("X"), QStringLiteral("Y") });
    qint64 ultimo = 0;
    if (rs.is_open() && !rs.eof()) {
        const QString maximo = core::texto(rs.fields(QStringLiteral("Ultimo")));
        if (!maximo.isEmpty()) {
            bool ok = false;
            ultimo = maximo.mid(1).trimmed().toLongLong(&ok);
            if (!ok)
                throw platform::Error(
                    -1, kSource,
                    QStringLiteral("O código de leitura %1 da ficha circulante não é numérico.").arg(maximo));
        }
    }
    if (ultimo >= kUltimoCodigo)
        throw platform::Error(
            -1, kSource,
            QStringLiteral("Os códigos de leitura da ficha circulante se esgotaram (último: %1).").arg(ultimo));
    return QStringLiteral("X") + QString::number(ultimo + 1).rightJustified(9, u'0');
}

QString Codigo_Da_Ordem(qint16 iOrdem)
{
    const int codigo = int(iOrdem) * 10;
    if (codigo > std::numeric_limits<qint16>::max() || codigo < std::numeric_limits<qint16>::min())
        throw platform::Error(
            -1, kSource, QStringLiteral("A ordem %1 da ficha circulante não cabe no código da atividade.").arg(iOrdem));
    return QString::number(codigo);
}

Proxima_Ordem_Resultado Proxima_Ordem(const QString& sProm_Pkey)
{
    // The server holds the batch's positions until the caller's transaction ends, so a second
    // terminal adding to the same batch waits for this row instead of taking the same position;
    // the embedded file is already locked by the writer.
    auto rs = mod_Coletor::Executar_SQL(QStringLiteral("SELECT ISNULL(MAX(flcr_order), 0) + 1 AS Proximo "
                                                       "FROM Process_Flow_Report WITH (UPDLOCK, HOLDLOCK) "
                                                       "WHERE flcr_prom_fkey = ?"),
                                        nullptr, mod_Coletor::adOptionUnspecified, { sProm_Pkey });
    qint64 proximo = 1;
    if (rs.is_open() && !rs.eof())
        proximo = qint64(core::numero(rs.fields(QStringLiteral("Proximo"))));
    if (proximo > std::numeric_limits<qint16>::max())
        throw platform::Error(-1, kSource, QStringLiteral("A ficha circulante do lote não comporta outra atividade."));
    Proxima_Ordem_Resultado resultado;
    resultado.ordem = qint16(proximo);
    resultado.codigo = Codigo_Da_Ordem(resultado.ordem);
    return resultado;
}

Linha_Inserida Inserir_Linha(const Cls_Record& registro, const Ordem_Linha& ordem)
{
    mod_Coletor::NivelTransacao nivel(QStringLiteral("Ficha_Circulante.Inserir_Linha()"));
    Linha_Inserida linha;
    for (int tentativa = 1;; ++tentativa) {
        linha.codigo_leitura = Proximo_Codigo_Leitura();
        if (ordem.proxima) {
            const Proxima_Ordem_Resultado proxima = Proxima_Ordem(ordem.prom_pkey);
            linha.ordem = proxima.ordem;
            linha.codigo = proxima.codigo;
        } else {
            linha.ordem = ordem.ordem;
            linha.codigo = ordem.codigo;
        }
        Cls_Record insercao = registro;
        insercao.Fd(QStringLiteral("flcr_pkey"), QStringLiteral("NEWID()"), Fd_Raw);
        insercao.Fd(QStringLiteral("flcr_order"), linha.ordem, Fd_Integer);
        insercao.Fd(QStringLiteral("flcr_oper_code"), linha.codigo, Fd_Text);
        insercao.Fd(QStringLiteral("flcr_id"), linha.codigo_leitura, Fd_Text);
        insercao.CreateSQL();
        try {
            mod_Coletor::Executar_SQL(insercao, nullptr, mod_Coletor::adExecuteNoRecords);
            break;
        } catch (const platform::Error& e) {
            // The draw's locks keep other terminals out on the server and the write lock on the
            // embedded file; a row written outside this program (or in this same transaction)
            // can still collide, and drawing again passes it.
            if (!platform::is_duplicate_key(e))
                throw;
            if (tentativa >= kTentativas)
                throw platform::Error(
                    -1, QStringLiteral("Ficha_Circulante.Inserir_Linha()"),
                    QStringLiteral("Não foi possível gravar a atividade na ficha circulante: o código "
                                   "de leitura %1 já foi usado por outra estação, e o mesmo aconteceu "
                                   "em %2 tentativas seguidas. Tente novamente.")
                        .arg(linha.codigo_leitura)
                        .arg(kTentativas));
        }
    }
    nivel.commit();
    return linha;
}

} // namespace ficha_circulante
