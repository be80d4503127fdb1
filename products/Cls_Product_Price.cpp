/*
 * Collects products with a new replacement cost, lets the user review them on a host-provided
 * grid, then writes the costs and, where chosen, the ten sale-price lists. AddProduct fills
 * m_itens, and Show copies each grid row's cost and price marks back into those items. UpdatePrice
 * runs executar, which updates each item, then finds the confected and mounted products that use
 * the cost-marked items. Their costs are recomputed through Cls_Product_Confection and
 * Cls_Product_Mount, and they are updated in turn. Warnings from rejected price formulas go to the
 * host when one is installed; Show cannot run without it.
 */
#include "products/Cls_Product_Price.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "products/Cls_Product.h"
#include "products/formula_preco.h"
#include "products/valores_preco.h"
#include "stock/Cls_Stock.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QSet>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcPreco, "coletor.produtos.preco")

std::shared_ptr<Host_Atualiza_Preco>& host()
{
    // Shared by every Cls_Product_Price and null until definir_host runs.
    static std::shared_ptr<Host_Atualiza_Preco> atual;
    return atual;
}

// A date equal to this counts as not given, so atualizar_item leaves the related columns out.
const QDate kSem_Data(1900, 1, 1);
const QString kMemo = u"Cls_Product_Price.UpdatePrice()"_s;

// Price column and markup column of lists 1 to 10.
const std::pair<QString, QString> kListas[] = {
    { u"prod_sell_price"_s, u"prod_gain_perc"_s }, { u"prod_sell_pric2"_s, u"prod_gain_per2"_s },
    { u"prod_sell_pric3"_s, u"prod_gain_per3"_s }, { u"prod_sell_pric4"_s, u"prod_gain_per4"_s },
    { u"prod_sell_pric5"_s, u"prod_gain_per5"_s }, { u"prod_sell_pric6"_s, u"prod_gain_per6"_s },
    { u"prod_sell_pric7"_s, u"prod_gain_per7"_s }, { u"prod_sell_pric8"_s, u"prod_gain_per8"_s },
    { u"prod_sell_pric9"_s, u"prod_gain_per9"_s }, { u"prod_sell_pric10"_s, u"prod_gain_per10"_s },
};

// Keys per statement when a list's keys are bound: well below the server's limit of parameters.
constexpr int kChaves_Por_Consulta = 500;

// "STANDARD": thousands separators and two decimals, in the user's locale.
QString standard(double v)
{
    // Uses QLocale's 'f' format with two decimals, which keeps group separators. For example,
    // 1234.5 becomes 1,234.50 in an English locale.
    return QLocale().toString(v, 'f', 2);
}

// "#0.0000": four decimals, no thousands separators, in the user's locale. From the amount's own
// text, so that no figure passes through binary arithmetic.
QString quatro_decimais(const Currency& v)
{
    const QLocale local;
    // 3.1 gives 3.1000, which becomes 3,1000 in a locale with a decimal comma.
    QString t = v.to_text(4);
    t.replace(u'.', local.decimalPoint());
    // Only a leading minus is swapped, so a dot-free negative such as -2.5000 becomes the locale's
    // sign followed by 2,5000 where a comma is the decimal point.
    if (t.startsWith(u'-'))
        t.replace(0, 1, local.negativeSign());
    return t;
}

// "#,###,##0.00##": two to four decimals, thousands separators.
QString duas_a_quatro(const Currency& v)
{
    // This passes through double and then trims trailing zeros while more than two decimals
    // remain. 12.5 gives 12.5000 and then 12.50; 12.345 gives 12.3450 and then 12.345.
    QString t = QLocale().toString(v.to_text(4).toDouble(), 'f', 4);
    const QChar decimal = QLocale().decimalPoint().at(0);
    const qsizetype ponto = t.lastIndexOf(decimal);
    // ponto < 0 leaves the text whole when no decimal point is found.
    while (ponto >= 0 && t.size() > ponto + 3 && t.endsWith(u'0'))
        t.chop(1);
    return t;
}

