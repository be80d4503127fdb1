// Quarantine: what is still pending there, the release into an ordinary warehouse and the
// automatic release of an assured supplier's invoice.

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "stock/Anfitriao_Estoque.h"
#include "stock/Cls_Stock.h"
#include "stock/Cls_Stock_Interno.h"
#include "stock/Medida_Quarentena.h"
#include "stock/Quantidade_Armazenavel.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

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

const QString kOrigemMedida = u"stock::medida_do_dono()"_s;

// Thousandths as a quantity for a log line.
QString em_texto(qint64 milesimos)
{
    return QString::number(double(milesimos) / 1000, 'f', 3);
}

using Dono = stock::DonoDaMercadoria;

// The column of the lot shares that names an owner of each kind.
QString coluna_lote(Dono::Tipo tipo)
{
    return tipo == Dono::Tipo::Item ? u"klot_fiit_fkey"_s : u"klot_prom_fkey"_s;
}

// Keys as the ledger writes them (GUID texts, in any case, perhaps with blanks around).
QString chave_normal(const QString& chave)
{
    return core::aparar(chave).toUpper();
}

struct Medidas
{
    std::map<std::pair<Dono::Tipo, QString>, stock::MedidaDoDono> donos; // by kind and normal key
    qint64 em_lotes = 0; // what the warehouse's lots hold there, each by its shares, counted above 0
};

