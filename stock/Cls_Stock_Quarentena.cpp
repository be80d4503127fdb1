// Quarantine: what is still pending there, the release into an ordinary warehouse and the
// automatic release of an assured supplier's invoice.

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "stock/Anfitriao_Estoque.h"
#include "stock/Cls_Stock.h"
#include "stock/Cls_Stock_Interno.h"
#include "stock/Quantidade_Armazenavel.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;
using platform::db::Recordset;
using stock::detalhe::como_no_kardex;
using stock::detalhe::cortar;
using stock::detalhe::em_casas;
using stock::detalhe::kCodigoDaLinha;
using stock::detalhe::quantidade_da_linha;
using stock::detalhe::sql;
using stock::detalhe::valor;
using stock::detalhe::vazio;

namespace stock {

namespace {

Q_LOGGING_CATEGORY(lcQuarentena, "coletor.estoque.quarentena")

std::shared_ptr<AnfitriaoEstoque>& anfitriao_instalado()
{
    static std::shared_ptr<AnfitriaoEstoque> instalado;
    return instalado;
}

} // namespace

void definir_anfitriao(std::shared_ptr<AnfitriaoEstoque> anfitriao)
{
    anfitriao_instalado() = std::move(anfitriao);
}

AnfitriaoEstoque* anfitriao()
{
    return anfitriao_instalado().get();
}

} // namespace stock

