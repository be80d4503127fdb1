/*
 * Keeps the stock ledger (Kardex), the stock rows per warehouse, their reservations and the lots
 * in step. A movement enters through Make_Moviment_New, which adjusts the stock row and its
 * reservation, then calls Make_Kardex_Moviment_New. That inserts the ledger row, runs
 * Recalculate_Kardex from the row's minute onward and records the lot share through
 * Make_Moviment_Lote. The recalculation rewrites running balances and averages, then brings the
 * stock row back in line with the ledger and its reservations. The writing methods nest
 * mod_Coletor::NivelTransacao levels, so a failure undoes the caller's whole operation; a failed
 * recalculation is critical and goes to the handler set by definir_saida_critica or ends the
 * process.
 */
#include "stock/Cls_Stock.h"

#include "core/Cls_Record.h"
#include "core/Numero_Registro.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "platform/db/values.h"
#include "stock/Cls_Stock_Interno.h"
#include "stock/Quantidade_Armazenavel.h"
#include "stock/Sentido_No_Saldo.h"

#include <QLoggingCategory>
#include <cmath>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;
using mod_Coletor::Numero_Texto_SQL;
using platform::db::Recordset;

namespace stock {

// The opening of the message a failed recalculation passes to sair_criticamente; the error's
// description and the method's name follow it.
const QString MENSAGEM_ERRO_CRITICO
    = u"Ocorreu um erro num ponto crítico do sistema! Para evitar perda de informações ou dados inconsistentes, o "
      u"sistema irá abortar. Contacte o suporte técnico fornecedo as informações abaixo:"_s;

namespace {

// The category for refused quantities and failed movements, and, when no handler is installed, for
// the critical message logged before the process exits.
Q_LOGGING_CATEGORY(lcEstoque, "coletor.estoque")

SaidaCritica& saida_critica()
{
    // Empty until definir_saida_critica sets one; as a function-local static it is built on first
    // use.
    static SaidaCritica saida;
    return saida;
}

// With a handler installed, the handler gets the message and the caller carries on. Otherwise the
// message is logged as critical and the process exits with a failure status, so nothing after the
// call runs.
void sair_criticamente(const QString& mensagem)
{
    if (saida_critica()) {
        saida_critica()(mensagem);
        return;
    }
    qCCritical(lcEstoque).noquote() << mensagem;
    std::exit(EXIT_FAILURE);
}

} // namespace

// Setting an empty handler brings back the default: log, then exit.
void definir_saida_critica(SaidaCritica saida)
{
    saida_critica() = std::move(saida);
}

namespace {
// With PeloBackend, each recalculation decides from the open connection whether to batch its
// writes.
GravacaoLonga g_gravacao_longa = GravacaoLonga::PeloBackend;
}

// Read by every GravacaoRecalculo made after the call.
void definir_gravacao_longa(GravacaoLonga modo)
{
    g_gravacao_longa = modo;
}

namespace {

// Decides whether a long recalculation may use the temporary work table. definir_gravacao_longa
// can force it off or on; by default it is on for any backend but Embedded, and off when no
// connection is open.
bool gravacao_em_lote()
{
    switch (g_gravacao_longa) {
    case GravacaoLonga::PorLinha:
        return false;
    case GravacaoLonga::EmLote:
        return true;
    case GravacaoLonga::PeloBackend:
        break;
    }
    return mod_Coletor::gobjConexao && mod_Coletor::gobjConexao->backend() != platform::db::Backend::Embedded;
}

} // namespace

} // namespace stock

namespace {

// Compared with prod_fal3_fkey. A product with this code gets no reservation and no ledger row
// from the methods below, and Initialize_Product_Stock skips it.
const QString kDireta = u"01999999"_s;

using stock::detalhe::como_no_kardex;
using stock::detalhe::cortar;
using stock::detalhe::kCodigoDaLinha;
using stock::detalhe::kCodigoDoEstorno;
using stock::detalhe::quantidade_da_linha;
using stock::detalhe::sql;
using stock::detalhe::valor;
using stock::detalhe::vazio;

// Powers of ten for cortar and arredondar. casas must lie from 0 to 9, because cortar reads both
// kPotencias[casas] and kPotencias[9 - casas].
constexpr double kPotencias[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9 };

// The same for a number in hand, without a text between: the scaled value is rounded at the
// ninth decimal of the number (binary noise away, 3.456 x 1000 = 3455.9999...) and then cut.
double cortar(double v, int casas)
{
    const double escala = kPotencias[casas];
    const double ruido = kPotencias[9 - casas];
    // Cutting 3.456 to 3 decimals: escala is 1000 and ruido 1e6. The scaled 3.456 x 1e9 rounds to
    // 3456000000, and dividing back gives 3456. trunc keeps 3456, so the result is 3.456 and not
    // 3.455. Negative values cut toward zero: -1.2345 to 3 gives -1.234.
    const double x = std::round(v * escala * ruido) / ruido;
    return std::trunc(x) / escala;
}

// mod_Coletor::Arredondar for the recalculation's running values, which it calls five times a
// row, without its text where the answer is plain. A value that already has at most four
// decimals comes back as it is from a rounding to more; a value scaled to `casas` decimals
// whose fraction is far from a half has one integer nearest to it, and that integer over the
// scale is the number the text reads back as. Anything else takes the text's way.
double arredondar(double v, int casas)
{
    // Values of 1e9 or more in size, and NaN, skip both shortcuts and go to
    // mod_Coletor::Arredondar.
    if (std::abs(v) < 1e9) {
        const double r = std::round(v * 1e4);
        // The four-decimal test: 2.5 x 1e4 rounds to 25000, which reads back as 2.5, so
        // arredondar(2.5, 12) returns 2.5 untouched. Adding 0.0 turns a -0.0 into 0.0.
        if (casas >= 4 && r / 1e4 == v)
            return v + 0.0;
        // For casas above 4 the scale is set to 1e9, which the next test rejects, so those values
        // are rounded through the text. This is the path the recalculation's casas of 12 takes for
        // anything finer than four decimals.
        const double escalado = casas <= 4 ? v * kPotencias[casas] : 1e9;
        if (std::abs(escalado) < 1e9) {
            const double fracao = std::abs(escalado - std::trunc(escalado));
            // Only a fraction more than 1e-4 away from a half is settled here. 2.71828 to 4 scales
            // to 27182.8; the fraction 0.8 gives 27183 / 1e4 = 2.7183. A near half, such as 0.125
            // to 2 (12.5), goes to the text instead.
            if (std::abs(fracao - 0.5) > 1e-4)
                return std::round(escalado) / kPotencias[casas] + 0.0;
        }
    }
    return mod_Coletor::Arredondar(v, casas);
}

// The running average, already at four decimals, kept with three, halves away from zero: in
// whole ten-thousandths, without a text between; the quotient's double is the one the rounded
// text would read back as.
double media_em_tres_casas(double quatro_casas)
{
    // NaN, infinities and sizes from 1e9 up take the general rounding to three decimals.
    if (!(std::abs(quatro_casas) < 1e9))
        return arredondar(quatro_casas, 3);
    // llround settles the product on whole ten-thousandths, even when the multiplication leaves a
    // tail such as 123454.99999.
    const qint64 n = std::llround(quatro_casas * 1e4);
    // 12.3455 gives n = 123455; adding 5 gives 123460, and integer division by 10 gives 12346, so
    // 12.346. -12.3455 gives -123460 / 10 = -12346, so -12.346. Halves go away from zero because
    // C++ integer division truncates toward zero.
    return double((n + (n < 0 ? -5 : 5)) / 10) / 1000 + 0.0;
}

// Left without commit() (a failure, an early false), a level rolls the whole shared
// transaction back.
using mod_Coletor::NivelTransacao;

// An origin of a reservation: its column and key.
struct Origem
{
    QString coluna;
    QString chave;
};

// The first non-blank origin in the order given.
std::optional<Origem> primeira_origem(std::initializer_list<Origem> origens)
{
    // Blank keys are skipped and the key returned is trimmed. With no non-blank key the result is
    // empty, and callers then work without an origin column.
    for (const Origem& o : origens)
        if (!vazio(o.chave))
            return Origem { o.coluna, core::aparar(o.chave) };
    return std::nullopt;
}

// Callers treat an empty result as no stock row for that product, serial and warehouse.
QString stoc_pkey_por_serie(const QString& produto, const QString& serie, const QString& almx)
{
    return core::texto(valor(u"SELECT stoc_pkey FROM Stock WHERE stoc_prod_fkey = ? AND stoc_seri_numb = ? AND "
                             u"stoc_almx_fkey = ?"_s,
                             { produto, serie, almx }));
}

// A reversal row that carries a transfer key takes its cost from the row before it.
bool reversao_com_transferencia(const QString& tipo, const QString& chave_transferencia)
{
    // The kind is compared without case, so 'c' counts as 'C'. The transfer key counts when it is
    // non-blank.
    return tipo.toUpper() == u"C"_s && !vazio(chave_transferencia);
}

// An expiry typed or stored as text: the server's form or the operator's; anything else is none.
QDateTime data_de_texto(const QString& texto)
{
    const QString t = core::aparar(texto);
    // Tries the server's date text first. Failing that, the first ten characters are read as
    // day/month/year at midnight. An invalid result means the lot gets a NULL expiry.
    if (const auto d = platform::db::parse_datetime_text(t))
        return *d;
    const QDate data = QDate::fromString(t.left(10), u"dd/MM/yyyy"_s);
    return data.isValid() ? QDateTime(data, QTime(0, 0)) : QDateTime();
}

// How the recalculation writes its rows back. A short run (the movements of today) updates
// row by row; a long one (a back-dated movement) on a server gathers its rows in a work table,
// a few hundred to a statement, and updates the ledger from it at once, so that a tail of
// 100,000 rows costs a few hundred round trips and not 100,000 (stock::GravacaoLonga).
class GravacaoRecalculo
{
public:
    // Batches only when there are more than kLinhasPorLinha (50) rows and gravacao_em_lote()
    // allows it. The work table is created at once so that linha() can fill it. The caller must
    // end with terminar(): in batch mode rows reach Kardex only there.
    GravacaoRecalculo(int linhas, const QString& produto, const QString& almx)
        : m_em_lote(linhas > kLinhasPorLinha && stock::gravacao_em_lote())
        , m_produto(produto)
        , m_almx(almx)
    {
        if (m_em_lote)
            sql(u"CREATE TABLE #Kardex_Recalculo (krec_pkey INT NOT NULL PRIMARY KEY, krec_saldo FLOAT, krec_media "
                u"FLOAT, krec_custo FLOAT, krec_repreco BIT)"_s);
    }