// The one reading behind `medida_do_dono` and `livre_de_dono_fora_de_lotes`: for one owner, or
// for every owner with goods in the warehouse, its ledger rows there (each by its effect on the
// stock as the recalculation counts it; a quarantine exit or a reversal naming it always takes
// away; an item's rows are its entry row and the rows that name it) and its net shares of each
// lot there, beside each lot's balance and received items' net shares of it there. Everything
// under the server's lock hints, by index.
Medidas medir(const QString& produto, const QString& almx, const Dono* so)
{
    const QString de_razao = u"Kardex WITH (UPDLOCK, HOLDLOCK)"_s;
    const auto linhas = [&](const QString& tipo, const QString& dono, const QString& de, const QString& onde) {
        return u"SELECT '"_s + tipo + u"' AS Dono_Tipo, "_s + dono + u" AS Dono, kard_pkey, kard_qtde, "_s
            + kCodigoDaLinha
            + u" AS Tipo, CASE WHEN moty_quarentena_saida = 1 THEN 1 ELSE 0 END AS Saida_Quarentena FROM "_s + de
            + u" LEFT JOIN Moviment_Type ON kard_moty_fkey = moty_pkey WHERE kard_prod_fkey = ? AND kard_almx_fkey = "
              u"? AND "_s
            + onde;
    };
    QStringList partes;
    QVariantList params;
    const QString chave = so ? core::aparar(so->chave) : QString();
    const auto nomeia = [&](const QString& coluna) { return so ? coluna + u" = ?"_s : coluna + u" IS NOT NULL"_s; };
    const auto parte = [&](const QString& texto, bool com_chave) {
        partes << texto;
        params << produto << almx;
        if (so && com_chave)
            params << chave;
    };
    if (!so || so->tipo == Dono::Tipo::Programacao)
        parte(linhas(u"P"_s, u"kard_prom_fkey"_s, de_razao, nomeia(u"kard_prom_fkey"_s)), true);
    if (!so || so->tipo == Dono::Tipo::Item) {
        // An item that is no longer there owns nothing: the removal of its invoice took its
        // goods out with a reversal that names no item.
        parte(linhas(u"I"_s, u"kard_fiit_fkey"_s,
                     de_razao
                         + u" INNER JOIN Fiscal_Document_In_Item WITH (UPDLOCK, HOLDLOCK) ON fiit_pkey = "
                           u"kard_fiit_fkey"_s,
                     nomeia(u"kard_fiit_fkey"_s)),
              true);
        parte(linhas(u"I"_s, u"fiit_pkey"_s,
                     de_razao
                         + u" INNER JOIN Fiscal_Document_In_Item WITH (UPDLOCK, HOLDLOCK) ON fiit_kard_fkey = "
                           u"kard_pkey"_s,
                     so ? u"fiit_pkey = ?"_s : u"fiit_pkey IS NOT NULL"_s),
              true);
    }

    Medidas medidas;
    std::map<std::pair<Dono::Tipo, QString>, qint64> razao;
    std::map<std::pair<Dono::Tipo, QString>, std::map<QString, qint64>> proprio; // by lot
    const auto dono_de = [&](const QString& tipo, const QVariant& valor) {
        return std::pair { tipo == u"P"_s ? Dono::Tipo::Programacao : Dono::Tipo::Item,
                           chave_normal(core::texto(valor)) };
    };
    if (so) {
        razao[{ so->tipo, chave_normal(chave) }] = 0;
        proprio[{ so->tipo, chave_normal(chave) }];
    }
    // A row that names an item and is its entry row too counts once.
    std::set<std::pair<std::pair<Dono::Tipo, QString>, qint64>> vistas;
    for (Recordset rs = sql(partes.join(u" UNION ALL "_s), params); !rs.eof(); rs.move_next()) {
        const auto dono = dono_de(core::texto(rs.fields(0)), rs.fields(1));
        if (dono.second.isEmpty() || !vistas.insert({ dono, rs.fields(2).toLongLong() }).second)
            continue;
        const qint64 qtde = em_casas(rs.fields(3), 3, kOrigemMedida);
        const int tipo = rs.fields(4).toInt();
        if (tipo >= 2 || rs.fields(5).toInt() == 1)
            razao[dono] -= std::llabs(qtde);
        else // an entry or an exit counts as the recalculation counts it, whatever its type
            razao[dono] += std::llround(quantidade_da_linha(tipo, 0, double(qtde), false));
    }

    QString lotes_texto = u"SELECT klot_lote_numero_fkey, klot_fiit_fkey, klot_prom_fkey, SUM(CASE WHEN klot_tipo = "
                          u"'E' THEN klot_qtde WHEN klot_tipo = 'S' THEN -klot_qtde ELSE 0 END) AS Saldo FROM "
                          u"Kardex_Lote WITH (UPDLOCK, HOLDLOCK) INNER JOIN Kardex WITH (UPDLOCK, HOLDLOCK) ON "
                          u"klot_kard_fkey = kard_pkey WHERE klot_prod_fkey = ? AND kard_almx_fkey = ?"_s;
    QVariantList lotes_params { produto, almx };
    if (so) {
        // The lots its goods entered, wherever they lie now.
        lotes_texto += u" AND klot_lote_numero_fkey IN (SELECT d.klot_lote_numero_fkey FROM Kardex_Lote d WITH "
                       u"(UPDLOCK, HOLDLOCK) WHERE d."_s
            + coluna_lote(so->tipo) + u" = ? AND d.klot_prod_fkey = ?)"_s;
        lotes_params << chave << produto;
    }
    lotes_texto += u" GROUP BY klot_lote_numero_fkey, klot_fiit_fkey, klot_prom_fkey"_s;
    struct LoteLido
    {
        qint64 saldo = 0;
        qint64 recebido = 0;
    };
    std::map<QString, LoteLido> lotes;
    for (Recordset rs = sql(lotes_texto, lotes_params); !rs.eof(); rs.move_next()) {
        const QString lote = core::texto(rs.fields(0));
        const qint64 qtde = em_casas(rs.fields(3), 3, kOrigemMedida);
        LoteLido& lido = lotes[lote];
        lido.saldo += qtde;
        const QString item = chave_normal(core::texto(rs.fields(1)));
        const QString programacao = chave_normal(core::texto(rs.fields(2)));
        if (!item.isEmpty())
            lido.recebido += qtde;
        for (const auto& dono : { std::pair { Dono::Tipo::Item, item }, { Dono::Tipo::Programacao, programacao } })
            if (!dono.second.isEmpty() && (!so || proprio.count(dono)))
                proprio[dono][lote] += qtde;
    }
    for (const auto& [lote, lido] : lotes)
        medidas.em_lotes += std::max<qint64>(lido.saldo, 0);

    for (const auto& [dono, por_lote] : proprio)
        razao.try_emplace(dono, 0);
    for (const auto& [dono, no_razao] : razao) {
        stock::MedidaDoDono& medida = medidas.donos[dono];
        qint64 nos_lotes = 0;
        for (const auto& [lote, seu] : proprio[dono]) {
            const LoteLido& lido = lotes[lote];
            const qint64 termo = dono.first == Dono::Tipo::Programacao
                ? std::min(lido.saldo - std::max<qint64>(lido.recebido, 0), seu)
                : seu;
            medida.lotes.push_back({ lote, std::max<qint64>(termo, 0), lido.saldo });
            nos_lotes += seu;
        }
        medida.fora_de_lotes = std::max<qint64>(no_razao - nos_lotes, 0);
    }
    return medidas;
}