// A price from a base and a markup of two decimals: base × (1 + markup / 100), exact, then
// rounded to money's four decimals.
Currency preco_com_margem(Currency base, Currency margem)
{
    // Dividing the units by 100 as integers turns the percentage into a fraction without going
    // through double. With four-decimal units, a 25.00 % markup is 250000 units, which gives 2500
    // units, that is 0.25. The factor is then 1.25, and a base of 10 prices at 12.5.
    const Currency fator = Currency(1) + Currency::from_units(margem.units() / 100);
    return products::produto_exato({ base, fator });
}

// Runs the keys in groups and appends each product returned once, in the order returned.
void carregar_kits(const QStringList& chaves, const QString& sql_com_marcas, QStringList& lista)
{
    // Kept across groups, so a kit returned by two groups is listed once.
    QSet<QString> vistos;
    for (qsizetype inicio = 0; inicio < chaves.size(); inicio += kChaves_Por_Consulta) {
        // The last group holds whatever remains, for example 200 keys out of 700.
        const QStringList grupo = chaves.mid(inicio, kChaves_Por_Consulta);
        QStringList marcas;
        QVariantList valores;
        for (const QString& c : grupo) {
            marcas << u"?"_s;
            valores << c;
        }
        QString sql = sql_com_marcas;
        sql.replace(u"%CHAVES%"_s, marcas.join(u", "_s));
        QVariantList todos;
        // Each %CHAVES% becomes its own run of ?, so the group's keys are bound once per mark, in
        // order.
        for (qsizetype vez = sql_com_marcas.count(u"%CHAVES%"_s); vez > 0; --vez)
            todos << valores;
        valores = todos;
        // An empty key list never enters the outer loop, so no query runs.
        for (auto rs = mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, valores); !rs.eof();
             rs.move_next()) {
            const QString chave = rs.fields(u"Prod_Pkey"_s).toString();
            if (!vistos.contains(chave)) {
                vistos.insert(chave);
                lista << chave;
            }
        }
    }
}

} // namespace

void Cls_Product_Price::definir_host(std::shared_ptr<Host_Atualiza_Preco> novo)
{
    host() = std::move(novo);
}

void Cls_Product_Price::AddProduct(const QString& sProd_Pkey, Currency cNew_Cust, double dFiit_Qtde,
                                   const QString& sFiin_Pkey, bool bSelected_Custo, bool bSelected_Listas_de_Preco)
{
    // The list is capped at 32767 because positions and counts are handled as qint16. The error is
    // 6, and nothing is appended.
    if (m_itens.size() >= 32767)
        throw platform::Error(6, u"Cls_Product_Price.AddProduct()"_s, u"Estouro"_s);
    m_itens.append({ sProd_Pkey, cNew_Cust, bSelected_Custo, bSelected_Listas_de_Preco, dFiit_Qtde, sFiin_Pkey });
}

// Trims the caller's key in place. Positions are 1-based, with -1 when the key is not found. With
// duplicate keys, the first match wins.
bool Cls_Product_Price::Find_Product(QString& sProd_Pkey, qint16& iPos) const
{
    sProd_Pkey = sProd_Pkey.trimmed();
    iPos = -1;
    for (qsizetype i = 0; i < m_itens.size(); ++i) {
        if (m_itens[i].Prod_Pkey == sProd_Pkey) {
            iPos = qint16(i + 1);
            return true;
        }
    }
    return false;
}