    // The balance and average of one row, and its new cost when it is re-priced; the values
    // come already kept to the ledger's three decimals.
    void linha(const QVariant& chave, double saldo, double media, std::optional<double> custo)
    {
        if (!m_em_lote) {
            // One list of values, refilled for every row.
            m_params.resize(custo ? 4 : 3);
            m_params[0] = saldo;
            m_params[1] = media;
            if (custo)
                m_params[2] = *custo;
            // The key always takes the last slot, with 3 or 4 values, to match the WHERE kard_pkey
            // = ? that ends either UPDATE.
            m_params.back() = chave;
            // kard_lock_qtde goes to 0 because the new kard_actu_qtde carries the whole physical
            // balance, which the next pass reads back as actu plus lock.
            if (custo)
                sql(u"UPDATE Kardex SET kard_actu_qtde = ?, kard_lock_qtde = 0, kard_custo_medio = ?, kard_custo = ? "
                    u"WHERE kard_pkey = ?"_s,
                    m_params);
            else
                sql(u"UPDATE Kardex SET kard_actu_qtde = ?, kard_lock_qtde = 0, kard_custo_medio = ? WHERE "
                    u"kard_pkey = ?"_s,
                    m_params);
            return;
        }
        // Five values per row, in the work table's column order. A row that is not re-priced
        // carries cost 0 and flag false, so terminar() keeps its kard_custo.
        m_params << chave << saldo << media << (custo ? *custo : 0.0) << bool(custo);
        // At 400 rows (2,000 values) the batch is sent; any remainder waits for terminar().
        if (m_params.size() == kLote * kColunas)
            descarregar();
    }

    void terminar()
    {
        if (!m_em_lote)
            return;
        // The last partial batch must be in the work table before the single UPDATE reads it.
        descarregar();
        // The product and warehouse bound the join to this ledger whichever side the database
        // reads first.
        sql(u"UPDATE Kardex SET kard_actu_qtde = krec_saldo, kard_lock_qtde = 0, kard_custo_medio = krec_media, "
            u"kard_custo = CASE WHEN krec_repreco = 1 THEN krec_custo ELSE kard_custo END FROM #Kardex_Recalculo "
            u"WHERE krec_pkey = kard_pkey AND kard_prod_fkey = ? AND kard_almx_fkey = ?"_s,
            { m_produto, m_almx });
        // Dropped here so that a later batched run on the same connection can create the table
        // again.
        sql(u"DROP TABLE #Kardex_Recalculo"_s);
    }

private:
    // A run of up to 50 rows updates row by row, even on the server.
    static constexpr int kLinhasPorLinha = 50;
    static constexpr int kColunas = 5;
    // Rows per insert: the server takes at most 2,100 parameters in one statement.
    static constexpr int kLote = 400;

    void descarregar()
    {
        // Nothing is left to send when the row count was a multiple of 400.
        if (m_params.isEmpty())
            return;
        QString texto = u"INSERT INTO #Kardex_Recalculo (krec_pkey, krec_saldo, krec_media, krec_custo, krec_repreco) "
                        u"VALUES "_s;
        // One group of five markers per row: 3 rows give three (?, ?, ?, ?, ?) groups for 15
        // values.
        for (qsizetype i = 0; i < m_params.size(); i += kColunas)
            texto += i == 0 ? u"(?, ?, ?, ?, ?)"_s : u", (?, ?, ?, ?, ?)"_s;
        sql(texto, m_params);
        m_params.clear();
    }

    bool m_em_lote;
    QString m_produto;
    QString m_almx;
    QVariantList m_params;
};

} // namespace

namespace stock {

bool almoxarifado_de_terceiros(const QString& almx)
{
    // True when the warehouse's almx_terceiros flag reads as yes. The recalculation uses it to
    // sign rows through quantidade_da_linha.
    return core::sim(mod_Coletor::Buscar_Campo(u"almx_terceiros"_s, u"Almoxarifados"_s, u"almx_pkey"_s, almx));
}

namespace {

// The type's code as the recalculation reads it; 0 for a type that is blank or names none.
int codigo_do_estorno(const QString& moty)
{
    // kCodigoDoEstorno is SQL text evaluated by the server, here for this single type.
    const QVariant codigo
        = valor(u"SELECT "_s + kCodigoDoEstorno + u" AS Estorno FROM Moviment_Type WHERE moty_pkey = ?"_s, { moty });
    // No row, for a blank or unknown type, gives code 0.
    return codigo.isValid() ? codigo.toInt() : 0;
}

Sentido sentido(double quantidade)
{
    // Zero counts as Coloca.
    return quantidade < 0 ? Sentido::Retira : Sentido::Coloca;
}

} // namespace

Sentido sentido_do_estorno(const QString& moty, const QString& almx)
{
    // A reversal of one unit is run through the rule the recalculation uses. The sign of the
    // result tells whether such a reversal in this warehouse takes goods out or puts them in.
    return sentido(quantidade_da_linha(2, codigo_do_estorno(moty), 1, almoxarifado_de_terceiros(almx)));
}

std::optional<Sentido> sentido_da_linha(const QVariant& kard)
{
    bool numero = false;
    // The ledger key must read as an integer after trimming. Any other text gives no answer, and
    // no query is run.
    const qlonglong chave = core::aparar(core::texto(kard)).toLongLong(&numero);
    if (!numero)
        return std::nullopt;
    const Recordset linha
        = sql(u"SELECT "_s + kCodigoDaLinha + u" AS Tipo, CASE kard_tipo WHEN 'C' THEN "_s + kCodigoDoEstorno
                  + u" END AS Estorno, kard_almx_fkey FROM Kardex LEFT JOIN Moviment_Type ON "
                    u"kard_moty_fkey = moty_pkey WHERE kard_pkey = ?"_s,
              { chave });
    // An unknown ledger key also gives no answer.
    if (!linha.is_open() || linha.eof())
        return std::nullopt;
    const int tipo = linha.fields(0).toInt();
    // The reversal code is read only for kinds 2 and 3, where the CASE fills it. For other kinds
    // that column is NULL, and 0 is passed.
    return sentido(quantidade_da_linha(tipo, tipo >= 2 ? linha.fields(1).toInt() : 0, 1,
                                       almoxarifado_de_terceiros(core::texto(linha.fields(2)))));
}

bool entrada_sem_estorno_em_terceiros(const QString& moty, const QString& almx)
{
    // Code 1 is what the recalculation calls an entry type.
    return codigo_do_estorno(moty) == 1 && almoxarifado_de_terceiros(almx);
}

QString tipo_no_aviso(const QString& moty)
{
    // For messages: a blank type shows as (sem tipo), any other as the trimmed key in double
    // quotes.
    return vazio(moty) ? u"(sem tipo)"_s : u"\""_s + core::aparar(moty) + u"\""_s;
}

} // namespace stock

// ---- stock rows and product kinds ---------------------------------------------------------

bool Cls_Stock::Generate_Stock_Record(const QString& sProd_Pkey, double dActu_Qty, const QString& sAlmx_Pkey,
                                      QString& sRET_Stock_Pkey_Created)
{
    // A row starts with a quantity goods can have, or is not made.
    if (!stock::quantidade_armazenavel(dActu_Qty)) {
        qCWarning(stock::lcEstoque).noquote()
            << "Cls_Stock.Generate_Stock_Record(): quantidade recusada" << stock::quantidade_no_registro(dActu_Qty);
        return false;
    }
    // Only warehouses without almx_pror_fkey take stock rows. A named warehouse outside that set
    // gets no row, and the call returns false.
    QString lista = u"SELECT almx_pkey FROM Almoxarifados WHERE almx_pror_fkey IS NULL"_s;
    QVariantList params;
    if (!vazio(sAlmx_Pkey)) {
        lista += u" AND almx_pkey = ?"_s;
        params << sAlmx_Pkey;
    }
    Recordset almoxarifados = sql(lista, params);
    bool inseriu = false;
    // One level covers every warehouse, so the inserts of one call commit or roll back together.
    NivelTransacao nivel;
    for (; !almoxarifados.eof(); almoxarifados.move_next()) {
        const QString almx = core::texto(almoxarifados.fields(0));
        // On the server the range stays locked to the commit: a second terminal creating the same
        // row waits here and then finds ours.
        const QVariant existe
            = valor(u"SELECT stoc_pkey FROM Stock WITH (UPDLOCK, HOLDLOCK) WHERE stoc_ente = ? AND stoc_site = ? AND "
                    u"stoc_prod_fkey = ? AND stoc_almx_fkey = ? AND stoc_seri_numb = '0'"_s,
                    { mod_Coletor::gsEnte, mod_Coletor::gsSite, sProd_Pkey, almx });
        // A serial '0' row already present for this ente and site is skipped and not counted.
        if (existe.isValid())
            continue;
        // The key is fetched before the insert so that the caller gets it back. With several
        // warehouses it ends as the last one created; when nothing is created it keeps the
        // caller's value.
        sRET_Stock_Pkey_Created = core::texto(valor(u"SELECT NewId() AS Id"_s));
        Cls_Record rec;
        rec.setDatabaseType(2);
        rec.AddNew(u"Stock"_s);
        rec.Fd(u"stoc_pkey"_s, sRET_Stock_Pkey_Created, Fd_Text);
        rec.Fd(u"stoc_ente"_s, mod_Coletor::gsEnte, Fd_Text);
        rec.Fd(u"stoc_site"_s, mod_Coletor::gsSite, Fd_Text);
        rec.Fd(u"stoc_prod_fkey"_s, sProd_Pkey, Fd_Text);
        rec.Fd(u"stoc_almx_fkey"_s, almx, Fd_Text);
        rec.Fd(u"stoc_vali_date"_s, u"NULL"_s, Fd_Raw);
        rec.Fd(u"stoc_seri_numb"_s, u"0"_s, Fd_Text);
        // The quantity is stored as given. Initialize_Product_Stock, Add_Lock and
        // Make_Moviment_New all pass 0.
        rec.Fd(u"stoc_actu_qty"_s, dActu_Qty, Fd_Double);
        rec.Fd(u"stoc_in___date"_s, u"GETDATE()"_s, Fd_Raw);
        rec.Fd(u"stoc_lock_qty"_s, 0, Fd_Double);
        rec.CreateSQL();
        mod_Coletor::Executar_SQL(rec);
        inseriu = true;
    }
    nivel.commit();
    // True when at least one row was inserted. A product that already has rows in every listed
    // warehouse gives false.
    return inseriu;
}

void Cls_Stock::Initialize_Product_Stock()
{
    Recordset almoxarifados = sql(u"SELECT almx_pkey FROM Almoxarifados WHERE almx_pror_fkey IS NULL"_s);
    for (; !almoxarifados.eof(); almoxarifados.move_next()) {
        const QString almx = core::texto(almoxarifados.fields(0));
        // Lists products with no Stock row at all in this warehouse, whatever the serial. It skips
        // those whose prod_fal3_fkey is the kDireta code and those with prod_sc_produto set. Each
        // listed product gets a zero row, and Generate_Stock_Record's answer is not checked.
        Recordset produtos = sql(u"SELECT prod_pkey FROM Product LEFT JOIN Stock ON prod_pkey = stoc_prod_fkey AND "
                                 u"stoc_almx_fkey = ? WHERE prod_fal3_fkey <> '01999999' AND prod_sc_produto = 0 AND "
                                 u"stoc_prod_fkey IS NULL"_s,
                                 { almx });
        for (; !produtos.eof(); produtos.move_next()) {
            QString criado;
            Generate_Stock_Record(core::texto(produtos.fields(0)), 0, almx, criado);
        }
    }
}