namespace {

// The sum of a product's lot shares in quarantine warehouses, entries less exits.
const QString kPendenteLotes = u"SELECT ISNULL(SUM(CASE WHEN klot_tipo = 'E' THEN klot_qtde WHEN klot_tipo = 'S' THEN "
                               u"-klot_qtde ELSE 0 END), 0) AS Pendente FROM Kardex_Lote INNER JOIN Kardex ON "
                               u"klot_kard_fkey = kard_pkey INNER JOIN Almoxarifados ON kard_almx_fkey = almx_pkey "
                               u"WHERE klot_prod_fkey = ? AND almx_quarentena = 1"_s;

// The product's stock, reserved and available, over all warehouses of one kind; the release's
// check reads it under lock inside its level, so a second terminal waits for the first's commit.
double saldo_por_tipo(const QString& produto, const QString& flag, bool travar)
{
    const QString estoque = travar ? u"Stock WITH (UPDLOCK, HOLDLOCK)"_s : u"Stock (NOLOCK)"_s;
    const QString almox = travar ? u"Almoxarifados"_s : u"Almoxarifados (NOLOCK)"_s;
    return cortar(valor(u"SELECT SUM(stoc_lock_qty + stoc_actu_qty) AS Total FROM "_s + estoque + u" INNER JOIN "_s
                            + almox + u" ON stoc_almx_fkey = almx_pkey WHERE stoc_prod_fkey = ? AND "_s + flag
                            + u" = 1"_s,
                        { produto }),
                  3);
}

// A lot's balance in one warehouse, from its shares there, read under the server's lock hints
// inside the release's level.
QVariant saldo_do_lote(const QString& produto, const QString& lote, const QString& almx)
{
    return valor(u"SELECT ISNULL(SUM(CASE WHEN klot_tipo = 'E' THEN klot_qtde WHEN klot_tipo = 'S' THEN -klot_qtde "
                 u"ELSE 0 END), 0) AS Saldo FROM Kardex_Lote WITH (UPDLOCK, HOLDLOCK) INNER JOIN Kardex ON "
                 u"klot_kard_fkey = kard_pkey WHERE klot_prod_fkey = ? AND klot_lote_numero_fkey = ? AND "
                 u"kard_almx_fkey = ?"_s,
                 { produto, lote, almx });
}

const QString kOrigemLiberacao = u"Cls_Stock.Liberar_Quarentena()"_s;

// What a release names: the received item or the programming whose goods it frees, by the
// column of the lot shares and of the ledger rows that carry it.
struct Nomeado
{
    QString coluna_lote;
    QString coluna_kardex;
    QString chave;
};

// The named goods' net lot shares of one lot in one warehouse, in thousandths, read under the
// server's lock hints inside the release's level.
qint64 pendente_no_lote(const Nomeado& nomeado, const QString& produto, const QString& lote, const QString& almx)
{
    qint64 pendente = 0;
    for (Recordset rs = sql(u"SELECT klot_tipo, klot_qtde FROM Kardex_Lote WITH (UPDLOCK, HOLDLOCK) INNER JOIN "
                            u"Kardex WITH (UPDLOCK, HOLDLOCK) ON klot_kard_fkey = kard_pkey WHERE "_s
                                + nomeado.coluna_lote
                                + u" = ? AND klot_prod_fkey = ? AND klot_lote_numero_fkey = ? AND kard_almx_fkey = ?"_s,
                            { nomeado.chave, produto, lote, almx });
         !rs.eof(); rs.move_next()) {
        const QString tipo = core::texto(rs.fields(0));
        const qint64 qtde = em_casas(rs.fields(1), 3, kOrigemLiberacao);
        pendente += tipo == u"E"_s ? qtde : tipo == u"S"_s ? -qtde : 0;
    }
    return pendente;
}

// The named goods' ledger rows in one warehouse, in thousandths, each by its effect on the
// stock as the recalculation counts it; a quarantine exit or a reversal naming them always
// takes away. An item's rows are its entry row and the rows that name it.
qint64 pendente_no_kardex(const Nomeado& nomeado, const QString& produto, const QString& almx)
{
    const QString colunas = u"SELECT kard_pkey, kard_qtde, "_s + kCodigoDaLinha
        + u" AS Tipo, CASE WHEN moty_quarentena_saida = 1 THEN 1 ELSE 0 END AS Saida_Quarentena FROM Kardex WITH "
          u"(UPDLOCK, HOLDLOCK) LEFT JOIN Moviment_Type ON kard_moty_fkey = moty_pkey WHERE kard_prod_fkey = ? AND "
          u"kard_almx_fkey = ? AND "_s;
    QString texto = colunas + nomeado.coluna_kardex + u" = ?"_s;
    QVariantList params { produto, almx, nomeado.chave };
    if (nomeado.coluna_kardex == u"kard_fiit_fkey"_s) {
        texto += u" UNION "_s + colunas
            + u"kard_pkey = (SELECT fiit_kard_fkey FROM Fiscal_Document_In_Item WITH (UPDLOCK, HOLDLOCK) WHERE "
              u"fiit_pkey = ?)"_s;
        params << produto << almx << nomeado.chave;
    }
    qint64 pendente = 0;
    for (Recordset rs = sql(texto, params); !rs.eof(); rs.move_next()) {
        const qint64 qtde = em_casas(rs.fields(1), 3, kOrigemLiberacao);
        const int tipo = rs.fields(2).toInt();
        if (tipo >= 2 || rs.fields(3).toInt() == 1)
            pendente -= std::llabs(qtde);
        else // an entry or an exit counts as the recalculation counts it, whatever its type
            pendente += std::llround(quantidade_da_linha(tipo, 0, double(qtde), false));
    }
    return pendente;
}

// What the named goods still have in the origin: with a lot named, the smaller of their shares
// of that lot there and their ledger rows there (a release by name without a lot lowers only
// the latter); with none, their ledger rows there.
qint64 pendente_do_nomeado(const Nomeado& nomeado, const QString& produto, const QString& lote, const QString& almx)
{
    const qint64 no_kardex = pendente_no_kardex(nomeado, produto, almx);
    if (vazio(lote))
        return no_kardex;
    return std::min(no_kardex, pendente_no_lote(nomeado, produto, core::aparar(lote), almx));
}

enum class Liberacao { Feita, Recusada, Falhou };

// The release; a refusal (a quantity no goods can have, short stock, more than the item or
// programming it names still has in the origin) writes nothing and leaves the caller's
// transaction as it was, a failed movement rolls the whole shared transaction back.
Liberacao liberar(Cls_Stock& estoque, const QString& sMoty_Entrada, const QString& sMoty_Saida,
                  const QString& sAlmx_Origem, const QString& sAlmx_Destino, const QString& sDocumento,
                  const QString& sProd_Pkey, double dQtde_Liberada, double dCusto, const QString& sLote,
                  const QString& sFiit_Pkey, const QString& sProm_Pkey, const QString& sPror_Pkey, const QString& sMemo,
                  const QString& sCuse_Pkey)
{
    // Goods are released in whole thousandths, as the ledger keeps them: below one is nothing.
    if (!stock::quantidade_armazenavel(dQtde_Liberada) || !(como_no_kardex(dQtde_Liberada) > 0)) {
        qCWarning(stock::lcQuarentena).noquote()
            << "Cls_Stock.Liberar_Quarentena(): quantidade recusada" << stock::quantidade_no_registro(dQtde_Liberada);
        return Liberacao::Recusada;
    }
    const QString transferencia = core::texto(valor(u"SELECT NEWID() AS ID"_s));

    mod_Coletor::NivelTransacao nivel(u"Cls_Stock.Liberar_Quarentena()"_s);
    // The stock moves by the ledger row's quantity: a release of all that is there is whole.
    if (saldo_por_tipo(sProd_Pkey, u"almx_quarentena"_s, true) < como_no_kardex(dQtde_Liberada)) {
        nivel.commit();
        return Liberacao::Recusada;
    }
    // A named lot leaves the origin no further than it holds there: beyond it the lot would read
    // below zero in the quarantine and above its goods at the destination.
    if (!vazio(sLote)
        && std::llround(cortar(saldo_do_lote(sProd_Pkey, core::aparar(sLote), sAlmx_Origem), 3) * 1000)
            < std::llround(como_no_kardex(dQtde_Liberada) * 1000)) {
        nivel.commit();
        return Liberacao::Recusada;
    }

    // A release naming an item or a programming frees that one's goods only: beyond what it
    // still has in the origin it would take another invoice's or programming's goods out of
    // quarantine, with no release of their own.
    const qint64 pedido = std::llround(como_no_kardex(dQtde_Liberada) * 1000);
    for (const Nomeado& nomeado : { Nomeado { u"klot_fiit_fkey"_s, u"kard_fiit_fkey"_s, core::aparar(sFiit_Pkey) },
                                    Nomeado { u"klot_prom_fkey"_s, u"kard_prom_fkey"_s, core::aparar(sProm_Pkey) } }) {
        if (nomeado.chave.isEmpty())
            continue;
        const qint64 pendente = pendente_do_nomeado(nomeado, sProd_Pkey, sLote, sAlmx_Origem);
        if (pedido > pendente) {
            qCWarning(stock::lcQuarentena).noquote()
                << "Cls_Stock.Liberar_Quarentena(): acima do pendente de" << nomeado.chave << "em" << sAlmx_Origem
                << stock::quantidade_no_registro(dQtde_Liberada) << "de" << double(pendente) / 1000;
            nivel.commit();
            return Liberacao::Recusada;
        }
    }

    const auto mover = [&](const QString& tipo, const QString& almx) {
        QString kard;
        QString documento = sDocumento;
        QString lote = sLote;
        return estoque.Make_Moviment_New(
            mod_Coletor::Data_Hora_Servidor(), tipo, sProd_Pkey, QString(), QString(), QString(), QString(), QString(),
            QString(), QString(), QString(), sPror_Pkey, sProm_Pkey, kard, dQtde_Liberada, documento, dCusto, sMemo,
            almx, transferencia, QString(), QString(), sFiit_Pkey, lote, QString(), QString(), false);
    };
    if (!mover(sMoty_Saida, sAlmx_Origem) || !mover(sMoty_Entrada, sAlmx_Destino))
        return Liberacao::Falhou;

    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.AddNew(u"Historico_Quarentena"_s);
    rec.Fd(u"hsqr_pkey"_s, u"NEWID()"_s, Fd_Raw);
    rec.Fd(u"hsqr_datetime"_s, u"GETDATE()"_s, Fd_Raw);
    if (!vazio(sFiit_Pkey)) {
        rec.Fd(u"hsqr_fiit_fkey"_s, sFiit_Pkey, Fd_Text);
        rec.Fd(u"hsqr_prom_fkey"_s, u"NULL"_s, Fd_Raw);
    } else if (!vazio(sProm_Pkey)) {
        rec.Fd(u"hsqr_fiit_fkey"_s, u"NULL"_s, Fd_Raw);
        rec.Fd(u"hsqr_prom_fkey"_s, sProm_Pkey, Fd_Text);
    }
    rec.Fd(u"hsqr_lote"_s, sLote, Fd_Text);
    rec.Fd(u"hsqr_qtde"_s, dQtde_Liberada, Fd_Double);
    rec.Fd(u"hsqr_login_cuse_fkey"_s, mod_Coletor::USUARIO_PADRAO, Fd_Text);
    rec.Fd(u"hsqr_liberacao_cuse_fkey"_s, sCuse_Pkey, Fd_Text);
    rec.CreateSQL();
    mod_Coletor::Executar_SQL(rec);

    nivel.commit();
    return Liberacao::Feita;
}

// Whether an item the automatic release listed still qualifies, asked again inside its level
// under the server's lock hints with the listing's own conditions: still in quarantine, its whole
// quantity in lots, no quarantine exit naming it.
bool ainda_liberavel(const QVariant& fiit_pkey)
{
    return valor(u"SELECT 1 AS Liberavel FROM Fiscal_Document_In_Item WITH (UPDLOCK, HOLDLOCK) INNER JOIN Kardex "
                 u"WITH (UPDLOCK, HOLDLOCK) ON fiit_kard_fkey = kard_pkey INNER JOIN Almoxarifados ON kard_almx_fkey "
                 u"= almx_pkey WHERE fiit_pkey = ? AND almx_quarentena = 1 AND fiit_qty = (SELECT SUM(klot_qtde) "
                 u"FROM Kardex_Lote WITH (UPDLOCK, HOLDLOCK) WHERE klot_kard_fkey = fiit_kard_fkey) AND NOT EXISTS "
                 u"(SELECT 1 FROM Kardex k WITH (UPDLOCK, HOLDLOCK) INNER JOIN Moviment_Type ON k.kard_moty_fkey = "
                 u"moty_pkey WHERE k.kard_fiit_fkey = fiit_pkey AND moty_quarentena_saida = 1)"_s,
                 { fiit_pkey })
        .isValid();
}

// Back to the arrow and the progress window's close button on, however the run ends. The
// window itself stays shown: its adapter goes, the screen keeps it until the operator closes it.
class FimDaLiberacao
{
public:
    explicit FimDaLiberacao(stock::AnfitriaoEstoque* anfitriao)
        : m_anfitriao(anfitriao)
    {
    }
    ~FimDaLiberacao()
    {
        if (m_janela)
            m_janela->habilitar_fechar(true);
        if (m_anfitriao)
            m_anfitriao->cursor_padrao();
    }
    FimDaLiberacao(const FimDaLiberacao&) = delete;
    FimDaLiberacao& operator=(const FimDaLiberacao&) = delete;