bool Cls_Product_Price::Show(bool bForce_Custo, bool bForce_Preco, const QString& sAlmx_Pkey)
{
    const QString origem = u"Cls_Product_Price.Show()"_s;
    if (Count() == 0)
        throw platform::Error(-1, origem, u"Não há nenhum produto na lista de atualizações"_s);
    if (!host())
        throw platform::Error(-1, origem, u"A revisão da atualização de preços não está disponível."_s);
    Formulario_Atualiza_Preco& form = host()->gfrmAtualiza_Preco();
    // The grid is laid out for m_mode even when no rows follow.
    form.FormatGrid(m_mode);
    const bool forcado = bForce_Custo || bForce_Preco;

    // Only mode 1 adds rows; in other modes the grid is confirmed or shown as it is.
    if (m_mode == 1) {
        Cls_Stock estoque;
        for (const Price_Update_Item& item : std::as_const(m_itens)) {
            const auto produto = [&item](const QString& coluna) {
                return mod_Coletor::Buscar_Campo(coluna, u"Product"_s, u"prod_pkey"_s, item.Prod_Pkey);
            };
            const Currency atual = products::moeda_cortada(produto(u"prod_buy__pric"_s));
            double variacao = 0;
            // The variation is a percentage of the current cost, computed through double. A
            // current cost of 4.00 and a new cost of 5.00 give 25 and SOBE. With a current cost of
            // 0 or less, no ratio is taken and the row reads SOBE. Equal costs above 0 read IGUAL.
            if (atual > Currency())
                variacao = (item.New_Cust.to_text().toDouble() / atual.to_text().toDouble() - 1) * 100;
            QString direcao;
            if (variacao > 0) {
                direcao = u"SOBE"_s;
            } else if (variacao < 0) {
                direcao = u"DESCE"_s;
                // The direction word carries the sign, so only the magnitude is shown.
                variacao = std::abs(variacao);
            } else {
                direcao = atual > Currency() ? u"IGUAL"_s : u"SOBE"_s;
            }
            QString marca_custo;
            QString marca_preco;
            // A forced run marks the columns from the arguments. Otherwise only the cost column is
            // premarked, from the FIIN_UPD_CUSTO_DEFAULT setting, and the price column starts
            // blank.
            if (forcado) {
                marca_custo = bForce_Custo ? u"x"_s : QString();
                marca_preco = bForce_Preco ? u"x"_s : QString();
            } else {
                marca_custo = mod_Coletor::Ler_Setting(u"FIIN_UPD_CUSTO_DEFAULT"_s) == u"1"_s ? u"x"_s : QString();
            }
            const double estoque_fisico = estoque.GetTotal_Qty(item.Prod_Pkey, QString(), sAlmx_Pkey);
            // Columns 0 and 1 hold the cost and price marks read back below. The last column holds
            // the product key.
            form.adicionar_linha(
                { { marca_custo, marca_preco, products::texto_aparado(produto(u"prod_bar__code"_s)),
                    products::texto_aparado(produto(u"prod_desc"_s)), quatro_decimais(atual),
                    quatro_decimais(item.New_Cust), direcao, standard(variacao) + u" %"_s, standard(item.Fiit_Qtde),
                    standard(estoque_fisico), duas_a_quatro(Currency::from_variant(produto(u"prod_sell_price"_s))),
                    item.Prod_Pkey } });
        }
    }

    // A forced run confirms the grid without showing it.
    if (forcado)
        form.cmdOk_Click();
    else
        form.mostrar_modal();
    // On cancel, the items keep their earlier marks and the form is not unloaded.
    if (!form.Sucess())
        return false;

    // Grid row 0 is the header, so grid row i belongs to item i - 1. Taking the minimum keeps a
    // grid with more or fewer rows from reading past either side.
    const int linhas = std::min(form.Rows() - 1, int(m_itens.size()));
    for (int i = 1; i <= linhas; ++i) {
        m_itens[i - 1].Selected_Custo = form.TextMatrix(i, 0) == u"x"_s;
        m_itens[i - 1].Selected_Listas_de_Preco = form.TextMatrix(i, 1) == u"x"_s;
    }
    host()->descarregar_formulario();
    return true;
}

QStringList Cls_Product_Price::chaves_marcadas() const
{
    QStringList chaves;
    for (const Price_Update_Item& item : m_itens)
        if (item.Selected_Custo)
            chaves << item.Prod_Pkey;
    // When every marked key is blank, an empty list is returned, so no kit query runs.
    if (chaves.join(QString()).trimmed().isEmpty())
        return {};
    return chaves;
}