bool Cls_Stock::SerieExist(const QString& sSerie, const QString& sProd_Pkey, QString& sStoc_Pkey)
{
    // TOP 1: with no product given, the first row of that serial in any product and warehouse
    // answers.
    QString texto = u"SELECT TOP 1 stoc_pkey FROM Stock WHERE stoc_seri_numb = ?"_s;
    QVariantList params { sSerie };
    if (!vazio(sProd_Pkey)) {
        texto += u" AND stoc_prod_fkey = ?"_s;
        params << sProd_Pkey;
    }
    sStoc_Pkey = core::texto(valor(texto, params));
    // sStoc_Pkey is overwritten either way; blank means no row was found.
    return !vazio(sStoc_Pkey);
}

bool Cls_Stock::IsVendaDireta(const QString& sProd_Pkey)
{
    // Exact text equality with kDireta, without trimming.
    return core::texto(mod_Coletor::Buscar_Campo(u"prod_fal3_fkey"_s, u"product"_s, u"prod_pkey"_s, sProd_Pkey))
        == kDireta;
}

bool Cls_Stock::IsMontado(const QString& sProd_Pkey)
{
    return !vazio(
        core::texto(mod_Coletor::Buscar_Campo(u"prod_prmo_fkey"_s, u"product"_s, u"prod_pkey"_s, sProd_Pkey)));
}

bool Cls_Stock::IsConfeccionado(const QString& sProd_Pkey, QString& sPrco_Pkey)
{
    // The key comes back trimmed, and empty when the product has none.
    sPrco_Pkey = core::aparar(
        core::texto(mod_Coletor::Buscar_Campo(u"prod_prco_fkey"_s, u"product"_s, u"prod_pkey"_s, sProd_Pkey)));
    return !sPrco_Pkey.isEmpty();
}

// ---- kardex ledger ------------------------------------------------------------------------

void Cls_Stock::Make_Kardex_Moviment_New(
    const QDateTime& dData_Movimento, const QString& sProd_Pkey, const QString& sMovimentType, const QString& sTipo,
    const QString& sQtde, const QString& sSeri_Numb, const QString& sFiou_Pkey, const QString& sFiin_Pkey,
    const QString& sBuac_Pkey, const QString& sPror_Pkey, const QString& sProm_Pkey, QString& sKardPkey,
    QString& sDocument_Number, double dCusto, const QString& sMemo, const QString& sAlmx_Pkey,
    const QString& sChave_Transferencia_Almoxarifados, const QString& sAcer_Pkey, const QString& sFiit_Pkey,
    const QString& sOsit_Pkey, QString& sLote, const QString& sLote_Validade, const QString& sOser_Pkey,
    double dLote_Comprimento, double dLote_Largura, bool bIgnorar_Recalculo_Custo, const QString& sTerceiros_Cust_Pkey,
    const QString& sTerceiros_Dist_Pkey)
{
    Q_UNUSED(sSeri_Numb);
    // The quantity as the row would store it; one no goods can have is refused before anything
    // is written, so that no ledger row carries it into the recalculation.
    const std::optional<double> qtde = numero_do_registro(sQtde);
    // numero_do_registro reads sQtde as the column would store it. An unreadable text, or a value
    // quantidade_armazenavel refuses, throws before the level opens, so nothing is written.
    if (!qtde || !stock::quantidade_armazenavel(*qtde))
        throw platform::Error(
            -1, u"Cls_Stock.Make_Kardex_Moviment_New()"_s,
            u"A quantidade \"%1\" não é um número que uma coluna de quantidades guarde."_s.arg(sQtde));
    // A kDireta product gets no ledger row: the literal text NULL comes back as the key and
    // nothing else runs. That text reads as no integer, so Make_Moviment_Lote would find no row
    // for it.
    if (IsVendaDireta(sProd_Pkey)) {
        sKardPkey = u"NULL"_s;
        return;
    }

    // The row, its recalculation and its lot stand or fall together, also for a caller without
    // a transaction of its own.
    NivelTransacao nivel(u"Cls_Stock.Make_Kardex_Moviment_New()"_s);
    Cls_Record rec;
    rec.setDatabaseType(2);
    // Inserted under an exclusive table lock hint; the key is computed by the server in this same
    // statement (kard_pkey below).
    rec.AddNew(u"Kardex WITH (TABLOCKX)"_s);
    rec.Fd(u"kard_data"_s, dData_Movimento, Fd_Date);
    rec.Fd(u"kard_regi_date"_s, u"GETDATE()"_s, Fd_Raw);
    rec.Fd(u"kard_moty_fkey"_s, sMovimentType, Fd_Text);
    // The type's description is copied into the row when it is written.
    rec.Fd(u"kard_moty_desc"_s,
           core::texto(mod_Coletor::Buscar_Campo(u"moty_desc"_s, u"Moviment_Type"_s, u"moty_pkey"_s, sMovimentType)),
           Fd_Text);
    rec.Fd(u"kard_tipo"_s, sTipo, Fd_Text);
    rec.Fd(u"kard_prod_fkey"_s, sProd_Pkey, Fd_Text);
    rec.Fd(u"kard_qtde"_s, sQtde, Fd_Double);
    // Provisional values: the stock row's current totals for the warehouse. The recalculation
    // below rewrites kard_actu_qtde and zeroes kard_lock_qtde for this row, whose date lies in its
    // range.
    rec.Fd(u"kard_actu_qtde"_s, GetActual_Qty(sProd_Pkey, QString(), sAlmx_Pkey), Fd_Double);
    rec.Fd(u"kard_lock_qtde"_s, GetLock_Qty(sProd_Pkey, QString(), sAlmx_Pkey), Fd_Double);

    struct Documento
    {
        const QString& chave;
        QString coluna;
        QString numero;
        QString tabela;
        QString coluna_chave;
    };
    // Only the first non-blank key, in this order, is recorded: it fills its column and
    // sDocument_Number, and later keys are ignored. With both sFiin_Pkey and sPror_Pkey set, only
    // kard_fiin_fkey and fiin_code are used.
    const Documento documentos[] = {
        { sFiou_Pkey, u"kard_fiou_fkey"_s, u"fiou_docu_numb"_s, u"Fiscal_Document_Out"_s, u"fiou_pkey"_s },
        { sFiin_Pkey, u"kard_fiin_fkey"_s, u"fiin_code"_s, u"Fiscal_Document_In"_s, u"fiin_pkey"_s },
        { sBuac_Pkey, u"kard_buac_fkey"_s, u"buac_code"_s, u"Buyer_Account"_s, u"buac_pkey"_s },
        { sPror_Pkey, u"kard_pror_fkey"_s, u"pror_docu_numb"_s, u"Production_Order"_s, u"pror_pkey"_s },
        { sAcer_Pkey, u"kard_acer_fkey"_s, u"acer_docu_numb"_s, u"Acerto_Financeiro"_s, u"acer_pkey"_s },
        { sOsit_Pkey, u"kard_osit_fkey"_s, u"oser_docu_numb"_s,
          u"OS_Itens INNER JOIN OS ON osit_oser_fkey = oser_pkey"_s, u"osit_pkey"_s },
        { sOser_Pkey, u"kard_oser_fkey"_s, u"oser_docu_numb"_s, u"OS"_s, u"oser_pkey"_s },
    };
    for (const Documento& d : documentos) {
        if (vazio(d.chave))
            continue;
        rec.Fd(d.coluna, d.chave, Fd_Text);
        // The production movement key goes in only alongside a production order.
        if (d.coluna == u"kard_pror_fkey"_s && !vazio(sProm_Pkey))
            rec.Fd(u"kard_prom_fkey"_s, sProm_Pkey, Fd_Text);
        // When no key is set, sDocument_Number keeps the caller's text, which is written below as
        // kard_docu_numb.
        sDocument_Number = core::texto(mod_Coletor::Buscar_Campo(d.numero, d.tabela, d.coluna_chave, d.chave));
        break;
    }

    // This key is independent of the document chosen above. The test is isEmpty, so a key of
    // spaces is still written.
    if (!sFiit_Pkey.isEmpty())
        rec.Fd(u"kard_fiit_fkey"_s, sFiit_Pkey, Fd_Text);
    rec.Fd(u"kard_docu_numb"_s, sDocument_Number, Fd_Text);
    rec.Fd(u"kard_memo"_s, sMemo, Fd_Text);
    rec.Fd(u"kard_cuse_fkey"_s, mod_Coletor::USUARIO_PADRAO, Fd_Text);
    // Zero here; the recalculation computes the running average.
    rec.Fd(u"kard_custo_medio"_s, 0, Fd_Double);
    rec.Fd(u"kard_custo"_s, dCusto, Fd_Double);
    rec.Fd(u"kard_almx_fkey"_s, sAlmx_Pkey, Fd_Text);
    // NULL when there is no transfer. The recalculation treats a C row with a non-blank key as a
    // reversal with a transfer key, which takes the previous cost.
    if (sChave_Transferencia_Almoxarifados.isEmpty())
        rec.Fd(u"kard_transf_almx_chave"_s, u"NULL"_s, Fd_Raw);
    else
        rec.Fd(u"kard_transf_almx_chave"_s, sChave_Transferencia_Almoxarifados, Fd_Text);
    rec.Fd(u"kard_custo_ignorar_recalculo"_s, bIgnorar_Recalculo_Custo, Fd_Boolean);
    // At most one third-party key is written; the customer wins over the distributor.
    if (!vazio(sTerceiros_Cust_Pkey))
        rec.Fd(u"kard_terceiros_cust_fkey"_s, sTerceiros_Cust_Pkey, Fd_Text);
    else if (!vazio(sTerceiros_Dist_Pkey))
        rec.Fd(u"kard_terceiros_dist_fkey"_s, sTerceiros_Dist_Pkey, Fd_Text);
    // The largest existing key plus one, evaluated by the server inside the insert.
    rec.Fd(u"kard_pkey"_s, u"(SELECT ISNULL(MAX(kard_pkey), 0)+1 AS Total FROM Kardex)"_s, Fd_Raw);
    // A fresh number from the server's sequence marks the row so it can be found again, since the
    // insert hands back no key.
    const QVariant tag = valor(u"SELECT NEXT VALUE FOR Seq_kard_selected_tag"_s);
    rec.Fd(u"kard_selected_tag"_s, tag.toLongLong(), Fd_Own_Type);
    rec.CreateSQL();
    mod_Coletor::Executar_SQL(rec);

    const QVariant chave = valor(u"SELECT kard_pkey FROM Kardex WHERE kard_selected_tag = ?"_s, { tag.toLongLong() });
    // The tag must find the row just inserted. Otherwise the level rolls back and the caller gets
    // an error.
    if (!chave.isValid() || chave.isNull())
        throw platform::Error(-1, u"Cls_Stock.Make_Kardex_Moviment_New()"_s,
                              u"O movimento de kardex gravado não foi encontrado pela sua etiqueta."_s);
    sKardPkey = chave.toString();

    // Starts from this movement's minute: a back-dated movement rewrites every later row of the
    // product in this warehouse.
    Recalculate_Kardex(sProd_Pkey, dData_Movimento, sAlmx_Pkey);

    // Trimmed and written back to the caller; a blank lot means no lot share.
    sLote = core::aparar(sLote);
    if (!sLote.isEmpty()) {
        QString klot;
        // The lot's share is the row's own quantity, so that the lot's balance per warehouse and
        // the ledger's balance move together.
        if (!Make_Moviment_Lote(false, sProd_Pkey, sLote, sLote_Validade, dData_Movimento, cortar(QVariant(sQtde), 3),
                                sKardPkey, false, sFiit_Pkey, QString(), true, dLote_Comprimento, dLote_Largura,
                                QString(), klot))
            throw platform::Error(-1, u"Cls_Stock.Make_Kardex_Moviment_New()"_s,
                                  u"O lote do movimento de kardex não pôde ser gravado."_s);
    }
    nivel.commit();
}