enum class Liberacao { Feita, Recusada, Falhou };

// A refusal of the release: told in the log, since the automatic release would otherwise show a
// box per share; nothing is written and the caller's transaction stays as it was.
Liberacao recusar(mod_Coletor::NivelTransacao& nivel, const QString& motivo)
{
    qCWarning(stock::lcQuarentena).noquote() << "Cls_Stock.Liberar_Quarentena():" << motivo;
    nivel.commit();
    return Liberacao::Recusada;
}

// Whether two keys name one row: GUID texts compare without blanks, braces or case.
bool mesma_chave(const QString& a, const QString& b)
{
    const auto limpa = [](const QString& chave) {
        QString t = core::aparar(chave);
        if (t.startsWith(u'{') && t.endsWith(u'}'))
            t = t.mid(1, t.size() - 2);
        return t.toUpper();
    };
    return limpa(a) == limpa(b);
}

// The release; a refusal (a quantity no goods can have, a programming that is not there or an
// order not its own, short stock, more than the item or programming it names still has in the
// origin, more than nobody's goods outside lots) writes nothing and leaves the caller's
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
    // The ledger rows and lot shares name a programming only together with its order: a release
    // given the programming alone takes the order from it, or its goods would leave with no
    // record of whose they were, and be released again. Read first, in the order a reversal of
    // the programming takes its locks.
    const QString programacao = core::aparar(sProm_Pkey);
    QString ordem = core::aparar(sPror_Pkey);
    if (!programacao.isEmpty()) {
        const QVariant lida = valor(
            u"SELECT prom_pror_fkey FROM Production_Order_Moviment WITH (UPDLOCK, HOLDLOCK) WHERE prom_pkey = ?"_s,
            { programacao });
        const QString da_programacao = core::aparar(core::texto(lida));
        if (!lida.isValid() || da_programacao.isEmpty())
            return recusar(nivel, u"a programação %1 não existe ou não tem ordem"_s.arg(programacao));
        if (!ordem.isEmpty() && !mesma_chave(ordem, da_programacao))
            return recusar(nivel,
                           u"a ordem %1 não é a da programação %2 (%3)"_s.arg(ordem, programacao, da_programacao));
        ordem = da_programacao;
    }
    // The stock moves by the ledger row's quantity: a release of all that is there is whole.
    if (saldo_por_tipo(sProd_Pkey, u"almx_quarentena"_s, true) < como_no_kardex(dQtde_Liberada)) {
        nivel.commit();
        return Liberacao::Recusada;
    }
    // A named lot leaves the origin no further than it holds there: beyond it the lot would read
    // below zero in the quarantine and above its goods at the destination.
    const QString lote = core::aparar(sLote);
    if (!lote.isEmpty()
        && std::llround(cortar(saldo_do_lote(sProd_Pkey, lote, sAlmx_Origem), 3) * 1000)
            < std::llround(como_no_kardex(dQtde_Liberada) * 1000)) {
        nivel.commit();
        return Liberacao::Recusada;
    }

    // A release naming an item or a programming frees that one's goods only, by the lot it names
    // or, with none, those it has outside lots: beyond them it would take another invoice's or
    // programming's goods out of quarantine, with no release of their own, and leave the goods
    // it holds in a lot still counted there. Goods held in lots leave by naming the lot.
    const qint64 pedido = std::llround(como_no_kardex(dQtde_Liberada) * 1000);
    const QString quanto = em_texto(pedido);
    for (const stock::DonoDaMercadoria& dono :
         { stock::DonoDaMercadoria { stock::DonoDaMercadoria::Tipo::Item, core::aparar(sFiit_Pkey) },
           stock::DonoDaMercadoria { stock::DonoDaMercadoria::Tipo::Programacao, programacao } }) {
        if (dono.chave.isEmpty())
            continue;
        const stock::MedidaDoDono medida = stock::medida_do_dono(dono, sProd_Pkey, sAlmx_Origem);
        const qint64 tem = lote.isEmpty() ? medida.fora_de_lotes : medida.do_lote(lote);
        if (pedido > tem)
            return recusar(
                nivel,
                u"%1 %2 %3 em %4 (lote %5) acima do que tem: %6 fora de lotes; lotes em que o tem: %7"_s
                    .arg(quanto, dono.tipo == stock::DonoDaMercadoria::Tipo::Item ? u"do item"_s : u"da programação"_s,
                         dono.chave, sAlmx_Origem, lote.isEmpty() ? u"nenhum"_s : lote)
                    .arg(em_texto(medida.fora_de_lotes))
                    .arg(medida.lotes_com_mercadoria()));
    }
    // Naming nobody and no lot, it frees only goods outside lots that nobody's release would
    // still count as its own.
    if (vazio(sFiit_Pkey) && programacao.isEmpty() && lote.isEmpty()) {
        const qint64 livre = stock::livre_de_dono_fora_de_lotes(sProd_Pkey, sAlmx_Origem);
        if (pedido > livre)
            return recusar(nivel,
                           u"%1 sem dono nem lote em %2 acima do que é de ninguém fora de lotes: %3"_s.arg(
                               quanto, sAlmx_Origem, em_texto(livre)));
    }

    const auto mover = [&](const QString& tipo, const QString& almx) {
        QString kard;
        QString documento = sDocumento;
        QString lote_do_movimento = sLote;
        return estoque.Make_Moviment_New(
            mod_Coletor::Data_Hora_Servidor(), tipo, sProd_Pkey, QString(), QString(), QString(), QString(), QString(),
            QString(), QString(), QString(), ordem, programacao, kard, dQtde_Liberada, documento, dCusto, sMemo, almx,
            transferencia, QString(), QString(), sFiit_Pkey, lote_do_movimento, QString(), QString(), false);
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

namespace stock {

qint64 MedidaDoDono::total() const
{
    qint64 soma = fora_de_lotes;
    for (const LoteDoDono& lote : lotes)
        soma += lote.termo;
    return soma;
}

qint64 MedidaDoDono::do_lote(const QString& numero) const
{
    const QString procurado = core::aparar(numero);
    qint64 soma = 0;
    for (const LoteDoDono& lote : lotes)
        if (core::aparar(lote.numero) == procurado)
            soma += lote.termo;
    return soma;
}

QString MedidaDoDono::lotes_com_mercadoria() const
{
    QStringList lista;
    for (const LoteDoDono& lote : lotes)
        if (lote.termo > 0)
            lista << u"%1 (%2)"_s.arg(lote.numero, em_texto(lote.termo));
    return lista.isEmpty() ? u"nenhum"_s : lista.join(u", "_s);
}

MedidaDoDono medida_do_dono(const DonoDaMercadoria& dono, const QString& produto, const QString& almoxarifado)
{
    Medidas medidas = medir(produto, almoxarifado, &dono);
    const auto achada = medidas.donos.find({ dono.tipo, chave_normal(dono.chave) });
    return achada == medidas.donos.end() ? MedidaDoDono() : std::move(achada->second);
}

qint64 livre_de_dono_fora_de_lotes(const QString& produto, const QString& almoxarifado)
{
    const qint64 estoque
        = em_casas(valor(u"SELECT SUM(stoc_lock_qty + stoc_actu_qty) AS Total FROM Stock WITH (UPDLOCK, HOLDLOCK) "
                         u"WHERE stoc_prod_fkey = ? AND stoc_almx_fkey = ?"_s,
                         { produto, almoxarifado }),
                   3, kOrigemMedida);
    const Medidas medidas = medir(produto, almoxarifado, nullptr);
    qint64 dos_donos = 0;
    for (const auto& [dono, medida] : medidas.donos)
        dos_donos += medida.fora_de_lotes;
    return estoque - medidas.em_lotes - dos_donos;
}

} // namespace stock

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