void Cls_Product_Price::Load_Confected()
{
    const QStringList chaves = chaves_marcadas();
    // Finds the products whose composition uses a marked product, either as its base material or
    // as one of its items.
    carregar_kits(chaves,
                  u"SELECT prod_pkey AS Prod_Pkey FROM Product WHERE prod_prco_fkey IN ("
                  u"SELECT prco_pkey FROM Product_Composition WHERE prco_prod_fkey IN (%CHAVES%) "
                  u"UNION "
                  u"SELECT prit_prco_fkey FROM Product_Composition_Iten WHERE prit_prod_fkey IN (%CHAVES%))"_s,
                  m_confected);
}

void Cls_Product_Price::Load_Mounted()
{
    const QStringList chaves = chaves_marcadas();
    // For mounted kits, only the bill's items are searched.
    carregar_kits(chaves,
                  u"SELECT prod_pkey AS Prod_Pkey FROM Product WHERE prod_prmo_fkey IN ("
                  u"SELECT prmi_prmo_fkey FROM Product_Mount_Iten WHERE prmi_prod_fkey IN (%CHAVES%))"_s,
                  m_mounted);
}

void Cls_Product_Price::atualizar_item(const Price_Update_Item& item, QString& sFonte_Alteracao, QStringList& avisos)
{
    // Outside mode 1 the item is skipped entirely, including the fiscal item flag below.
    if (m_mode != 1)
        return;
    Cls_Product produto;
    Cls_Record rec;
    rec.setDatabaseType(2);
    // The key for this WHERE is appended after the field parameters when the statement runs.
    rec.Edit(u"Product"_s, u"WHERE prod_pkey = ?"_s);
    if (m_last_fiin_date != kSem_Data) {
        rec.Fd(u"prod_last_fiin_cust"_s, item.New_Cust.to_variant(), Fd_Currency);
        rec.Fd(u"prod_last_fiin_date"_s, QDateTime(m_last_fiin_date, QTime(0, 0)), Fd_Date);
    }
    if (m_quotation_date != kSem_Data)
        rec.Fd(u"prod_moqu_dia_fkey"_s, QDateTime(m_quotation_date, QTime(0, 0)), Fd_Date);

    if (item.Selected_Custo) {
        // The product's row, held until the end of the update's transaction when it has one, so
        // that a second terminal's update of the same product comes wholly before or after.
        const auto linha = mod_Coletor::Executar_SQL(
            u"SELECT prod_bar__code, prod_desc, prod_gain_perc, prod_gain_per2, prod_gain_per3, prod_gain_per4, "
            u"prod_gain_per5, prod_gain_per6, prod_gain_per7, prod_gain_per8, prod_gain_per9, prod_gain_per10 "
            u"FROM Product WITH (UPDLOCK, HOLDLOCK) WHERE prod_pkey = ?"_s,
            nullptr, mod_Coletor::adOptionUnspecified, { item.Prod_Pkey });
        // A missing product still gets the cost column set. The UPDATE below then matches no row.
        const bool existe = !linha.eof();

        rec.Fd(u"prod_buy__pric"_s, item.New_Cust.to_variant(), Fd_Currency);
        // For one named database, the update date and user are not written.
        if (mod_Coletor::gsDatabase_Name.toUpper() != u"VOLDRAMIS"_s) {
            rec.Fd(u"prod_upda_Date"_s, mod_Coletor::Data_Hora_Servidor(), Fd_Date);
            rec.Fd(u"prod_cuse_fkey"_s, mod_Coletor::USUARIO_PADRAO, Fd_Text);
        }
        rec.Fd(u"prod_expo_Date"_s, u"NULL"_s, Fd_Raw);
        // A product that does not exist changes no row, so nothing is logged for it.
        if (existe)
            produto.Gerar_Log_Custo_Reposicao(item.Prod_Pkey, item.New_Cust.to_text(2).toDouble(), sFonte_Alteracao,
                                              kMemo);

        // The markups come from the row locked above, as they stand before this update's write.
        if (item.Selected_Listas_de_Preco && existe) {
            Currency margens[10];
            for (int n = 0; n < 10; ++n)
                margens[n] = products::moeda_cortada(linha.fields(kListas[n].second));
            auto formulas
                = mod_Coletor::Executar_SQL(u"SELECT pppr_valor, prpr_formula_name, prpf_formula "
                                            u"FROM Product_Price_Parameters "
                                            u"INNER JOIN Price_Parameters ON pppr_prpr_fkey = prpr_pkey "
                                            u"INNER JOIN Price_Parameters_Formula ON prpr_prpf_fkey = prpf_pkey "
                                            u"WHERE pppr_prod_fkey = ? AND prpf_tipo_formula = 'PV'"_s,
                                            nullptr, mod_Coletor::adOptionUnspecified, { item.Prod_Pkey });
            std::optional<Currency> base;
            bool arredondar = false;
            // Without a PV formula, the base is the new cost itself. For one named database, the
            // prices are then rounded up to whole units.
            if (formulas.eof()) {
                base = item.New_Cust;
                arredondar = mod_Coletor::gsDatabase_Name.toUpper() == u"JNQ_SOLVANE"_s;
            } else {
                // The formula text is taken from the first row only. The replacement cost and
                // every row's parameter name are then replaced by their values as two-decimal
                // operands.
                QString formula = products::texto_aparado(formulas.fields(u"prpf_formula"_s));
                formula.replace(u"@CUSTO_REPOSICAO"_s, products::operando_formula(item.New_Cust.to_text(2)));
                for (; !formulas.eof(); formulas.move_next()) {
                    const QString nome = formulas.fields(u"prpr_formula_name"_s).toString();
                    if (!nome.isEmpty())
                        formula.replace(nome,
                                        products::operando_formula(
                                            mod_Coletor::Numero_Texto_SQL(formulas.fields(u"pppr_valor"_s), 2)));
                }
                QString erro;
                // A rejected formula leaves base empty. The cost columns are still written, but no
                // price list is.
                if (const auto valor = products::avaliar_formula(formula, &erro))
                    base = valor->moeda();
                if (!base) {
                    qCWarning(lcPreco) << "fórmula de preço de venda recusada no produto" << item.Prod_Pkey << ":"
                                       << formula << "-" << erro;
                    avisos << u"Houve um problema na aplicação da fórmula de preço de venda no produto ["_s
                            + products::texto_aparado(linha.fields(u"prod_bar__code"_s)) + u"] - ["_s
                            + products::texto_aparado(linha.fields(u"prod_desc"_s))
                            + u"]. Apenas o custo foi alterado, não havendo atualização de preço de venda."_s;
                }
            }
            if (base) {
                Currency precos[10];
                for (int n = 0; n < 10; ++n) {
                    precos[n] = preco_com_margem(*base, margens[n]);
                    // A positive price with a fraction becomes its cut(0) value plus 1. For
                    // example, 12.30 becomes 13, while a whole 12 stays 12.
                    if (arredondar && precos[n].cut(0) != precos[n])
                        precos[n] = precos[n].cut(0) + Currency(precos[n] > Currency() ? 1 : 0);
                    rec.Fd(kListas[n].first, precos[n].to_variant(), Fd_Currency);
                }
                // The logs run only after all ten prices are set, one entry per list, numbered 1
                // to 10.
                for (int n = 0; n < 10; ++n)
                    produto.Gerar_Log_Preco_Venda(item.Prod_Pkey, precos[n].to_text(2).toDouble(), qint16(n + 1),
                                                  sFonte_Alteracao, kMemo);
            }
        }
    }

    // When no column was set (no dates given and the cost not marked), no UPDATE runs.
    if (rec.FieldCount() > 0) {
        rec.CreateSQL();
        mod_Coletor::Executar_SQL(rec.SQL(), nullptr, mod_Coletor::adExecuteNoRecords,
                                  rec.parameters() + QVariantList { item.Prod_Pkey });
    }
    // The flag is written as 1 or 0 from the cost mark, whether or not the product row changed.
    if (!item.Fiin_Pkey.isEmpty())
        mod_Coletor::Executar_SQL(u"UPDATE Fiscal_Document_In_Item SET fiit_upda_cust = ? "
                                  u"FROM Fiscal_Document_In_Item "
                                  u"INNER JOIN Fiscal_Document_In ON fiit_fiin_fkey = fiin_pkey "
                                  u"WHERE fiin_pkey = ? AND fiit_prod_fkey = ?"_s,
                                  nullptr, mod_Coletor::adExecuteNoRecords,
                                  { item.Selected_Custo ? 1 : 0, item.Fiin_Pkey, item.Prod_Pkey });
}