void Cls_Stock::Recalculate_Kardex(const QString& sProd_Pkey, const QDateTime& dData_Referencia,
                                   const QString& sAlmx_Pkey)
{
    // Read once, because the warehouse's flag changes how quantidade_da_linha signs each row.
    const bool terceiros = stock::almoxarifado_de_terceiros(sAlmx_Pkey);

    try {
        // The minute of the reference: rows of that minute are all recalculated.
        const QDateTime minuto(dData_Referencia.date(),
                               QTime(dData_Referencia.time().hour(), dData_Referencia.time().minute()));
        // B is the physical balance (actu plus lock), A the average cost, and C the cost carried
        // to the next row. All three stay 0 when no row comes before the minute.
        double B = 0;
        double A = 0;
        double C = 0;
        // Rows before the minute are left alone. The latest of them, by date then kard_orde, seeds
        // the pass.
        Recordset antes = sql(u"SELECT TOP 1 kard_actu_qtde + kard_lock_qtde AS Saldo_Fisico, kard_custo_medio, "
                              u"kard_custo, kard_tipo, kard_transf_almx_chave FROM Kardex WHERE kard_prod_fkey = ? AND "
                              u"kard_data < ? AND kard_almx_fkey = ? ORDER BY kard_data DESC, kard_orde DESC"_s,
                              { sProd_Pkey, minuto, sAlmx_Pkey });
        if (!antes.eof()) {
            B = core::numero(antes.fields(0));
            A = core::numero(antes.fields(1));
            // The cost a transfer-keyed reversal takes over is the one used for the row before
            // it, as a pass from the ledger's start would carry it: the stored cost of the
            // last earlier row that is not such a reversal itself (0 when there is none).
            if (!reversao_com_transferencia(core::texto(antes.fields(3)), core::texto(antes.fields(4))))
                C = core::numero(antes.fields(2));
            else
                C = core::numero(
                    valor(u"SELECT TOP 1 kard_custo FROM Kardex WHERE kard_prod_fkey = ? AND kard_data < ? AND "
                          u"kard_almx_fkey = ? AND NOT (UPPER(kard_tipo) = 'C' AND ISNULL(LTRIM(RTRIM("
                          u"kard_transf_almx_chave)), '') <> '') ORDER BY kard_data DESC, kard_orde DESC"_s,
                          { sProd_Pkey, minuto, sAlmx_Pkey }));
        }

        // Three false re-pricing flags let an exit take the average (a NULL in any of them
        // keeps its cost); a reversal with a transfer key takes the cost of the row before.
        // The kind as a code (0 entry or other, 1 exit, 2 reversal, 3 reversal with a transfer
        // key) and, for a reversal, its type's kind and production flag as one more (1 an entry
        // type, 2 a production type), all read with the database's case-blind comparison; the
        // flags that let an exit be re-priced folded into one (a NULL in any keeps its cost).
        Recordset run = sql(u"SELECT kard_pkey, kard_qtde, kard_custo, "_s + kCodigoDaLinha
                                + u" AS Tipo, CASE WHEN moty_devo_compra = 0 AND kard_user_updt = 0 AND "
                                  u"kard_custo_ignorar_recalculo = 0 THEN 1 ELSE 0 END AS Repreca, CASE kard_tipo "
                                  u"WHEN 'C' THEN "_s
                                + kCodigoDoEstorno
                                + u" END AS Estorno FROM Kardex LEFT JOIN Moviment_Type ON kard_moty_fkey = "
                                  u"moty_pkey WHERE kard_prod_fkey = ? AND kard_data >= ? AND kard_almx_fkey = ? "
                                  u"ORDER BY kard_data, kard_orde"_s,
                            { sProd_Pkey, minuto, sAlmx_Pkey });
        // With no row from the minute onward, no transaction is opened and no ledger row changes;
        // the stock sync below still runs.
        if (!run.eof()) {
            // The writes get a level of their own, confirmed after terminar(). An error unwinds to
            // the catch below, which undoes it.
            mod_Coletor::Controlar_Transacao(mod_Coletor::TRANSACAO_INICIAR, u"Cls_Stock.Recalculate_Kardex()"_s);
            GravacaoRecalculo gravacao(run.record_count(), sProd_Pkey, sAlmx_Pkey);
            for (; !run.eof(); run.move_next()) {
                const QVariant chave = run.fields(0);
                const double qtde = core::numero(run.fields(1));
                const double custo = core::numero(run.fields(2));
                const int tipo = run.fields(3).toInt();
                // Q is the row's signed effect on the balance; the reversal code matters only for
                // kinds 2 and 3.
                double Q = quantidade_da_linha(tipo, tipo >= 2 ? run.fields(5).toInt() : 0, qtde, terceiros);
                bool repreco = false;
                if (tipo == 1) {
                    // An exit whose Repreca is 1 takes the running average as its cost, and is
                    // marked for a write only when that differs from its stored cost. Any other
                    // exit keeps its own cost.
                    if (core::sim(run.fields(4)) && custo != A) {
                        repreco = true;
                        C = A;
                    } else {
                        C = custo;
                    }
                } else if (tipo != 3) {
                    C = custo;
                }
                // With 12 decimals, a value of at most four decimals stays as it is, and anything
                // finer goes through mod_Coletor::Arredondar.
                B = arredondar(B, 12);
                Q = arredondar(Q, 12);
                A = arredondar(A, 12);
                C = arredondar(C, 12);
                // Weighted average example: B 10 at A 5, then an entry of Q 5 at C 8, gives (50 +
                // 40) / 15 = 6 and B 15. An exit of 3 re-priced at C 6 gives (90 - 18) / 12 = 6,
                // so exits at the average leave it unchanged. When the balance reaches zero, the
                // average stays as it was.
                if (B + Q != 0)
                    A = (A * B + Q * C) / (B + Q);
                // The average is rounded to four decimals here, then to three by
                // media_em_tres_casas below.
                A = arredondar(A, 4);
                B = B + Q;
                // The row keeps three decimals; the pass carries on exactly what it stores, so a
                // later recalculation that starts from this row reads the value it goes on with.
                // The average is rounded, not cut: carried from row to row, a cut would pull it
                // below the true average at every entry.
                A = media_em_tres_casas(A);
                B = cortar(B, 3);
                // The cost is passed only for a re-priced row; every other row keeps its stored
                // kard_custo.
                gravacao.linha(chave, B, A, repreco ? std::optional<double>(C) : std::nullopt);
            }
            // Must run before the confirmation, because in batch mode the ledger changes only
            // here.
            gravacao.terminar();
            mod_Coletor::Controlar_Transacao(mod_Coletor::TRANSACAO_CONFIRMAR, u"Cls_Stock.Recalculate_Kardex()"_s);
        }

        // The stock row back in step with the ledger and its reservations.
        Recordset estoque = sql(u"SELECT TOP 1 stoc_pkey, stoc_actu_qty, stoc_lock_qty FROM Stock WHERE "
                                u"stoc_prod_fkey = ? AND stoc_almx_fkey = ?"_s,
                                { sProd_Pkey, sAlmx_Pkey });
        // A product with no stock row in the warehouse leaves nothing to sync.
        if (estoque.eof())
            return;
        // In ten-thousandths, as the columns hold them: a row that differs from the ledger by a
        // thousandth is mended like any other.
        const auto dez_milesimos = [](const QVariant& v) {
            return mod_Coletor::Inteiro_64(cortar(v, 4) * 10000, u"Cls_Stock.Recalculate_Kardex()"_s);
        };
        const QVariant stoc_pkey = estoque.fields(0);
        // R is the sum of every reservation on that stock row, in ten-thousandths. Reservations
        // zeroed by Clear_Lock add nothing.
        const qint64 R = dez_milesimos(valor(
            u"SELECT ISNULL(SUM(stol_qty), 0) AS Qtde FROM Stock_Lock WHERE stol_stoc_fkey = ?"_s, { stoc_pkey }));
        // The stock row's reserved quantity becomes exactly the reservations' sum.
        if (dez_milesimos(estoque.fields(2)) != R)
            sql(u"UPDATE Stock SET stoc_lock_qty = ? WHERE stoc_pkey = ?"_s, { double(R) / 10000, stoc_pkey });
        // P is the physical balance of the latest ledger row, by date then kard_orde, read without
        // waiting on locks.
        const QVariant P = valor(u"SELECT TOP 1 kard_actu_qtde + kard_lock_qtde AS Fisico FROM Kardex WITH (NOLOCK) "
                                 u"WHERE kard_prod_fkey = ? AND kard_almx_fkey = ? ORDER BY Kard_Data DESC, "
                                 u"kard_orde DESC"_s,
                                 { sProd_Pkey, sAlmx_Pkey });
        // With no ledger row at all, stoc_actu_qty is left as it is.
        if (!P.isValid())
            return;
        // The free quantity is physical minus reserved. P 12.5 and R 2 (125000 and 20000) give
        // stoc_actu_qty 10.5. It is written only when it differs.
        if (dez_milesimos(estoque.fields(1)) + R != dez_milesimos(P))
            sql(u"UPDATE Stock SET stoc_actu_qty = ? WHERE stoc_pkey = ?"_s,
                { double(dez_milesimos(P) - R) / 10000, stoc_pkey });
    } catch (const std::exception& erro) {
        // The whole business operation is undone before anyone is told.
        try {
            mod_Coletor::Controlar_Transacao(mod_Coletor::TRANSACAO_DESFAZER);
        } catch (...) {
        }
        const auto* e = dynamic_cast<const platform::Error*>(&erro);
        // A platform::Error supplies its own description; any other exception supplies its what()
        // text.
        const QString descricao = e ? e->description() : QString::fromUtf8(erro.what());
        stock::sair_criticamente(stock::MENSAGEM_ERRO_CRITICO + u"\n\n"_s + descricao
                                 + u" - Cls_Stock.Recalculate_Kardex()"_s);
        // Only a test's handler comes back: the operation still ends here.
        throw platform::Error(-1, u"Cls_Stock.Recalculate_Kardex()"_s, descricao);
    }
}