    stock::JanelaProgresso* abrir_janela()
    {
        if (m_anfitriao)
            m_janela = m_anfitriao->nova_janela_progresso();
        return m_janela.get();
    }

private:
    stock::AnfitriaoEstoque* m_anfitriao;
    std::unique_ptr<stock::JanelaProgresso> m_janela;
};

} // namespace

double Cls_Stock::Get_Saldo_Pendente_Quarentena(const QString& sProd_Pkey, const QString& sLote_Especifico,
                                                const QString& sFiit_Especifica_Pkey,
                                                const QString& sProm_Especifica_Pey)
{
    if (!sFiit_Especifica_Pkey.isEmpty())
        return cortar(valor(kPendenteLotes + u" AND klot_lote_numero_fkey = ? AND klot_fiit_fkey = ?"_s,
                            { sProd_Pkey, sLote_Especifico, sFiit_Especifica_Pkey }),
                      3);
    if (!sProm_Especifica_Pey.isEmpty()) {
        QString texto = kPendenteLotes + u" AND klot_prom_fkey = ?"_s;
        QVariantList params { sProd_Pkey, sProm_Especifica_Pey };
        if (!sLote_Especifico.isEmpty()) {
            texto += u" AND klot_lote_numero_fkey = ?"_s;
            params << sLote_Especifico;
        }
        return cortar(valor(texto, params), 3);
    }
    if (sLote_Especifico.isEmpty())
        return cortar(valor(u"SELECT ISNULL(SUM(CASE WHEN moty_tipo = 'E' THEN kard_qtde WHEN moty_tipo = 'S' THEN "
                            u"-kard_qtde ELSE 0 END), 0) AS Pendente FROM Kardex INNER JOIN Almoxarifados ON "
                            u"kard_almx_fkey = almx_pkey INNER JOIN Moviment_Type ON kard_moty_fkey = moty_pkey WHERE "
                            u"kard_prod_fkey = ? AND almx_quarentena = 1"_s,
                            { sProd_Pkey }),
                      3);
    return cortar(valor(kPendenteLotes + u" AND klot_lote_numero_fkey = ?"_s, { sProd_Pkey, sLote_Especifico }), 3);
}