void Cls_Product_Price::executar(bool bUseTransaction, QString& sFonte_Alteracao, QStringList& avisos)
{
    // Without a transaction a warning waits for the user at once, as each write stands alone;
    // within one it waits for the end, so that no terminal waits on a message box.
    const auto avisar = [&avisos, bUseTransaction] {
        if (bUseTransaction)
            return;
        for (const QString& aviso : std::as_const(avisos))
            if (host())
                host()->aviso_formula(aviso);
        avisos.clear();
    };
    // Kits are found from the marks in m_itens before the items are cleared. A list is emptied
    // when its flag is off, so kits from an earlier call are not updated.
    if (m_update_confected)
        Load_Confected();
    else
        m_confected.clear();
    if (m_update_mounted)
        Load_Mounted();
    else
        m_mounted.clear();

    const qint16 total = Count();
    for (qint16 i = 1; i <= total; ++i) {
        atualizar_item(m_itens[i - 1], sFonte_Alteracao, avisos);
        avisar();
    }

    // The items are replaced by the kits. Each kit's cost is read after the writes above, and
    // inside the same transaction when there is one, so it sees the new component costs. The kits
    // go through atualizar_item themselves, but kits built from kits are not searched.
    m_itens.clear();
    Cls_Product_Confection confeccao;
    for (const QString& chave : std::as_const(m_confected))
        AddProduct(chave, confeccao.GetCust(chave));
    Cls_Product_Mount montagem;
    for (const QString& chave : std::as_const(m_mounted))
        AddProduct(chave, montagem.GetCust(chave));
    for (const Price_Update_Item& item : std::as_const(m_itens)) {
        atualizar_item(item, sFonte_Alteracao, avisos);
        avisar();
    }
}