void Cls_Stock::GetCusto(const QString& sProd_Pkey, const QString& sAlmx_Pkey, double& dRET_Custo_Medio,
                         double& dRET_Ultimo_Custo_Reposicao)
{
    // The latest row by kard_orde alone, without kard_data, unlike the other ledger reads here. No
    // row gives 0 for both values.
    const Recordset rs = sql(u"SELECT TOP 1 kard_custo_medio, kard_custo FROM Kardex WHERE kard_prod_fkey = ? AND "
                             u"kard_almx_fkey = ? ORDER BY kard_orde DESC"_s,
                             { sProd_Pkey, sAlmx_Pkey });
    dRET_Custo_Medio = rs.eof() ? 0 : core::numero(rs.fields(0));
    dRET_Ultimo_Custo_Reposicao = rs.eof() ? 0 : core::numero(rs.fields(1));
}

double Cls_Stock::GetTotal_Qty_Retroative(const QString& sProd_Pkey, const QDate& dDate, const QString& sAlmx_Pkey,
                                          double& cRET_Custo, double& dRET_Custo_Medio,
                                          const QString& sExcluir_Kard_Pkey, const QString& sHora)
{
    QString texto = u"SELECT TOP 1 kard_actu_qtde + kard_lock_qtde AS Total, kard_custo, kard_custo_medio FROM Kardex "
                    u"WITH (NOLOCK) WHERE kard_prod_fkey = ? AND kard_data <= ? AND kard_almx_fkey = ?"_s;
    // The bound is the date as yyyy-MM-dd, a space, then sHora, compared with kard_data. Rows at
    // or before it count.
    QVariantList params { sProd_Pkey, dDate.toString(u"yyyy-MM-dd "_s) + sHora, sAlmx_Pkey };
    if (!vazio(sExcluir_Kard_Pkey)) {
        texto += u" AND kard_pkey <> ?"_s;
        // One ledger row can be left out. Its key is trimmed and read as an integer; text that is
        // no number reads as 0.
        params << core::aparar(sExcluir_Kard_Pkey).toLongLong();
    }
    texto += u" ORDER BY kard_data DESC, kard_orde DESC"_s;
    const Recordset rs = sql(texto, params);
    // With no row at or before the bound, the balance, cost and average are all 0.
    if (rs.eof()) {
        cRET_Custo = 0;
        dRET_Custo_Medio = 0;
        return 0;
    }
    cRET_Custo = core::numero(rs.fields(1));
    dRET_Custo_Medio = core::numero(rs.fields(2));
    // The physical balance, actu plus lock, of the last qualifying row; the cost and average come
    // from the same row.
    return core::numero(rs.fields(0));
}

// ---- quantities ---------------------------------------------------------------------------

double Cls_Stock::GetActual_Qty(const QString& sProd_Pkey, const QString& sSerie_ID, const QString& sAlmx_Pkey)
{
    Q_UNUSED(sSerie_ID);
    // Sums every stock row of the product, all serials, in all warehouses or one. sSerie_ID is not
    // used, and the total is cut to three decimals.
    QString texto = u"SELECT SUM(stoc_actu_qty) AS stoc_actu_qty FROM Stock (NOLOCK) WHERE stoc_prod_fkey = ?"_s;
    QVariantList params { sProd_Pkey };
    if (!vazio(sAlmx_Pkey)) {
        texto += u" AND stoc_almx_fkey = ?"_s;
        params << sAlmx_Pkey;
    }
    return cortar(valor(texto, params), 3);
}

double Cls_Stock::GetLock_Qty(const QString& sProd_Pkey, const QString& sSerie_ID, const QString& sAlmx_Pkey)
{
    Q_UNUSED(sSerie_ID);
    // Same shape as GetActual_Qty, over stoc_lock_qty.
    QString texto = u"SELECT SUM(stoc_lock_qty) AS stoc_lock_qty FROM Stock (NOLOCK) WHERE stoc_prod_fkey = ?"_s;
    QVariantList params { sProd_Pkey };
    if (!vazio(sAlmx_Pkey)) {
        texto += u" AND stoc_almx_fkey = ?"_s;
        params << sAlmx_Pkey;
    }
    return cortar(valor(texto, params), 3);
}

double Cls_Stock::GetTotal_Qty(const QString& sProd_Pkey, const QString& sSerie_ID, const QString& sAlmx_Pkey)
{
    // Reserved plus free, each already cut to three decimals, then rounded to four.
    return mod_Coletor::Arredondar(
        GetLock_Qty(sProd_Pkey, sSerie_ID, sAlmx_Pkey) + GetActual_Qty(sProd_Pkey, sSerie_ID, sAlmx_Pkey), 4);
}

double Cls_Stock::GetLock_Qty_SellOrder_Specific(const QString& sSelo_PKey, const QString& sProd_Pkey,
                                                 const QString& sSerie_ID, const QString& sAlmx_Pkey,
                                                 std::optional<QStringList>& objCol_Itens_Salvos)
{
    // The list is created empty when the caller passes none; this method only reads it.
    if (!objCol_Itens_Salvos)
        objCol_Itens_Salvos = QStringList();
    QString texto = u"SELECT TOP 1 seli_pkey FROM sell_order_iten WHERE seli_selo_fkey = ? AND seli_prod_fkey = ? AND "
                    u"seli_almx_fkey = ?"_s;
    QVariantList params { sSelo_PKey, sProd_Pkey, sAlmx_Pkey };
    // A non-empty list excludes those items and looks only at items without a serial, ignoring
    // sSerie_ID. Two saved items give NOT IN (?,?) once the trailing comma is chopped.
    if (!objCol_Itens_Salvos->isEmpty()) {
        texto += u" AND seli_seri_numb IS NULL AND seli_pkey NOT IN ("_s;
        for (const QString& item : *objCol_Itens_Salvos) {
            texto += u"?,"_s;
            params << item;
        }
        texto.chop(1);
        texto += u')';
    } else if (!vazio(sSerie_ID)) {
        texto += u" AND seli_seri_numb = ?"_s;
        params << sSerie_ID;
    } else {
        texto += u" AND seli_seri_numb IS NULL"_s;
    }
    const QString item = core::texto(valor(texto, params));
    // No matching item gives 0.
    if (vazio(item))
        return 0;
    // The item's first reservation, cut to three decimals and then rounded to four.
    return mod_Coletor::Arredondar(
        cortar(valor(u"SELECT TOP 1 stol_qty FROM Stock_Lock WHERE stol_seli_fkey = ?"_s, { item }), 3), 4);
}

double Cls_Stock::GetLock_Qty_SellOrder_Iten_Specific(const QString& sSeli_Pkey, const QString& sProd_Pkey,
                                                      const QString& sAlmx_Pkey)
{
    Q_UNUSED(sProd_Pkey);
    Q_UNUSED(sAlmx_Pkey);
    // Only the item key counts; product and warehouse are not used. A blank key gives 0 without a
    // query.
    if (vazio(sSeli_Pkey))
        return 0;
    return cortar(valor(u"SELECT TOP 1 stol_qty FROM Stock_Lock WHERE stol_seli_fkey = ?"_s, { sSeli_Pkey }), 3);
}

// ---- reservations -------------------------------------------------------------------------

bool Cls_Stock::Add_Lock(const QString& sProd_Fkey, double dQty, QString& sSerie_ID, const QString& sStol_card_fkey,
                         const QString& sStol_clci_fkey, const QString& sStol_seli_fkey, const QString& sStol_poit_fkey,
                         const QString& sAlmx_Pkey, const QString& sStol_osit_fkey)
{
    // A claim on no quantity a stock row could hold would reach the row's reserved quantity at
    // the next recalculation; its sign is the caller's (no sign is checked here).
    if (!stock::quantidade_armazenavel(dQty)) {
        qCWarning(stock::lcEstoque).noquote()
            << "Cls_Stock.Add_Lock(): quantidade recusada" << stock::quantidade_no_registro(dQty);
        return false;
    }
    const Recordset produto
        = sql(u"SELECT prod_fal3_fkey, prod_service FROM Product WHERE prod_pkey = ?"_s, { sProd_Fkey });
    // A service or a kDireta product needs no reservation: true, with nothing written. An unknown
    // product goes on to the checks below.
    if (!produto.eof() && (core::texto(produto.fields(0)) == kDireta || core::sim(produto.fields(1))))
        return true;

    // A reservation always holds stock of one existing row in one named warehouse.
    if (vazio(sAlmx_Pkey))
        return false;
    QString stoc_pkey;
    // A blank serial becomes '0', in the caller's variable too, and that stock row is created at
    // zero when missing. A named serial must already have a row.
    if (vazio(sSerie_ID)) {
        sSerie_ID = u"0"_s;
        stoc_pkey = stoc_pkey_por_serie(sProd_Fkey, sSerie_ID, sAlmx_Pkey);
        if (stoc_pkey.isEmpty()) {
            QString criado;
            // Also false for a warehouse with almx_pror_fkey set, which Generate_Stock_Record
            // never stocks.
            if (!Generate_Stock_Record(sProd_Fkey, 0, sAlmx_Pkey, criado))
                return false;
            stoc_pkey = stoc_pkey_por_serie(sProd_Fkey, sSerie_ID, sAlmx_Pkey);
        }
    } else {
        stoc_pkey = stoc_pkey_por_serie(sProd_Fkey, sSerie_ID, sAlmx_Pkey);
    }
    if (stoc_pkey.isEmpty())
        return false;

    // Origins in the order card, clci, seli, poit, osit; only the first non-blank one is recorded
    // and matched.
    const auto origem = primeira_origem({ { u"stol_card_fkey"_s, sStol_card_fkey },
                                          { u"stol_clci_fkey"_s, sStol_clci_fkey },
                                          { u"stol_seli_fkey"_s, sStol_seli_fkey },
                                          { u"stol_poit_fkey"_s, sStol_poit_fkey },
                                          { u"stol_osit_fkey"_s, sStol_osit_fkey } });
    // The origin's reservation is looked up under the caller's level and, on the server, held to
    // its commit: two terminals reserving for one origin add to one row.
    QVariant stol_pkey;
    if (origem)
        stol_pkey = valor(u"SELECT stol_pkey FROM Stock_Lock WITH (UPDLOCK, HOLDLOCK) WHERE stol_stoc_fkey = ? AND "_s
                              + origem->coluna + u" = ?"_s,
                          { stoc_pkey, origem->chave });
    // A new reservation is made when there is no origin, or none yet for this origin on the row.
    // Without an origin, every call makes another row.
    if (!stol_pkey.isValid()) {
        Cls_Record rec;
        rec.setDatabaseType(2);
        rec.AddNew(u"Stock_Lock"_s);
        rec.Fd(u"stol_pkey"_s, u"NEWID()"_s, Fd_Raw);
        rec.Fd(u"stol_stoc_fkey"_s, stoc_pkey, Fd_Text);
        rec.Fd(u"stol_regi_date"_s, u"GETDATE()"_s, Fd_Raw);
        // Stored as the ledger would store it, so reservation and ledger quantities add up alike.
        rec.Fd(u"stol_qty"_s, como_no_kardex(dQty), Fd_Double);
        if (origem)
            rec.Fd(origem->coluna, origem->chave, Fd_Text);
        rec.Fd(u"stol_comp_name"_s, mod_Coletor::gsComp_Name, Fd_Text);
        rec.CreateSQL();
        mod_Coletor::Executar_SQL(rec);
    } else {
        // An existing reservation for the origin grows by the amount; a negative amount shrinks
        // it.
        sql(u"UPDATE Stock_Lock SET stol_qty = stol_qty + ? WHERE stol_pkey = ?"_s,
            { como_no_kardex(dQty), stol_pkey });
    }
    return true;
}