double Cls_Stock::Get_Saldo_Quarentena(const QString& sProd_Pkey)
{
    return saldo_por_tipo(sProd_Pkey, u"almx_quarentena"_s, false);
}

double Cls_Stock::Get_Saldo_WIP(const QString& sProd_Pkey)
{
    return saldo_por_tipo(sProd_Pkey, u"almx_wip_picking"_s, false);
}

bool Cls_Stock::Liberar_Quarentena(const QString& sMoty_Entrada, const QString& sMoty_Saida,
                                   const QString& sAlmx_Origem, const QString& sAlmx_Destino, const QString& sDocumento,
                                   const QString& sProd_Pkey, double dQtde_Liberada, double dCusto,
                                   const QString& sLote, const QString& sFiit_Pkey, const QString& sProm_Pkey,
                                   const QString& sPror_Pkey, const QString& sMemo, const QString& sCuse_Pkey)
{
    return liberar(*this, sMoty_Entrada, sMoty_Saida, sAlmx_Origem, sAlmx_Destino, sDocumento, sProd_Pkey,
                   dQtde_Liberada, dCusto, sLote, sFiit_Pkey, sProm_Pkey, sPror_Pkey, sMemo, sCuse_Pkey)
        == Liberacao::Feita;
}

void Cls_Stock::Checar_Liberacao_Automatica_Quarentena(const QString& sFiin_Pkey)
{
    const QString saida
        = core::texto(valor(u"SELECT TOP 1 moty_pkey FROM Moviment_Type WHERE moty_quarentena_saida = 1"_s));
    const QString entrada
        = core::texto(valor(u"SELECT TOP 1 moty_pkey FROM Moviment_Type WHERE moty_quarentena_entrada = 1"_s));
    if (saida.isEmpty() || entrada.isEmpty())
        return;

    stock::AnfitriaoEstoque* anfitriao = stock::anfitriao();
    FimDaLiberacao fim(anfitriao);
    Recordset itens = sql(
        u"SELECT RTRIM(LTRIM(fiit_prod_bar__code)) AS fiit_prod_bar__code, fiit_prod_fkey, fiit_kard_fkey, "
        u"kard_almx_fkey, kard_custo, fiin_almx_fkey, fiin_code, fiit_qty, fiit_pkey, sitfo_codigo, sitfo_nome FROM "
        u"Fiscal_Document_In_Item INNER JOIN Fiscal_Document_In ON fiit_fiin_fkey = fiin_pkey INNER JOIN Distributor "
        u"ON fiin_dist_fkey = dist_pkey INNER JOIN Situacao_Fornecimento ON dist_sitfo_id = sitfo_id INNER JOIN "
        u"Kardex ON fiit_kard_fkey = kard_pkey INNER JOIN Almoxarifados ON kard_almx_fkey = almx_pkey WHERE "
        u"fiit_fiin_fkey = ? AND almx_quarentena = 1 AND fiit_qty = (SELECT SUM(klot_qtde) FROM Kardex_Lote WHERE "
        u"klot_kard_fkey = fiit_kard_fkey) AND NOT EXISTS (SELECT 1 FROM Kardex k INNER JOIN Moviment_Type ON "
        u"k.kard_moty_fkey = moty_pkey WHERE k.kard_fiit_fkey = fiit_pkey AND moty_quarentena_saida = 1) AND "
        u"sitfo_quarentena_livre = 1"_s,
        { sFiin_Pkey });
    if (itens.eof())
        return;
    if (!anfitriao
        || !anfitriao->perguntar(u"O fornecedor está qualificado como \"Qualidade Assegurada\", deseja realizar "
                                 u"liberação automática dos materiais em quarentena?"_s))
        return;

    anfitriao->processar_eventos();
    stock::JanelaProgresso* janela = fim.abrir_janela();
    if (janela) {
        janela->AjustarParaProgresso();
        janela->definir_maximo(itens.record_count());
        janela->habilitar_fechar(false);
        janela->definir_mensagem(u"Processando item ["_s + core::texto(itens.fields(u"fiit_prod_bar__code"_s))
                                 + u"], aguarde..."_s);
        janela->mostrar();
    }

    mod_Coletor::NivelTransacao nivel(u"Cls_Stock.Checar_Liberacao_Automatica_Quarentena()"_s);
    for (int posicao = 1; !itens.eof(); itens.move_next(), ++posicao) {
        if (janela)
            janela->definir_valor(posicao);
        anfitriao->processar_eventos();
        const QString codigo = core::texto(itens.fields(u"fiit_prod_bar__code"_s));
        // The list was read before the question: an item released (in whole or in part) or
        // cancelled since then is left whole to what was done to it.
        if (!ainda_liberavel(itens.fields(u"fiit_pkey"_s))) {
            qCInfo(stock::lcQuarentena).noquote() << "liberação automática: item" << codigo << "já não se qualifica";
            continue;
        }
        const QString memo = u"Liberação automática, fornecedor qualidade assegurada [Sit. Fornecimento: "_s
            + core::texto(itens.fields(u"sitfo_codigo"_s)) + u"-"_s + core::texto(itens.fields(u"sitfo_nome"_s))
            + u"]"_s;
        for (Recordset lotes
             = sql(u"SELECT klot_lote_numero_fkey, klot_qtde FROM Kardex_Lote WHERE klot_kard_fkey = ?"_s,
                   { itens.fields(u"fiit_kard_fkey"_s).toLongLong() });
             !lotes.eof(); lotes.move_next()) {
            const QString lote = core::aparar(core::texto(lotes.fields(0)));
            if (janela)
                janela->definir_mensagem(u"Processando item ["_s + codigo + u"] Lote ["_s + lote + u"], aguarde..."_s);
            anfitriao->processar_eventos();
            Cls_Stock estoque;
            const Liberacao feita
                = liberar(estoque, entrada, saida, core::texto(itens.fields(u"kard_almx_fkey"_s)),
                          core::texto(itens.fields(u"fiin_almx_fkey"_s)), core::texto(itens.fields(u"fiin_code"_s)),
                          core::texto(itens.fields(u"fiit_prod_fkey"_s)), cortar(lotes.fields(1), 3),
                          core::numero(itens.fields(u"kard_custo"_s)), lote, core::texto(itens.fields(u"fiit_pkey"_s)),
                          QString(), QString(), memo, mod_Coletor::USUARIO_PADRAO);
            // A refused share (its quarantine stock already gone) is skipped; a failed one
            // undoes the whole run.
            if (feita == Liberacao::Falhou) {
                qCWarning(stock::lcQuarentena).noquote()
                    << "liberação automática interrompida no item" << codigo << "lote" << lote;
                anfitriao->avisar(u"Não foi possível liberar o item ["_s + codigo + u"] Lote ["_s + lote
                                  + u"] da quarentena. A liberação automática foi interrompida e nenhum material "
                                    u"desta nota foi liberado."_s);
                return;
            }
        }
    }
    nivel.commit();
}