bool Cls_Product_Price::UpdatePrice(bool bUseTransaction, QString& sFonte_Alteracao)
{
    QStringList avisos;
    if (bUseTransaction) {
        // A rollback undoes every write of the call, so the lists go back to what they held
        // before it: a retry on the same object then applies the same update again, instead of
        // the kits alone at costs taken from writes that no longer exist.
        const QList<Price_Update_Item> itens = m_itens;
        const QStringList confeccionados = m_confected;
        const QStringList montados = m_mounted;
        try {
            mod_Coletor::NivelTransacao nivel(u"Cls_Product_Price.UpdatePrice()"_s);
            executar(true, sFonte_Alteracao, avisos);
            nivel.commit();
        } catch (...) {
            m_itens = itens;
            m_confected = confeccionados;
            m_mounted = montados;
            throw;
        }
    } else {
        executar(false, sFonte_Alteracao, avisos);
    }
    // Inside a transaction, warnings reach the host only after commit. Without one, avisar has
    // already passed them on and cleared the list.
    for (const QString& aviso : std::as_const(avisos))
        if (host())
            host()->aviso_formula(aviso);
    // The lists are cleared on every path that does not throw, which always returns true; failures
    // reach the caller as exceptions.
    m_itens.clear();
    m_confected.clear();
    m_mounted.clear();
    return true;
}