bool Cls_Stock::Clear_Lock(const QString& sProd_Fkey, QString& sSerie_ID, const QString& sStol_card_fkey,
                           const QString& sStol_clci_fkey, const QString& sStol_seli_fkey,
                           const QString& sStol_poit_fkey, const QString& sStol_osit_fkey, const QString& sAlmx_Pkey)
{
    // Only the kDireta code short-cuts here; a service goes on like any product.
    if (core::texto(mod_Coletor::Buscar_Campo(u"prod_fal3_fkey"_s, u"Product"_s, u"prod_pkey"_s, sProd_Fkey))
        == kDireta)
        return true;
    // Every warehouse is scanned, including those with almx_pror_fkey set, unless one is named.
    QString lista = u"SELECT almx_pkey FROM Almoxarifados "_s;
    QVariantList params;
    if (!vazio(sAlmx_Pkey)) {
        lista += u"WHERE almx_pkey = ?"_s;
        params << sAlmx_Pkey;
    }
    const auto origem = primeira_origem({ { u"stol_card_fkey"_s, sStol_card_fkey },
                                          { u"stol_clci_fkey"_s, sStol_clci_fkey },
                                          { u"stol_seli_fkey"_s, sStol_seli_fkey },
                                          { u"stol_poit_fkey"_s, sStol_poit_fkey },
                                          { u"stol_osit_fkey"_s, sStol_osit_fkey } });
    for (Recordset almoxarifados = sql(lista, params); !almoxarifados.eof(); almoxarifados.move_next()) {
        // A blank serial becomes '0' in the caller's variable.
        if (vazio(sSerie_ID))
            sSerie_ID = u"0"_s;
        const QString stoc_pkey = stoc_pkey_por_serie(sProd_Fkey, sSerie_ID, core::texto(almoxarifados.fields(0)));
        if (stoc_pkey.isEmpty())
            continue;
        QVariant stol_pkey;
        if (origem)
            stol_pkey = valor(u"SELECT stol_pkey FROM Stock_Lock WHERE stol_stoc_fkey = ? AND "_s + origem->coluna
                                  + u" = ?"_s,
                              { stoc_pkey, origem->chave });
        // The reservation is kept with quantity 0, not deleted, so Recalculate_Kardex then sums it
        // as nothing.
        if (stol_pkey.isValid()) {
            sql(u"UPDATE Stock_Lock SET stol_qty = 0 WHERE stol_pkey = ?"_s, { stol_pkey });
        } else if (!vazio(sAlmx_Pkey)) {
            return false;
        }
    }
    return true;
}

// ---- lots ---------------------------------------------------------------------------------

bool Cls_Stock::Make_Moviment_Lote(bool bTransaction, const QString& sProd_Pkey, QString& sLote,
                                   const QString& sValidade, const QDateTime& dData_Registro, double dQtde,
                                   const QString& sKard_Pkey, bool bLoteAutomatico,
                                   const QString& sFiit_Pkey_Especifico, const QString& sSeli_Pkey,
                                   bool bLimpar_Lotes_Fantasmas, double dComprimento, double dLargura,
                                   const QString& sKlot_Pai_Retorno_Pkey, QString& sRET_Klot_Pkey)
{
    // Refused before any row or level: a refusal leaves a caller's transaction as it was. Its
    // sign is the caller's (a share may be negative).
    if (!stock::quantidade_armazenavel(dQtde)) {
        sRET_Klot_Pkey.clear();
        qCWarning(stock::lcEstoque).noquote()
            << "Cls_Stock.Make_Moviment_Lote(): quantidade recusada" << stock::quantidade_no_registro(dQtde);
        return false;
    }
    // The length and width go into columns of the same kind, a return's length with its sign.
    if (!stock::quantidade_armazenavel(dComprimento) || !stock::quantidade_armazenavel(dLargura)) {
        sRET_Klot_Pkey.clear();
        qCWarning(stock::lcEstoque).noquote()
            << "Cls_Stock.Make_Moviment_Lote(): medida recusada" << stock::quantidade_no_registro(dComprimento)
            << stock::quantidade_no_registro(dLargura);
        return false;
    }
    sRET_Klot_Pkey.clear();
    sLote = core::aparar(sLote);

    // A sales order item only records which lot it bills and how much. No lot row, no share and no
    // level are made, and the call returns true at once.
    if (!sSeli_Pkey.isEmpty()) {
        Cls_Record rec;
        rec.setDatabaseType(2);
        rec.AddNew(u"Sell_Order_Iten_Fat_Series"_s);
        rec.Fd(u"sift_pkey"_s, u"NEWID()"_s, Fd_Raw);
        rec.Fd(u"sift_selected_tag"_s, u"NEWID()"_s, Fd_Raw);
        rec.Fd(u"sift_seli_fkey"_s, sSeli_Pkey, Fd_Text);
        rec.Fd(u"sift_lote_numero_fkey"_s, sLote, Fd_Text);
        rec.Fd(u"sift_qtde"_s, dQtde, Fd_Double);
        rec.Fd(u"sift_regi_date"_s, u"GETDATE()"_s, Fd_Raw);
        rec.CreateSQL();
        mod_Coletor::Executar_SQL(rec);
        return true;
    }

    // The lot is looked up inside the level that creates it, under the server's lock hints: two
    // terminals bringing one new lot in at once write one row, the second waiting for the first.
    std::optional<NivelTransacao> nivel;
    // With bTransaction false, the caller's level holds the locks and decides the commit, as in
    // Make_Kardex_Moviment_New.
    if (bTransaction)
        nivel.emplace();
    const QVariant existe = valor(u"SELECT lote_numero FROM Lote WITH (UPDLOCK, HOLDLOCK) WHERE lote_prod_fkey = ? AND "
                                  u"lote_numero = ?"_s,
                                  { sProd_Pkey, sLote });
    // A new lot starts with balance 0 and the length without its sign. Atualiza_Saldo_Lote below
    // sets the real balance and length from the shares.
    if (!existe.isValid()) {
        const QDateTime validade = data_de_texto(sValidade);
        Cls_Record rec;
        rec.setDatabaseType(2);
        rec.AddNew(u"Lote"_s);
        rec.Fd(u"lote_prod_fkey"_s, sProd_Pkey, Fd_Text);
        rec.Fd(u"lote_numero"_s, sLote, Fd_Text);
        rec.Fd(u"lote_saldo"_s, 0, Fd_Double);
        if (validade.isValid())
            rec.Fd(u"lote_validade"_s, validade, Fd_Date);
        else
            rec.Fd(u"lote_validade"_s, u"NULL"_s, Fd_Raw);
        rec.Fd(u"lote_comprimento"_s, std::abs(dComprimento), Fd_Double);
        rec.Fd(u"lote_largura"_s, dLargura, Fd_Double);
        rec.CreateSQL();
        mod_Coletor::Executar_SQL(rec);
    }

    bool numero_ok = false;
    // The ledger key must read as an integer (the text NULL does not) and name an existing row.
    // Otherwise the call returns false with sRET_Klot_Pkey still empty.
    const qlonglong kard = core::aparar(sKard_Pkey).toLongLong(&numero_ok);
    const Recordset mov = numero_ok ? sql(u"SELECT Kardex.*, moty_tipo FROM Kardex LEFT JOIN Moviment_Type ON "
                                          u"kard_moty_fkey = moty_pkey WHERE kard_pkey = ?"_s,
                                          { kard })
                                    : Recordset();
    if (!mov.is_open() || mov.eof())
        return false; // a level of our own rolls back as it goes out of scope

    sRET_Klot_Pkey = mod_Coletor::novo_guid();
    const QString kard_tipo = core::texto(mov.fields(u"kard_tipo"_s)).toUpper();
    QString tipo = kard_tipo;
    // A reversal moves against its type: a C row of an entry type (moty_tipo E) becomes an exit
    // share S, and of any other type an entry E. Other kinds keep kard_tipo as it is.
    if (kard_tipo == u"C"_s)
        tipo = core::texto(mov.fields(u"moty_tipo"_s)).toUpper() == u"E"_s ? u"S"_s : u"E"_s;
    const auto texto_ou_null = [](const QVariant& v) -> QVariant {
        const QString t = core::texto(v);
        return t.isEmpty() ? QVariant(u"NULL"_s) : QVariant(t);
    };
    // An empty key becomes the raw NULL; anything else is written as text.
    const auto fd_chave = [&](Cls_Record& rec, const QString& coluna, const QVariant& v) {
        if (v.toString() == u"NULL"_s || !v.isValid())
            rec.Fd(coluna, u"NULL"_s, Fd_Raw);
        else
            rec.Fd(coluna, v, Fd_Text);
    };

    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.AddNew(u"Kardex_Lote"_s);
    rec.Fd(u"klot_pkey"_s, sRET_Klot_Pkey, Fd_Text);
    rec.Fd(u"klot_data"_s, dData_Registro, Fd_Date);
    rec.Fd(u"klot_prod_fkey"_s, sProd_Pkey, Fd_Text);
    rec.Fd(u"klot_lote_numero_fkey"_s, sLote, Fd_Text);
    rec.Fd(u"klot_qtde"_s, dQtde, Fd_Double);
    rec.Fd(u"klot_tipo"_s, tipo, Fd_Text);
    rec.Fd(u"klot_memo"_s, QString(), Fd_Text);
    fd_chave(rec, u"klot_fiot_fkey"_s,
             texto_ou_null(
                 valor(u"SELECT TOP 1 fiot_pkey FROM Fiscal_Document_Out_Item WHERE fiot_kard_fkey = ?"_s, { kard })));
    fd_chave(rec, u"klot_fiou_fkey"_s, texto_ou_null(mov.fields(u"kard_fiou_fkey"_s)));
    fd_chave(rec, u"klot_fiin_fkey"_s, texto_ou_null(mov.fields(u"kard_fiin_fkey"_s)));
    // A fiscal input item that points at this ledger row wins; the caller's specific item is used
    // only when none does.
    QVariant fiit = texto_ou_null(
        valor(u"SELECT TOP 1 fiit_pkey FROM Fiscal_Document_In_Item WHERE fiit_kard_fkey = ?"_s, { kard }));
    if (fiit.toString() == u"NULL"_s)
        fiit = texto_ou_null(core::aparar(sFiit_Pkey_Especifico));
    fd_chave(rec, u"klot_fiit_fkey"_s, fiit);
    fd_chave(rec, u"klot_prom_fkey"_s, texto_ou_null(mov.fields(u"kard_prom_fkey"_s)));
    fd_chave(rec, u"klot_prhy_fkey"_s,
             texto_ou_null(valor(
                 u"SELECT TOP 1 prhy_pkey FROM Production_Order_Moviment_History WHERE prhy_baixa_kard_fkey = ?"_s,
                 { kard })));
    const QString osit = core::texto(mov.fields(u"kard_osit_fkey"_s));
    // A service order item also fills in its order from OS_Itens; without one, both columns are
    // NULL.
    if (!osit.isEmpty()) {
        rec.Fd(u"klot_osit_fkey"_s, osit, Fd_Text);
        rec.Fd(u"klot_oser_fkey"_s,
               core::aparar(
                   core::texto(mod_Coletor::Buscar_Campo(u"osit_oser_fkey"_s, u"OS_Itens"_s, u"osit_pkey"_s, osit))),
               Fd_Text);
    } else {
        rec.Fd(u"klot_osit_fkey"_s, u"NULL"_s, Fd_Raw);
        rec.Fd(u"klot_oser_fkey"_s, u"NULL"_s, Fd_Raw);
    }
    rec.Fd(u"klot_kard_fkey"_s, kard, Fd_Own_Type);
    rec.Fd(u"klot_auto"_s, bLoteAutomatico, Fd_Boolean);
    rec.Fd(u"klot_comprimento"_s, dComprimento, Fd_Double);
    rec.Fd(u"klot_largura"_s, dLargura, Fd_Double);
    fd_chave(rec, u"klot_pai_retorno_klot_fkey"_s, texto_ou_null(core::aparar(sKlot_Pai_Retorno_Pkey)));
    rec.CreateSQL();
    mod_Coletor::Executar_SQL(rec);

    // The balances are refreshed inside the same level, before its commit.
    Atualiza_Saldo_Lote(sProd_Pkey, sLote, bLimpar_Lotes_Fantasmas);
    if (nivel)
        nivel->commit();
    return true;
}