bool Cls_Stock::Teve_Quarentena_Liberada(const QString& sProd_Pkey, const QString& sLote_Especifico,
                                         const QString& sFiit_Especifica_Pkey, const QString& sProm_Especifica_Pkey)
{
    QString texto = u"SELECT COUNT(0) AS Ocorrencias FROM Kardex_Lote INNER JOIN Kardex ON klot_kard_fkey = kard_pkey "
                    u"INNER JOIN Almoxarifados ON kard_almx_fkey = almx_pkey INNER JOIN Moviment_Type ON "
                    u"kard_moty_fkey = moty_pkey WHERE klot_prod_fkey = ? AND klot_lote_numero_fkey = ? AND "
                    u"almx_quarentena = 1"_s;
    QVariantList params { sProd_Pkey, sLote_Especifico };
    if (!vazio(sFiit_Especifica_Pkey)) {
        texto += u" AND klot_fiit_fkey = ?"_s;
        params << core::aparar(sFiit_Especifica_Pkey);
    } else if (!vazio(sProm_Especifica_Pkey)) {
        texto += u" AND klot_prom_fkey = ?"_s;
        params << core::aparar(sProm_Especifica_Pkey);
    }
    texto += u" AND klot_tipo = 'S' AND moty_quarentena_saida = 1"_s;
    return core::numero(valor(texto, params)) > 0;
}