void Cls_Stock::Atualiza_Saldo_Lote(const QString& sProd_Pkey, const QString& sLote, bool bLimpar_Lotes_Fantasmas)
{
    const QString lote = core::aparar(sLote);
    const QVariantList chave { sProd_Pkey, lote };
    // The balance is the E shares minus all others: shares of 10 E and 4 S give 6, and a lot with
    // no share gives 0.
    sql(u"UPDATE Lote SET lote_saldo = ISNULL((SELECT SUM(CASE WHEN klot_tipo = 'E' THEN klot_qtde ELSE -klot_qtde "
        u"END) FROM Kardex_Lote WHERE klot_prod_fkey = lote_prod_fkey AND klot_lote_numero_fkey = lote_numero), 0) "
        u"WHERE lote_prod_fkey = ? AND lote_numero = ?"_s,
        chave);
    // The length counts shares without a return parent, plus returned pieces whose length is
    // negative, signed by E and S as above.
    sql(u"UPDATE Lote SET lote_comprimento = ISNULL((SELECT SUM(CASE WHEN klot_tipo = 'E' THEN klot_comprimento ELSE "
        u"-klot_comprimento END) FROM Kardex_Lote WHERE klot_prod_fkey = lote_prod_fkey AND klot_lote_numero_fkey = "
        u"lote_numero AND (klot_pai_retorno_klot_fkey IS NULL OR klot_comprimento < 0)), 0) WHERE lote_prod_fkey = ? "
        u"AND lote_numero = ?"_s,
        chave);
    // The per-warehouse balances are rebuilt from scratch: delete, then insert one row per
    // warehouse whose sum is above zero. A warehouse at zero or below keeps no row.
    sql(u"DELETE FROM Lote_Almoxarifado WHERE loax_prod_fkey = ? AND loax_numero = ?"_s, chave);
    sql(u"INSERT INTO Lote_Almoxarifado (loax_almx_fkey, loax_prod_fkey, loax_numero, loax_saldo) SELECT "
        u"kard_almx_fkey, klot_prod_fkey, klot_lote_numero_fkey, SUM(CASE WHEN klot_tipo = 'E' THEN klot_qtde ELSE "
        u"-klot_qtde END) FROM Kardex_Lote INNER JOIN Kardex ON klot_kard_fkey = kard_pkey INNER JOIN Almoxarifados "
        u"ON kard_almx_fkey = almx_pkey WHERE klot_prod_fkey = ? AND klot_lote_numero_fkey = ? GROUP BY "
        u"kard_almx_fkey, klot_prod_fkey, klot_lote_numero_fkey HAVING SUM(CASE WHEN klot_tipo = 'E' THEN klot_qtde "
        u"ELSE -klot_qtde END) > 0"_s,
        chave);
    // Optional, because the cleanup sweeps the lots of every product.
    if (bLimpar_Lotes_Fantasmas)
        Limpar_Lotes_Fantasmas();
}

void Cls_Stock::Limpar_Lotes_Fantasmas()
{
    // A sweep of the whole table: a per-warehouse lot row goes when no share and no RQD line name
    // its lot.
    sql(u"DELETE FROM Lote_Almoxarifado WHERE NOT EXISTS (SELECT 1 FROM Kardex_Lote WHERE klot_prod_fkey = "
        u"loax_prod_fkey AND klot_lote_numero_fkey = loax_numero) AND NOT EXISTS (SELECT 1 FROM RQD WHERE "
        u"rrqd_prod_fkey = loax_prod_fkey AND rrqd_lote_numero_fkey = loax_numero)"_s);
    // A lot goes when no share, no RQD line and no third-party certificate name it.
    sql(u"DELETE FROM Lote WHERE NOT EXISTS (SELECT 1 FROM Kardex_Lote WHERE klot_prod_fkey = lote_prod_fkey AND "
        u"klot_lote_numero_fkey = lote_numero) AND NOT EXISTS (SELECT 1 FROM RQD WHERE rrqd_prod_fkey = "
        u"lote_prod_fkey AND rrqd_lote_numero_fkey = lote_numero) AND NOT EXISTS (SELECT 1 FROM "
        u"Certificado_Terceiros WHERE crtt_prod_fkey = lote_prod_fkey AND crtt_lote_numero_fkey = lote_numero)"_s);
}

void Cls_Stock::Delete_Lote(bool bTransaction, const QString& sKlot_Pkey, const QString& sSift_Pkey)
{
    // Without a share key, only the sales order billing row is deleted, if one is given; no level
    // is opened.
    if (sKlot_Pkey.isEmpty()) {
        if (!sSift_Pkey.isEmpty())
            sql(u"DELETE FROM Sell_Order_Iten_Fat_Series WHERE sift_pkey = ?"_s, { sSift_Pkey });
        return;
    }
    // The share and the shares that return it are read inside the level that deletes them,
    // under the server's lock hints: a returned piece another terminal records meanwhile is
    // deleted with its parent, never left naming a share that is gone.
    std::optional<NivelTransacao> nivel;
    if (bTransaction)
        nivel.emplace();
    const auto terminar = [&] {
        if (nivel)
            nivel->commit();
    };
    // Retorno_Lote is S when the share has a parent set and unequal to mod_Coletor::GUID_ZEROS, or
    // when any share names it as parent. Both reads take the update locks.
    const Recordset parte
        = sql(u"SELECT klot_prod_fkey, klot_lote_numero_fkey, CASE WHEN (klot_pai_retorno_klot_fkey IS NOT NULL AND "
              u"klot_pai_retorno_klot_fkey <> ?) OR EXISTS (SELECT 1 FROM Kardex_Lote f WITH (UPDLOCK, HOLDLOCK) "
              u"WHERE f.klot_pai_retorno_klot_fkey = Kardex_Lote.klot_pkey) THEN 'S' ELSE 'N' END AS Retorno_Lote "
              u"FROM Kardex_Lote WITH (UPDLOCK, HOLDLOCK) WHERE klot_pkey = ?"_s,
              { mod_Coletor::GUID_ZEROS, sKlot_Pkey });
    // An unknown share deletes nothing, and a level of its own commits empty.
    if (parte.eof())
        return terminar();
    // A share outside any return chain: only it is deleted, and its lot refreshed.
    if (core::texto(parte.fields(2)) == u"N"_s) {
        sql(u"DELETE FROM Kardex_Lote WHERE klot_pkey = ?"_s, { sKlot_Pkey });
        Atualiza_Saldo_Lote(core::texto(parte.fields(0)), core::texto(parte.fields(1)), true);
    } else {
        // Children first: a share without parent (ordered as the empty text) comes last.
        for (Recordset cadeia = sql(u"SELECT klot_pkey, klot_prod_fkey, klot_lote_numero_fkey, "
                                    u"ISNULL(CAST(klot_pai_retorno_klot_fkey AS VARCHAR(50)), '') AS Pai FROM "
                                    u"Kardex_Lote WITH (UPDLOCK, HOLDLOCK) WHERE klot_pkey = ? OR "
                                    u"klot_pai_retorno_klot_fkey = ? ORDER BY Pai DESC"_s,
                                    { sKlot_Pkey, sKlot_Pkey });
             !cadeia.eof(); cadeia.move_next()) {
            // Covers one level of the chain: the share itself and the shares that name it
            // directly. Each deletion refreshes its lot and sweeps ghost lots.
            sql(u"DELETE FROM Kardex_Lote WHERE klot_pkey = ?"_s, { cadeia.fields(0) });
            Atualiza_Saldo_Lote(core::texto(cadeia.fields(1)), core::texto(cadeia.fields(2)), true);
        }
    }
    terminar();
}

double Cls_Stock::Get_Total_Saidas_Lote(const QString& sProd_Pkey, const QString& sLote)
{
    // Sums every S share of the lot in every warehouse, 0 when there is none; reversals recorded
    // as S count too.
    return core::numero(valor(u"SELECT ISNULL(SUM(klot_qtde), 0) FROM Kardex_Lote WHERE klot_prod_fkey = ? AND "
                              u"klot_lote_numero_fkey = ? AND klot_tipo = 'S'"_s,
                              { sProd_Pkey, sLote }));
}

double Cls_Stock::GetSaldo_Lote(const QString& sProd_Pkey, const QString& sLote, const QString& sAlmx_Pkey)
{
    // Read from the rebuilt per-warehouse table, where a warehouse whose lot sum is zero or less
    // has no row.
    return cortar(valor(u"SELECT TOP 1 loax_saldo FROM Lote_Almoxarifado WHERE loax_prod_fkey = ? AND loax_numero = ? "
                        u"AND loax_almx_fkey = ?"_s,
                        { sProd_Pkey, sLote, sAlmx_Pkey }),
                  3);
}

// ---- stock movements ----------------------------------------------------------------------

bool Cls_Stock::Make_Moviment_New(const QDateTime& dData_Movimento, const QString& sMovimentType,
                                  const QString& sProd_Pkey, const QString& sSeri_Numb, const QString& sSeli_Pkey,
                                  const QString& sCard_Pkey, const QString& sClci_Pkey, const QString& sPoit_Pkey,
                                  const QString& sFiou_Pkey, const QString& sFiin_Pkey, const QString& sBuac_Pkey,
                                  const QString& sPror_Pkey, const QString& sProm_Pkey, QString& sKardPkey,
                                  double dQtdeRef, QString& sDocument_Number, double dCusto,
                                  const QString& sKardex_Memo, const QString& sAlmx_Pkey,
                                  const QString& sChave_Transferencia_Almoxarifados, const QString& sOsit_Pkey,
                                  const QString& sAcer_Pkey, const QString& sFiit_Pkey, QString& sLote,
                                  const QString& sLote_Validade, const QString& sOser_Pkey,
                                  bool bIgnorar_Recalculo_Custo)
{
    Q_UNUSED(sSeri_Numb);
    // A caller tells a written movement by its key: none unless this call writes one.
    sKardPkey.clear();
    // Any exception, thrown here or by a callee, is logged and turned into false with no key. The
    // level is destroyed while unwinding, so everything is rolled back.
    try {
        // Any false below leaves this level unconfirmed: the caller's operation is undone.
        NivelTransacao nivel;
        // A quantity no stock row could hold moves no goods.
        if (!stock::quantidade_armazenavel(dQtdeRef)) {
            qCWarning(stock::lcEstoque).noquote()
                << "Cls_Stock.Make_Moviment_New(): quantidade recusada" << stock::quantidade_no_registro(dQtdeRef);
            return false;
        }
        const bool seli = !vazio(sSeli_Pkey);
        const bool card = !vazio(sCard_Pkey);
        const bool clci = !vazio(sClci_Pkey);
        // At most one of the sales item, card and clci keys may be set; two or more throw, and the
        // catch below turns that into false.
        if ((seli && card) || (seli && clci) || (card && clci))
            throw platform::Error(-1, u"Cls_Stock.Make_Moviment()"_s,
                                  u"Foi especificada mais de uma origem para Lock de produtos, o que é impossível."_s);

        const QString produto = core::aparar(sProd_Pkey);
        const Recordset prod
            = sql(u"SELECT prod_service, prod_fal3_fkey FROM Product WHERE prod_pkey = ?"_s, { produto });
        // A key that names no product is no movement to record.
        if (prod.eof())
            return false;
        // Services and kDireta products move nothing, yet count as done.
        if (core::sim(prod.fields(0)) || core::texto(prod.fields(1)) == kDireta) {
            nivel.commit();
            return true;
        }
        // Stock moves in one named, existing warehouse: a blank one would make stock rows in
        // every free warehouse and a ledger row in none.
        if (vazio(sAlmx_Pkey)
            || !valor(u"SELECT almx_pkey FROM Almoxarifados WHERE almx_pkey = ?"_s, { sAlmx_Pkey }).isValid())
            return false;

        const Recordset tipo_mov
            = sql(u"SELECT moty_tipo, moty_movi_esto FROM Moviment_Type WHERE moty_pkey = ?"_s, { sMovimentType });
        // An unknown type reads as blank and ends as false below. moty_movi_esto decides whether
        // stock actually moves.
        const QString tipo = tipo_mov.eof() ? QString() : core::texto(tipo_mov.fields(0)).toUpper();
        const bool move_estoque = !tipo_mov.eof() && core::sim(tipo_mov.fields(1));
        const QString serie = u"0"_s;
        const double Q = dQtdeRef;
        // What the stock row and the reservation move by: the ledger row's own quantity.
        const double Q3 = como_no_kardex(Q);

        const auto gravar_kardex = [&] {
            // The quantity goes as text, which Make_Kardex_Moviment_New reads back as the column
            // would. Measures are 0 and no third-party keys are passed.
            Make_Kardex_Moviment_New(dData_Movimento, produto, sMovimentType, tipo, mod_Coletor::value_text(Q), serie,
                                     sFiou_Pkey, sFiin_Pkey, sBuac_Pkey, sPror_Pkey, sProm_Pkey, sKardPkey,
                                     sDocument_Number, dCusto, sKardex_Memo, sAlmx_Pkey,
                                     sChave_Transferencia_Almoxarifados, sAcer_Pkey, sFiit_Pkey, sOsit_Pkey, sLote,
                                     sLote_Validade, sOser_Pkey, 0, 0, bIgnorar_Recalculo_Custo, QString(), QString());
        };
        // The stock row of the product in the warehouse, created when missing.
        const auto garantir_estoque = [&](const QString& procura, const QVariantList& params) {
            if (valor(procura, params).isValid())
                return;
            QString criado;
            if (!Generate_Stock_Record(produto, 0, sAlmx_Pkey, criado))
                throw platform::Error(
                    -1, u"Cls_Stock.Make_Moviment_New()"_s,
                    u"Não foi possível criar o estoque do produto %1 no almoxarifado %2."_s.arg(produto, sAlmx_Pkey));
        };

        if (tipo == u"E"_s) {
            // An entry type that moves no stock records nothing, not even a ledger row.
            if (!move_estoque) {
                nivel.commit();
                return true;
            }
            const QVariantList chave { mod_Coletor::gsEnte, mod_Coletor::gsSite, produto, sAlmx_Pkey };
            garantir_estoque(u"SELECT stoc_pkey FROM Stock WHERE stoc_ente = ? AND stoc_site = ? AND stoc_prod_fkey = "
                             u"? AND stoc_almx_fkey = ?"_s,
                             chave);
            // Only a positive entry raises the stock row here. The ledger row is written for any
            // quantity, and the recalculation inside gravar_kardex then sets stoc_actu_qty from
            // the ledger.
            if (Q > 0)
                sql(u"UPDATE Stock SET stoc_actu_qty = stoc_actu_qty + ?, stoc_in___date = GETDATE() WHERE "
                    u"stoc_ente = ? AND stoc_site = ? AND stoc_prod_fkey = ? AND stoc_almx_fkey = ?"_s,
                    QVariantList { Q3 } + chave);
            gravar_kardex();
            nivel.commit();
            return true;
        }
        // Any type but E or S gives false, with nothing written.
        if (tipo != u"S"_s)
            return false;

        // Here the sales item comes first, then card, clci, poit and osit.
        const auto origem = primeira_origem({ { u"stol_seli_fkey"_s, sSeli_Pkey },
                                              { u"stol_card_fkey"_s, sCard_Pkey },
                                              { u"stol_clci_fkey"_s, sClci_Pkey },
                                              { u"stol_poit_fkey"_s, sPoit_Pkey },
                                              { u"stol_osit_fkey"_s, sOsit_Pkey } });
        QVariant stol_pkey;
        // Looks only at serial '0' rows in this warehouse; the first matching reservation answers.
        if (origem)
            stol_pkey = valor(u"SELECT TOP 1 stol_pkey, stol_qty FROM Stock (NOLOCK) INNER JOIN Stock_Lock (NOLOCK) ON "
                              u"stoc_pkey = stol_stoc_fkey WHERE stoc_prod_fkey = ? AND stoc_seri_numb = '0' AND "
                              u"stoc_almx_fkey = ? AND "_s
                                  + origem->coluna + u" = ?"_s,
                              { produto, sAlmx_Pkey, origem->chave });
        if (stol_pkey.isValid()) {
            // An exit that moves no stock still releases its reservation, leaving the row at 0.
            if (!move_estoque) {
                sql(u"UPDATE Stock_Lock SET stol_qty = 0 WHERE stol_pkey = ?"_s, { stol_pkey });
                nivel.commit();
                return true;
            }
            const double R = cortar(valor(u"SELECT stol_qty FROM Stock_Lock WHERE stol_pkey = ?"_s, { stol_pkey }), 3);
            // When the exit covers the reservation (R 5, Q3 7), the reservation row is removed.
            // The stock row's free quantity then follows from the recalculation.
            if (Q3 >= R) {
                if (Q3 > R)
                    sql(u"UPDATE Stock_Lock SET stol_qty = ? WHERE stol_pkey = ?"_s, { Q3, stol_pkey });
                sql(u"DELETE FROM Stock_Lock WHERE stol_pkey = ?"_s, { stol_pkey });
            } else {
                // Read before the delete, because the remainder is reserved again with the same
                // origin columns.
                const Recordset reserva = sql(u"SELECT * FROM Stock_Lock WHERE stol_pkey = ?"_s, { stol_pkey });
                if (reserva.eof())
                    return false;
                sql(u"UPDATE Stock_Lock SET stol_qty = stol_qty - ? WHERE stol_pkey = ?"_s,
                    { como_no_kardex(R - Q3), stol_pkey });
                sql(u"DELETE FROM Stock_Lock WHERE stol_pkey = ?"_s, { stol_pkey });
                QString serie_lock = serie;
                const auto coluna
                    = [&](const char* nome) { return core::texto(reserva.fields(QString::fromLatin1(nome))); };
                // R 5 and Q3 2 leave a new reservation of 3 for the same origin through Add_Lock;
                // if that fails, the movement fails.
                if (!Add_Lock(produto, R - Q3, serie_lock, coluna("stol_card_fkey"), coluna("stol_clci_fkey"),
                              coluna("stol_seli_fkey"), coluna("stol_poit_fkey"), sAlmx_Pkey, coluna("stol_osit_fkey")))
                    return false;
            }
        } else {
            if (!move_estoque) {
                nivel.commit();
                return true;
            }
            // An exit without a reservation takes the quantity off the serial '0' row. A zero row
            // is created first when the product has none in the warehouse.
            garantir_estoque(u"SELECT stoc_pkey FROM Stock WHERE stoc_prod_fkey = ? AND stoc_almx_fkey = ?"_s,
                             { produto, sAlmx_Pkey });
            if (Q != 0)
                sql(u"UPDATE Stock SET stoc_actu_qty = stoc_actu_qty - ? WHERE stoc_ente = ? AND stoc_site = ? AND "
                    u"stoc_prod_fkey = ? AND stoc_seri_numb = '0' AND stoc_almx_fkey = ?"_s,
                    { Q3, mod_Coletor::gsEnte, mod_Coletor::gsSite, produto, sAlmx_Pkey });
        }
        // Writes the ledger row and runs its recalculation, which also resyncs the stock row
        // against the ledger and its reservations.
        gravar_kardex();
        nivel.commit();
        return true;
    } catch (const std::exception& erro) {
        qCWarning(stock::lcEstoque).noquote() << "Cls_Stock.Make_Moviment_New():" << erro.what();
        // No key is handed back on failure, since a ledger row, if one was written, has been
        // rolled back with the level.
        sKardPkey.clear();
        return false;
    }
}
