/*
 * Maintains product rows in the database. It deletes a product only after checking that nothing
 * refers to it, and it creates or refreshes grade, extinguisher and cylinder children as copies of
 * a parent row. It also writes cost and price logs, resolves price formulas, looks up costs,
 * averages and price lists, and computes and re-costs bill-of-materials tree levels. Every new
 * child goes through inserir_copia, which reads Product's current column list and builds one
 * INSERT ... SELECT from the source row, with chosen columns overridden and a fresh key.
 * Multi-step writes run inside NivelTransacao levels that take effect only when commit() is
 * reached.
 */
#include "products/Cls_Product.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "platform/db/Connection.h"
#include "products/formula_preco.h"
#include "products/product_key.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// Source written to a log when the caller passes a blank one.
const QString kFonte_Padrao = u"Não Especificado"_s;
// Fixed message that Delete hands back when any reference check finds a row.
const QString kEm_Uso = u"O produto possui movimentações ou está em uso e não pode ser excluído."_s;

// "Orvenar - " and the first 19 characters of the running build's text, trimmed.
QString texto_build()
{
    // Written into the build column of both the cost log and the price log.
    return u"Orvenar - "_s + core::cortar(mod_Coletor::gsBuild, 19).trimmed();
}

// A blank source is stored, and handed back to the caller, as "Não Especificado".
QString fonte_do_log(QString& sFonte)
{
    // Only a source that is blank after trimming is replaced. A non-blank one stays untrimmed in
    // the caller's variable but is trimmed in the returned text, e.g. "  Manual " stays in sFonte
    // and "Manual" goes to the log.
    if (sFonte.trimmed().isEmpty())
        sFonte = kFonte_Padrao;
    return sFonte.trimmed();
}

// Rows that still name the product: deleting it would erase its stock history or leave them
// pointing at nothing. Each is read through an index on its product column.
const QStringList kEm_Uso_Por = {
    u"SELECT 1 FROM Kardex WHERE kard_prod_fkey = ?"_s,
    u"SELECT 1 FROM Production_Order WHERE pror_prod_fkey = ?"_s,
    u"SELECT 1 FROM Production_Order_Moviment_History WHERE prhy_prod_fkey = ?"_s,
    u"SELECT 1 FROM Sell_Order_Iten WHERE seli_prod_fkey = ?"_s,
    u"SELECT 1 FROM Lote WHERE lote_prod_fkey = ?"_s,
    u"SELECT 1 FROM RQD WHERE rrqd_prod_fkey = ?"_s,
    u"SELECT 1 FROM Process_Flow WHERE prfl_master_prod_fkey = ?"_s,
    u"SELECT 1 FROM Process_Flow WHERE prfl_child_prod_fkey = ?"_s,
    u"SELECT 1 FROM Process_Flow_Report WHERE flcr_prod_fkey = ?"_s,
    u"SELECT 1 FROM Process_Flow_Report_Item WHERE flcri_prod_fkey = ?"_s,
    u"SELECT 1 FROM Product WHERE prod_grade_pai_prod_fkey = ?"_s,
    u"SELECT 1 FROM Product WHERE prod_extin_grade_prod_fkey = ?"_s,
    u"SELECT 1 FROM Product WHERE prod_cilin_grade_prod_fkey = ?"_s,
};

// The deletion, dependent rows first, reservations before their stock rows.
const QStringList kExclusao = {
    u"DELETE FROM Customer_Price WHERE cupr_prod_fkey = ?"_s,
    u"DELETE FROM Customer_Product WHERE cusp_prod_fkey = ?"_s,
    u"DELETE FROM Distributor_Product WHERE disp_prod_fkey = ?"_s,
    u"DELETE FROM Product_Historicos_Fiscais WHERE prhi_prod_fkey = ?"_s,
    u"DELETE FROM Product_Quotation WHERE proq_prod_fkey = ?"_s,
    u"DELETE FROM Product_Similar WHERE prsi_prod_fkey = ?"_s,
    u"DELETE FROM Product_Techinical WHERE prte_prod_fkey = ?"_s,
    u"DELETE FROM Product_Price_Parameters WHERE pppr_prod_fkey = ?"_s,
    u"DELETE FROM Stock_Lock WHERE stol_stoc_fkey IN (SELECT stoc_pkey FROM Stock WHERE stoc_prod_fkey = ?)"_s,
    u"DELETE FROM Stock WHERE stoc_prod_fkey = ?"_s,
    u"DELETE FROM Kardex WHERE kard_prod_fkey = ?"_s,
    u"DELETE FROM Produto_Custo_Log WHERE prclg_prod_fkey = ?"_s,
    u"DELETE FROM Product_Extensao WHERE prext_prod_fkey = ?"_s,
    u"DELETE FROM Product WHERE prod_pkey = ?"_s,
};

// The column names of Product in the table's order, read from the table as it stands.
QStringList colunas_do_produto()
{
    // The condition compares each key with itself and is never true, so no row comes back. The
    // recordset still carries the table's columns, and their names are taken from it. The list is
    // therefore always the table's live layout.
    return mod_Coletor::Executar_SQL(u"SELECT * FROM Product WHERE prod_pkey <> prod_pkey"_s).field_names();
}

// The value one column of a copied row takes instead of the source row's: an SQL expression
// and the values bound to its "?" marks, in order.
struct Valor_Copia
{
    // SQL text placed in the SELECT list instead of the column name, e.g. "?" for a bound value,
    // "NULL", or a server function call.
    QString expressao;
    // Bound values for the expression's marks, in mark order. They are appended in column order to
    // the statement's parameters, so their count must match the marks in expressao.
    QVariantList valores;
};

// Column name (lower case) -> its value in the copy.
using Sobrescritas = QHash<QString, Valor_Copia>;

// Inserts a copy of the row origem under a new "##" key, the columns of sobrescritas replaced
// by their expressions, and returns the key. The key is read and the row inserted in one level
// of the shared transaction (joining the caller's): the embedded database holds the write lock
// from its begin, the server the key range the read covered. A key taken meanwhile all the
// same (a row written outside this program) is retried with a fresh one, a few times at most.
QString inserir_copia(const QStringList& colunas, const QString& origem, Sobrescritas sobrescritas)
{
    // Used both to generate keys and to tell the embedded database from the server.
    auto& conexao = *mod_Coletor::gobjConexao;
    mod_Coletor::NivelTransacao nivel(u"Cls_Product.Novo_Codigo"_s);
    QString chave;
    for (int tentativa = 1;; ++tentativa) {
        // A fresh key at each attempt, so a retry never reuses a key that has just collided.
        chave = products::next_product_key(conexao);
        // Inserting under the same name replaces the previous attempt's override, so the statement
        // always binds the newest key.
        sobrescritas.insert(u"prod_pkey"_s, { u"?"_s, { chave } });
        QStringList selecao;
        QVariantList valores;
        // Walks the columns in table order so that the SELECT list lines up with the INSERT column
        // list. A column with no override is copied from the source row by its own name. An
        // overridden column takes its expression, and its values are appended where its marks
        // fall. Overrides are matched by lower-cased name, so their keys must be lower case.
        for (const QString& coluna : colunas) {
            const auto it = sobrescritas.constFind(coluna.toLower());
            if (it == sobrescritas.constEnd()) {
                selecao << coluna;
            } else {
                selecao << it->expressao;
                valores << it->valores;
            }
        }
        // The source key binds the WHERE mark. That mark comes after every expression mark, so it
        // is appended last.
        valores << origem;
        // E.g. columns {prod_pkey, prod_desc, prod_unit} with overrides for prod_pkey and
        // prod_desc give "INSERT INTO Product (prod_pkey, prod_desc, prod_unit)  SELECT ?, ?,
        // prod_unit FROM Product WHERE prod_pkey = ?", bound to {new key, description, origem}.
        const QString sql = u"INSERT INTO Product ("_s + colunas.join(u", "_s) + u")  SELECT "_s + selecao.join(u", "_s)
            + u" FROM Product WHERE prod_pkey = ?"_s;
        try {
            mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adExecuteNoRecords, valores);
            // A successful insert ends the loop. Only then is the level committed.
            break;
        } catch (const platform::Error& e) {
            // The error is rethrown at once on the embedded database, on the third failed attempt,
            // or for any error that is not a duplicate key. Any other error loops with a new key.
            // A rethrow leaves the level uncommitted.
            if (conexao.is_embedded() || tentativa >= 3 || !platform::is_duplicate_key(e))
                throw;
        }
    }
    // Reached only after the insert succeeded. When the caller holds an outer level, this joins it
    // rather than ending it.
    nivel.commit();
    return chave;
}

// Leading and trailing blanks removed, NULL read as empty text.
QString aparado(const QVariant& v)
{
    // Used wherever a text column may be NULL or padded, so blanks and NULL compare the same as
    // empty.
    return v.isNull() ? QString() : v.toString().trimmed();
}

// One variant of a grade template.
struct Variante
{
    QString id; // the template row's id, or "X" for a combination of several levels
    // Complement appended to the parent's code. For a combination it is the concatenation of one
    // complement from each level, in level order.
    QString codigo;
    // Complement appended to the parent's description. For a combination it is the per-level
    // complements joined by single spaces.
    QString descricao;
};

// The variants of a template: the taking-part rows of a single-level template, or every
// combination of one taking-part row of each level; ordered by their code complement.
QList<Variante> variantes_da_grade(const QVariant& progr_id)
{
    // Highest level among all of the template's rows, inactive ones included. With no rows the MAX
    // is NULL, which reads as 0, so the function returns no variants.
    const int niveis = mod_Coletor::Executar_SQL(u"SELECT MAX(pgdsd_nivel) FROM Produto_Grade_Desdobramento "
                                                 u"WHERE pgdsd_progr_id = ?"_s,
                                                 nullptr, mod_Coletor::adOptionUnspecified, { progr_id })
                           .fields(0)
                           .toInt();
    if (niveis < 1)
        return {};
    // One list per level, with level n stored at index n - 1.
    QList<QList<Variante>> por_nivel(niveis);
    auto rs
        = mod_Coletor::Executar_SQL(u"SELECT pgdsd_id, pgdsd_nivel, pgdsd_complemento_codigo, "
                                    u"pgdsd_complemento_descricao FROM Produto_Grade_Desdobramento "
                                    u"WHERE pgdsd_progr_id = ? AND pgdsd_inativo = 0 ORDER BY pgdsd_nivel, pgdsd_id"_s,
                                    nullptr, mod_Coletor::adOptionUnspecified, { progr_id });
    // Rows arrive ordered by level and then by id, so each level's list keeps id order until the
    // final sort.
    for (; !rs.eof(); rs.move_next()) {
        const int nivel = rs.fields(1).toInt();
        const QString codigo = rs.fields(2).isNull() ? QString() : rs.fields(2).toString();
        const QString descricao = rs.fields(3).isNull() ? QString() : rs.fields(3).toString();
        // A row takes part only when both its code and its description are non-blank after
        // trimming and neither equals the placeholder "(NOVO)".
        const auto participa = [](const QString& t) { return !t.trimmed().isEmpty() && t.trimmed() != u"(NOVO)"_s; };
        // The range check keeps a level outside 1..niveis from indexing past the lists.
        if (nivel >= 1 && nivel <= niveis && participa(codigo) && participa(descricao))
            por_nivel[nivel - 1] << Variante { rs.fields(0).toString(), codigo, descricao };
    }
    QList<Variante> variantes;
    // A single-level template keeps each row's own id, so Gerar_Grade can later find the child
    // that belongs to that exact template row.
    if (niveis == 1) {
        variantes = por_nivel[0];
    } else {
        // Starts from one empty combination, so the first pass simply copies the first level's
        // rows.
        variantes = { Variante { u"X"_s, QString(), QString() } };
        // Each pass multiplies the partial combinations by the rows of the next level. E.g. level
        // 1 {A, B} and level 2 {1, 2} give codes A1, A2, B1, B2, with descriptions like "descA
        // desc1". A level with no taking-part rows empties the whole result.
        for (int n = 0; n < niveis; ++n) {
            QList<Variante> seguintes;
            for (const Variante& v : variantes)
                for (const Variante& linha : por_nivel[n])
                    seguintes << Variante { u"X"_s, v.codigo + linha.codigo,
                                            n == 0 ? linha.descricao : v.descricao + u' ' + linha.descricao };
            variantes = seguintes;
        }
    }
    // The stable sort keeps the generation order among codes that are equal when case is ignored.
    std::stable_sort(variantes.begin(), variantes.end(), [](const Variante& a, const Variante& b) {
        return a.codigo.compare(b.codigo, Qt::CaseInsensitive) < 0;
    });
    return variantes;
}

// The key of the first row a search finds, or an empty text.
QString primeira_chave(const QString& sql, const QVariantList& valores)
{
    const auto rs = mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, valores);
    // No row and a first column that is NULL both give empty text. Only the first row is read, so
    // callers pass TOP 1 queries.
    return rs.eof() ? QString() : rs.fields(0).toString();
}

// The extinguisher service operations (settings holding their keys) with the code suffix and
// description prefix of their service child, in the order in which they are tested.
struct Servico_Extintor
{
    // Name of the setting whose value is this service's operation key.
    QString setting;
    // Appended to the extinguisher's code to form the service child's code.
    QString sufixo;
    // Put in front of the extinguisher's description to form the child's description.
    QString prefixo;
};

// Extin_Create_Or_Get_Grade takes the index of the first setting value that equals the operation
// key. So this order decides which entry wins when two settings hold the same key, and the setting
// list and this table must stay the same length and order.
const QList<Servico_Extintor> kServicos_Extintor = {
    { u"EXTIN_N1"_s, u"-SRV-N1"_s, u"Assistência Técnica/Manut. Nivel 1 - "_s },
    { u"EXTIN_N2"_s, u"-SRV-N2"_s, u"Assistência Técnica/Manut. Nivel 2 - "_s },
    { u"EXTIN_N2X"_s, u"-SRV-N2P"_s, u"Assistência Técnica/Pintura - "_s },
    { u"EXTIN_N3"_s, u"-SRV-N3"_s, u"Assistência Técnica/Pintura/Teste - "_s },
    { u"EXTIN_N1_IT"_s, u"-SRV-INSP"_s, u"Inspeção Técnica - "_s },
    { u"EXTIN_N2_GRT"_s, u"-SRV-N2G"_s, u"Garantia N2 - "_s },
};

// The columns every service child takes in place of the serviced product's: no bill of
// materials or confection, the dates of now, a short code of its own, its code, description
// (120) and alias (80).
Sobrescritas sobrescritas_de_servico(const QString& codigo, const QString& descricao)
{
    // Expressions with nothing to bind. Their text goes into the SQL as it stands.
    const Valor_Copia nulo { u"NULL"_s, {} };
    const Valor_Copia agora { u"GETDATE()"_s, {} };
    // Keys are lower case because inserir_copia looks columns up by lower-cased name. Callers add
    // their own link columns on top of this set.
    return {
        { u"prod_prmo_fkey"_s, nulo },
        { u"prod_prco_fkey"_s, nulo },
        { u"prod_regi_date"_s, agora },
        { u"prod_upda_date"_s, agora },
        { u"prod_codigo_resumido"_s, { u"dbo.Fc_KYX_GetProd_Codigo_Resumido()"_s, {} } },
        { u"prod_bar__code"_s, { u"?"_s, { codigo } } },
        { u"prod_desc"_s, { u"?"_s, { core::cortar(descricao, 120) } } },
        { u"prod_alia"_s, { u"?"_s, { core::cortar(descricao, 80) } } },
    };
}

// Refreshes the code, description (120), alias (80) and, when given, the unit of a child.
void atualizar_servico(const QString& chave, const QString& codigo, const QString& descricao,
                       const QString& unidade = {})
{
    // Refreshes the short fields only. The other columns keep what the child was copied with.
    QString sql = u"UPDATE Product SET prod_bar__code = ?, prod_desc = ?, prod_alia = ?"_s;
    QVariantList valores { codigo, core::cortar(descricao, 120), core::cortar(descricao, 80) };
    // The default null unit leaves prod_unit untouched. An empty but non-null text would still be
    // written.
    if (!unidade.isNull()) {
        sql += u", prod_unit = ?"_s;
        valores << unidade;
    }
    sql += u" WHERE prod_pkey = ?"_s;
    // The key binds the WHERE mark, which is the last one.
    valores << chave;
    mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adExecuteNoRecords, valores);
}

// Builds one SELECT that joins an EXISTS over each check with OR. It returns 1 when any dependent
// row exists and 0 otherwise. Each check has one "?", so the caller binds the product key once per
// check.
QString consulta_em_uso()
{
    QStringList partes;
    for (const QString& consulta : kEm_Uso_Por)
        partes << u"EXISTS ("_s + consulta + u')';
    return u"SELECT CASE WHEN "_s + partes.join(u" OR "_s) + u" THEN 1 ELSE 0 END"_s;
}

} // namespace

Cls_Product::~Cls_Product()
{
    // Released in the order in which they were made.
    DirectSell.reset();
    Product_Price.reset();
    Confection.reset();
    Mount.reset();
    Techinical.reset();
}

// Creates or refreshes one child per variant of the parent's template, all inside one transaction
// level.
void Cls_Product::Gerar_Grade(const QString& sPai_Prod_Pkey)
{
    // Reads the parent columns that the children inherit or are refreshed from.
    const auto pai = mod_Coletor::Executar_SQL(
        u"SELECT prod_pkey, prod_bar__code, prod_desc, prod_alia, prod_desc_ecf, prod_fisc_clas, prod_fact_fkey, "
        u"prod_fal3_fkey, prod_sell_price, prod_gain_perc, prod_progr_id, prod_grade_pai_prod_fkey "
        u"FROM Product WHERE prod_pkey = ?"_s,
        nullptr, mod_Coletor::adOptionUnspecified, { sPai_Prod_Pkey });
    // An unknown parent key writes nothing.
    if (pai.eof())
        return;
    const QVariant progr_id = pai.fields(u"prod_progr_id"_s);
    // Only a product that names a template and is not itself a grade child produces a grade. A
    // blank template, or a set parent link, returns without writing.
    if (aparado(progr_id).isEmpty() || !aparado(pai.fields(u"prod_grade_pai_prod_fkey"_s)).isEmpty())
        return;
    // No levels, or no taking-part rows, leaves nothing to create.
    const QList<Variante> variantes = variantes_da_grade(progr_id);
    if (variantes.isEmpty())
        return;

    const QString chave_pai = pai.fields(u"prod_pkey"_s).toString();
    const QString codigo_pai = aparado(pai.fields(u"prod_bar__code"_s));
    const QString desc_pai = pai.fields(u"prod_desc"_s).isNull() ? QString() : pai.fields(u"prod_desc"_s).toString();
    // The alias is cut to 240 characters, the same limit as the child description.
    const QString alias = core::cortar(aparado(pai.fields(u"prod_alia"_s)), 240);
    const QString desc_ecf = aparado(pai.fields(u"prod_desc_ecf"_s));
    const QString fisc_clas = aparado(pai.fields(u"prod_fisc_clas"_s));
    const QString fabricante = aparado(pai.fields(u"prod_fact_fkey"_s));
    const QString familia = aparado(pai.fields(u"prod_fal3_fkey"_s));
    // Price and markup are normalised through two-decimal SQL number text and read back. They are
    // used only when the setting allows price refresh.
    const double preco = mod_Coletor::Numero_Texto_SQL(pai.fields(u"prod_sell_price"_s), 2).toDouble();
    const double margem = mod_Coletor::Numero_Texto_SQL(pai.fields(u"prod_gain_perc"_s), 2).toDouble();
    // Price refresh is on only when the setting reads exactly "1".
    const bool atualiza_preco = mod_Coletor::Ler_Setting(u"ERP_GRADE_UPT_PRECO"_s) == u"1"_s;

    // Every change of the grade, or none: leaving the block by an error rolls the level back.
    mod_Coletor::NivelTransacao nivel(u"Cls_Product.Gerar_Grade()"_s);
    {
        QStringList colunas; // read once, at the first new child
        for (const Variante& v : variantes) {
            // E.g. parent code "CAM" and variant code " AZ" give "CAMAZ". The description is the
            // parent description, one space and the trimmed variant description, cut to 240.
            const QString codigo = codigo_pai + v.codigo.trimmed();
            const QString descricao = core::cortar(desc_pai + u' ' + v.descricao.trimmed(), 240);

            QString filho;
            // Three lookups, and the first hit wins. First, a single-level variant by its template
            // row under this parent. Next, the child's code under this parent. Last, a product
            // with that code and no parent at all.
            if (v.id != u"X"_s)
                filho = primeira_chave(u"SELECT TOP 1 prod_pkey FROM Product WHERE prod_pgdsd_id = ? AND "
                                       u"prod_grade_pai_prod_fkey = ?"_s,
                                       { v.id.toLongLong(), chave_pai });
            if (filho.isEmpty())
                filho = primeira_chave(u"SELECT TOP 1 prod_pkey FROM Product WHERE prod_bar__code = ? AND "
                                       u"prod_grade_pai_prod_fkey = ?"_s,
                                       { codigo, chave_pai });
            if (filho.isEmpty())
                filho = primeira_chave(u"SELECT TOP 1 prod_pkey FROM Product WHERE prod_bar__code = ? AND "
                                       u"prod_grade_pai_prod_fkey IS NULL"_s,
                                       { codigo });

            // An existing child is refreshed from the parent's descriptive and fiscal columns.
            // Price and markup are refreshed only when the setting asks for it.
            if (!filho.isEmpty()) {
                QString sql
                    = u"UPDATE Product SET prod_bar__code = ?, prod_desc = ?, prod_alia = ?, prod_desc_ecf = ?, "
                      u"prod_fisc_clas = ?, prod_fact_fkey = ?, prod_fal3_fkey = ?"_s;
                QVariantList valores { codigo, descricao, alias, desc_ecf, fisc_clas, fabricante, familia };
                if (atualiza_preco) {
                    sql += u", prod_sell_price = ?, prod_gain_perc = ?"_s;
                    valores << preco << margem;
                }
                sql += u" WHERE prod_pkey = ?"_s;
                valores << filho;
                mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adExecuteNoRecords, valores);
                // The child's distributor rows are removed so that the copy after the branch gives
                // it exactly the parent's set rather than adding to the old rows.
                mod_Coletor::Executar_SQL(u"DELETE FROM Distributor_Product WHERE disp_prod_fkey = ?"_s, nullptr,
                                          mod_Coletor::adExecuteNoRecords, { filho });
            } else {
                // The column list is read lazily at the first new child and reused for the rest.
                if (colunas.isEmpty())
                    colunas = colunas_do_produto();
                const Valor_Copia nulo { u"NULL"_s, {} };
                const Valor_Copia agora { u"GETDATE()"_s, {} };
                // The new child inherits every other parent column. The overrides clear its bill
                // and confection links and set both dates to now. They give it a new short code
                // and link it to the parent. They record the template row (NULL for combinations)
                // and clear the template and extinguisher grade columns, so a child never produces
                // a grade of its own.
                filho = inserir_copia(
                    colunas, chave_pai,
                    {
                        { u"prod_prmo_fkey"_s, nulo },
                        { u"prod_prco_fkey"_s, nulo },
                        { u"prod_regi_date"_s, agora },
                        { u"prod_upda_date"_s, agora },
                        { u"prod_codigo_resumido"_s, { u"dbo.Fc_KYX_GetProd_Codigo_Resumido()"_s, {} } },
                        { u"prod_bar__code"_s, { u"?"_s, { codigo } } },
                        { u"prod_desc"_s, { u"?"_s, { descricao } } },
                        { u"prod_alia"_s, { u"?"_s, { alias } } },
                        { u"prod_grade_pai_prod_fkey"_s, { u"?"_s, { chave_pai } } },
                        { u"prod_pgdsd_id"_s, v.id == u"X"_s ? nulo : Valor_Copia { u"?"_s, { v.id.toLongLong() } } },
                        { u"prod_progr_id"_s, nulo },
                        { u"prod_extin_grade_prod_fkey"_s, nulo },
                        { u"prod_extin_grade_oper_fkey"_s, nulo },
                    });
            }
            // Runs in both branches. It copies every distributor row of the parent to the child,
            // keeping reference and description.
            mod_Coletor::Executar_SQL(u"INSERT INTO Distributor_Product (disp_prod_fkey, disp_dist_fkey, disp_refe, "
                                      u"disp_prod_desc) SELECT ?, disp_dist_fkey, disp_refe, disp_prod_desc "
                                      u"FROM Distributor_Product WHERE disp_prod_fkey = ?"_s,
                                      nullptr, mod_Coletor::adExecuteNoRecords, { filho, chave_pai });
        }
    }
    // Commits only after every variant has been handled. An error on any variant leaves none of
    // the grade written.
    nivel.commit();
}

// Finds or creates the service child and the charge child of an extinguisher for one service
// operation. It returns their keys through the out parameters.
bool Cls_Product::Extin_Create_Or_Get_Grade(const QString& sProd_Pkey, QString& sOper_Pkey,
                                            const QString& sCust_Pkey_Specific, QString& sRET_Prod_Pkey,
                                            QString& sRET_Service_Pkey)
{
    Q_UNUSED(sCust_Pkey_Specific)
    QStringList valores_settings;
    // Setting values are read upper-cased, in table order, so their indices match
    // kServicos_Extintor.
    for (const Servico_Extintor& s : kServicos_Extintor)
        valores_settings << mod_Coletor::Ler_Setting(s.setting).toUpper();
    // The caller's operation key is normalised in place: upper case with braces removed, e.g.
    // "{ab-12}" becomes "AB-12". It then compares equal to the upper-cased setting values.
    sOper_Pkey = sOper_Pkey.toUpper().remove(u'{').remove(u'}');
    // Both outputs are cleared first, so a false return always leaves them empty.
    sRET_Prod_Pkey.clear();
    sRET_Service_Pkey.clear();
    // An operation that no setting names returns false before anything is read.
    const qsizetype servico = valores_settings.indexOf(sOper_Pkey);
    if (servico < 0)
        return false;

    // The LEFT JOIN keeps an extinguisher that has no agent; its agent column is then NULL.
    const auto extintor = mod_Coletor::Executar_SQL(
        u"SELECT p.prod_pkey, p.prod_bar__code, p.prod_desc, t.tage_desc FROM Product p LEFT JOIN "
        u"Extin_Tipo_Agente_Extintor t ON t.tage_pkey = p.prod_tage_fkey WHERE p.prod_pkey = ?"_s,
        nullptr, mod_Coletor::adOptionUnspecified, { sProd_Pkey });
    if (extintor.eof())
        return false;
    const QString chave = extintor.fields(0).toString();
    const QString codigo = aparado(extintor.fields(1));
    const QString descricao = aparado(extintor.fields(2));
    const QString agente = aparado(extintor.fields(3)).isEmpty() ? u"[AGENTE ??]"_s : extintor.fields(3).toString();

    // The operation row decides which of the two children are wanted.
    const auto operacao = mod_Coletor::Executar_SQL(u"SELECT oper_servico_prod_fkey, oper_os_extin_gera_produto "
                                                    u"FROM Operations_and_Activities WHERE oper_pkey = ?"_s,
                                                    nullptr, mod_Coletor::adOptionUnspecified, { sOper_Pkey });
    if (operacao.eof())
        return false;
    // A non-blank service product key on the operation asks for a service child. The
    // generate-product flag asks for a charge child.
    const bool tem_servico = !aparado(operacao.fields(0)).isEmpty();
    const bool tem_carga = operacao.fields(1).toBool();

    if (tem_servico) {
        // The index is valid here because indexOf ran over a list built from this same table.
        const Servico_Extintor& par = kServicos_Extintor[servico];
        const QString codigo_filho = codigo + par.sufixo;
        const QString descricao_filho = par.prefixo + descricao;
        // A service child is identified by its extinguisher, its operation and the service flag,
        // so each operation gets its own child.
        sRET_Service_Pkey = primeira_chave(u"SELECT TOP 1 prod_pkey FROM Product WHERE prod_extin_grade_prod_fkey = ? "
                                           u"AND prod_extin_grade_oper_fkey = ? AND prod_service = 1"_s,
                                           { chave, sOper_Pkey });
        if (sRET_Service_Pkey.isEmpty()) {
            // A new service child takes the common overrides plus its links, the literal unit 'SV'
            // and service flag 1.
            auto sobrescritas = sobrescritas_de_servico(codigo_filho, descricao_filho);
            sobrescritas.insert(u"prod_extin_grade_prod_fkey"_s, { u"?"_s, { chave } });
            sobrescritas.insert(u"prod_extin_grade_oper_fkey"_s, { u"?"_s, { sOper_Pkey } });
            sobrescritas.insert(u"prod_unit"_s, { u"'SV'"_s, {} });
            sobrescritas.insert(u"prod_service"_s, { u"1"_s, {} });
            sRET_Service_Pkey = inserir_copia(colunas_do_produto(), chave, sobrescritas);
            // Priced right after creation, once its extinguisher and operation links exist for the
            // price lookup to follow.
            Atualiza_Preco_Extin_Grade(sRET_Service_Pkey);
        } else {
            // An existing child is repriced, then its code, description and alias are refreshed.
            // No unit is passed, so its unit stays as it is.
            Atualiza_Preco_Extin_Grade(sRET_Service_Pkey);
            atualizar_servico(sRET_Service_Pkey, codigo_filho, descricao_filho);
        }
    }

    // The charge child is shared by every operation of the extinguisher. It is looked up and
    // stored with a NULL operation and service flag 0.
    if (tem_carga) {
        const QString codigo_filho = codigo + u"-CARGA"_s;
        // E.g. agent "PQS" and description "EXT 4KG" give "CARGA PQS - EXT 4KG", and the code is
        // the extinguisher's code followed by "-CARGA".
        const QString descricao_filho = u"CARGA "_s + agente + u" - "_s + descricao;
        sRET_Prod_Pkey = primeira_chave(u"SELECT TOP 1 prod_pkey FROM Product WHERE prod_extin_grade_prod_fkey = ? "
                                        u"AND prod_extin_grade_oper_fkey IS NULL AND prod_service = 0"_s,
                                        { chave });
        if (sRET_Prod_Pkey.isEmpty()) {
            auto sobrescritas = sobrescritas_de_servico(codigo_filho, descricao_filho);
            sobrescritas.insert(u"prod_extin_grade_prod_fkey"_s, { u"?"_s, { chave } });
            sobrescritas.insert(u"prod_extin_grade_oper_fkey"_s, { u"NULL"_s, {} });
            sobrescritas.insert(u"prod_service"_s, { u"0"_s, {} });
            sRET_Prod_Pkey = inserir_copia(colunas_do_produto(), chave, sobrescritas);
        } else {
            atualizar_servico(sRET_Prod_Pkey, codigo_filho, descricao_filho);
        }
    }
    // True when at least one kind of child was wanted. The key of a kind not wanted stays empty.
    return tem_servico || tem_carga;
}

// Sets a service child's sell price from the grade-service table for its extinguisher and its
// operation's service product.
void Cls_Product::Atualiza_Preco_Extin_Grade(const QString& sProd_Pkey)
{
    // Reads the child's extinguisher and, through its operation, the service product. Both are
    // NULL when the links are missing.
    const auto filho = mod_Coletor::Executar_SQL(
        u"SELECT c.prod_extin_grade_prod_fkey, o.oper_servico_prod_fkey FROM Product c LEFT JOIN "
        u"Operations_and_Activities o ON o.oper_pkey = c.prod_extin_grade_oper_fkey WHERE c.prod_pkey = ?"_s,
        nullptr, mod_Coletor::adOptionUnspecified, { sProd_Pkey });
    if (filho.eof())
        return;
    // Binding a NULL key matches no row, so a missing link leads to the zero-price case below.
    const auto preco_rs
        = mod_Coletor::Executar_SQL(u"SELECT pgsv_preco_venda FROM Product_Grade_Servico WHERE "
                                    u"pgsv_prod_fkey = ? AND pgsv_servico_prod_fkey = ?"_s,
                                    nullptr, mod_Coletor::adOptionUnspecified, { filho.fields(0), filho.fields(1) });
    // No price row, or a NULL price, counts 0, and 0 is written. So a child with no configured
    // price is set to price 0.
    const double preco = preco_rs.eof() || preco_rs.fields(0).isNull() ? 0.0 : preco_rs.fields(0).toDouble();
    // Only a negative configured price leaves the child's current price in place.
    if (preco < 0)
        return;
    mod_Coletor::Executar_SQL(u"UPDATE Product SET prod_sell_price = ? WHERE prod_pkey = ?"_s, nullptr,
                              mod_Coletor::adExecuteNoRecords, { preco, sProd_Pkey });
}

// Finds or creates the service child of a cylinder for one cylinder service, and returns its key.
bool Cls_Product::Cilindro_Create_Or_Get_Grade(const QString& sProd_Pkey, const QString& sExsrc_id,
                                               QString& sRET_Service_Pkey)
{
    // Cleared first, so a false return leaves it empty.
    sRET_Service_Pkey.clear();
    const auto cilindro = mod_Coletor::Executar_SQL(u"SELECT prod_pkey, prod_bar__code, prod_desc FROM Product "
                                                    u"WHERE prod_pkey = ?"_s,
                                                    nullptr, mod_Coletor::adOptionUnspecified, { sProd_Pkey });
    // The only false return: the cylinder row does not exist.
    if (cilindro.eof())
        return false;
    const QString chave = cilindro.fields(0).toString();
    const auto servico = mod_Coletor::Executar_SQL(u"SELECT exsrc_nome, exsrc_sigla, exsrc_unidade FROM "
                                                   u"Extin_Servico_Cilindro WHERE exsrc_id = ?"_s,
                                                   nullptr, mod_Coletor::adOptionUnspecified, { sExsrc_id });
    // Service fields are trimmed. An unknown service id gives an empty name, acronym and unit, and
    // the child is still made, e.g. description " - " followed by the cylinder description.
    const auto campo = [&servico](int i) { return servico.eof() ? QString() : aparado(servico.fields(i)); };
    const QString descricao = campo(0) + u" - "_s + aparado(cilindro.fields(2));
    const QString codigo = aparado(cilindro.fields(1)) + u'-' + campo(1);
    // A blank unit falls back to "SV".
    const QString unidade = campo(2).isEmpty() ? u"SV"_s : campo(2);

    // A service child is identified by its cylinder, its service id and the service flag.
    sRET_Service_Pkey = primeira_chave(u"SELECT TOP 1 prod_pkey FROM Product WHERE prod_cilin_grade_prod_fkey = ? "
                                       u"AND prod_cilin_exsrc_id = ? AND prod_service = 1"_s,
                                       { chave, sExsrc_id });
    if (sRET_Service_Pkey.isEmpty()) {
        auto sobrescritas = sobrescritas_de_servico(codigo, descricao);
        sobrescritas.insert(u"prod_cilin_grade_prod_fkey"_s, { u"?"_s, { chave } });
        sobrescritas.insert(u"prod_cilin_exsrc_id"_s, { u"?"_s, { sExsrc_id } });
        sobrescritas.insert(u"prod_unit"_s, { u"?"_s, { unidade } });
        sobrescritas.insert(u"prod_service"_s, { u"1"_s, {} });
        sRET_Service_Pkey = inserir_copia(colunas_do_produto(), chave, sobrescritas);
    } else {
        // The unit is always passed here, so an existing child also has its unit refreshed.
        atualizar_servico(sRET_Service_Pkey, codigo, descricao, unidade);
    }
    // True whenever the cylinder exists, whether the child was found or created.
    return true;
}

// Appends one row to the replacement-cost log, stamped with the user, the source, the build and
// the memo.
void Cls_Product::Gerar_Log_Custo_Reposicao(const QString& sProd_Pkey, double dNovo_Custo, QString& sFonte,
                                            const QString& sMemo)
{
    // May rewrite the caller's sFonte to the default source.
    const QString fonte = fonte_do_log(sFonte);
    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.AddNew(u"Produto_Custo_Log"_s);
    rec.Fd(u"prclg_prod_fkey"_s, sProd_Pkey, Fd_Text);
    // Written as an expression rather than a value, so the server's clock stamps the row.
    rec.Fd(u"prclg_data"_s, u"GETDATE()"_s, Fd_Raw);
    // The log always names the program's current default user.
    rec.Fd(u"prclg_cuse_fkey"_s, mod_Coletor::USUARIO_PADRAO, Fd_Text);
    rec.Fd(u"prclg_custo"_s, dNovo_Custo, Fd_Double);
    rec.Fd(u"prclg_fonte"_s, fonte, Fd_Text);
    rec.Fd(u"prclg_build"_s, texto_build(), Fd_Text);
    // The memo is trimmed; an all-blank memo is stored as empty text.
    rec.Fd(u"prclg_observacoes"_s, sMemo.trimmed(), Fd_Text);
    rec.CreateSQL();
    mod_Coletor::Executar_SQL(rec);
}

// Same shape as the cost log, plus the number of the price list that changed.
void Cls_Product::Gerar_Log_Preco_Venda(const QString& sProd_Pkey, double dNovo_Preco, qint16 iNumero_Lista,
                                        QString& sFonte, const QString& sMemo)
{
    const QString fonte = fonte_do_log(sFonte);
    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.AddNew(u"Produto_Preco_Log"_s);
    rec.Fd(u"prplg_prod_fkey"_s, sProd_Pkey, Fd_Text);
    rec.Fd(u"prplg_data"_s, u"GETDATE()"_s, Fd_Raw);
    rec.Fd(u"prplg_cuse_fkey"_s, mod_Coletor::USUARIO_PADRAO, Fd_Text);
    rec.Fd(u"prplg_preco"_s, dNovo_Preco, Fd_Double);
    // The list number goes in as an integer column.
    rec.Fd(u"prplg_lista"_s, iNumero_Lista, Fd_Integer);
    rec.Fd(u"prplg_fonte"_s, fonte, Fd_Text);
    rec.Fd(u"prplg_build"_s, texto_build(), Fd_Text);
    rec.Fd(u"prplg_observacoes"_s, sMemo.trimmed(), Fd_Text);
    rec.CreateSQL();
    mod_Coletor::Executar_SQL(rec);
}

void Cls_Product::Get_Sql_Duplicate(const QString& sProd_Pkey, QString& sSql_New_Insert, QString& sSql_New_Select)
{
    Q_UNUSED(sProd_Pkey) // bound by the caller at the select's "?"
    // Read at every call, so that a column added to the table later is copied as well.
    const QString colunas = colunas_do_produto().join(u", "_s);
    // Both halves list the same columns in the same order, so each value lands in its own column,
    // the key column included. The caller joins the two halves and binds the source key at the
    // final "?".
    sSql_New_Insert = u"INSERT INTO Product ("_s + colunas + u") "_s;
    sSql_New_Select = u" SELECT "_s + colunas + u" FROM Product WHERE prod_pkey = ?"_s;
}

// Tells whether a quantity may be fractional for the product with this code. It is true when no
// product has the code, or when its unit is unknown or not flagged integer-only. Otherwise only
// whole values pass, e.g. 3.0 passes and 2.5 fails. With several products sharing the code, the
// first row decides.
bool Cls_Product::Get_Aceita_Qtde_Fracionada_ByCode(const QString& sCodigo, double dValor)
{
    const auto rs = mod_Coletor::Executar_SQL(u"SELECT u.unme_only_int FROM Product p LEFT JOIN Unit_Measure u ON "
                                              u"p.prod_unit = u.unme_pkey WHERE p.prod_bar__code = ?"_s,
                                              nullptr, mod_Coletor::adOptionUnspecified, { sCodigo.trimmed() });
    if (rs.eof())
        return true;
    const QVariant so_inteiro = rs.fields(0);
    if (so_inteiro.isNull() || !so_inteiro.toBool())
        return true;
    return std::trunc(dValor) == dValor;
}

bool Cls_Product::Delete(QString sProd_Pkey, QString& sErr_Msg)
{
    try {
        // A failure leaves the block and rolls the level back before it is told.
        mod_Coletor::NivelTransacao nivel(u"Cls_Product.Delete()"_s);
        // One round trip for all checks. The same key is bound once per check.
        const auto em_uso = mod_Coletor::Executar_SQL(consulta_em_uso(), nullptr, mod_Coletor::adOptionUnspecified,
                                                      QVariantList(kEm_Uso_Por.size(), sProd_Pkey));
        // An empty result or 0 means nothing refers to the product. Any other value blocks the
        // deletion with the fixed message.
        if (!em_uso.eof() && em_uso.fields(0).toInt() != 0) {
            // Nothing was written: the level ends as it began.
            nivel.commit();
            sErr_Msg = kEm_Uso;
            return false;
        }
        // Runs in the listed order with the same single key. Reservations go before the stock rows
        // they point to, and the Product row is deleted last.
        for (const QString& sql : kExclusao)
            mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adExecuteNoRecords, { sProd_Pkey });
        nivel.commit();
        return true;
    } catch (const platform::Error& e) {
        // Only platform::Error is caught and turned into a message. Any other exception propagates
        // to the caller.
        sErr_Msg = e.description();
        return false;
    }
}

// Substitutes the placeholders into the caller's formula, evaluates it and returns the result
// shaped by sFormato.
double Cls_Product::Resolver_Formula(const QList<Cls_Dicionario>& objCol_Dicionario, QString& sFormula,
                                     const QString& sFormato)
{
    // Each non-empty placeholder is replaced everywhere it occurs, case-sensitively and in list
    // order, by its value written as two-decimal SQL text and made an operand. The caller's
    // sFormula keeps the substituted text. Because replacement follows list order, a placeholder
    // that is a prefix of another (e.g. "CUSTO" before "CUSTO2") splits the longer one.
    for (const Cls_Dicionario& item : objCol_Dicionario)
        if (!item.Texto.isEmpty())
            sFormula.replace(item.Texto, products::operando_formula(mod_Coletor::Numero_Texto_SQL(item.Valor, 2)),
                             Qt::CaseSensitive);
    QString erro;
    // A formula that cannot be evaluated gives an empty result and fills the error text.
    const auto valor = products::avaliar_formula(sFormula, &erro);
    // The message quotes the formula after substitution, so the values that were used show up in
    // it.
    if (!valor)
        throw platform::Error(-1, u"Cls_Product.Resolver_Formula()"_s,
                              u"Não foi possível calcular a fórmula \"%1\": %2."_s.arg(sFormula, erro));
    // The value passes through the caller's format and then through two-decimal SQL text before it
    // is read back as a double.
    return mod_Coletor::Numero_Texto_SQL(products::formatar_numero(*valor, sFormato), 2).toDouble();
}

// Returns the unit cost from the latest purchase entry of the product up to a date. The cost can
// be recomputed from the entry's amounts instead of the stored one.
double Cls_Product::Get_Custo_Ultima_Entrada(const QString& sProd_Pkey, const QDate& dData_Referencia,
                                             QString* sRET_Nota, bool bRecalcular_Custo, bool bDescontar_ICMS)
{
    // Cleared first, so it stays empty when no entry is found.
    if (sRET_Nota)
        sRET_Nota->clear();
    // Only movement types flagged as purchase count. The reference day is bound at 23:59:59, so
    // entries during that whole day qualify. The filter is on the entry date, and the latest entry
    // is chosen by document date.
    const auto rs = mod_Coletor::Executar_SQL(
        u"SELECT TOP 1 fiit_unit_cust, fiin_code, fiit_qty, fiit_unit_pric, fiit_icms_valor, fiit_fret_rate, "
        u"fiit_fina_rate, fiit_segu_rate, fiit_desc_rate, fiit_subst_trib_rate "
        u"FROM fiscal_document_in_item "
        u"INNER JOIN Fiscal_Document_In ON fiit_fiin_fkey = fiin_pkey "
        u"INNER JOIN Moviment_Type ON fiin_moty_fkey = moty_pkey "
        u"WHERE moty_compra = 1 "
        u"    AND fiin_in___date <= ?"
        u"    AND fiit_prod_fkey = ? "
        u"ORDER BY fiin_date DESC"_s,
        nullptr, mod_Coletor::adOptionUnspecified, { QDateTime(dData_Referencia, QTime(23, 59, 59)), sProd_Pkey });
    // No purchase entry gives 0 and leaves the note empty.
    if (rs.eof())
        return 0;
    const auto numero
        = [&rs](const QString& campo) { return rs.fields(campo).isNull() ? 0.0 : rs.fields(campo).toDouble(); };
    // The stored unit cost, normalised through two-decimal text. It is returned unless a
    // recomputation replaces it.
    const double custo_gravado = mod_Coletor::Numero_Texto_SQL(rs.fields(u"fiit_unit_cust"_s), 2).toDouble();
    double resultado = custo_gravado;
    const double qtde = numero(u"fiit_qty"_s);
    // A line without quantity has no unit cost to recompute: its stored one stands.
    if (bRecalcular_Custo && qtde != 0) {
        // Unit price times quantity, plus freight, finance, insurance and tax-substitution
        // amounts, minus the discount. NULL amounts count 0. E.g. price 10, quantity 4, freight 2
        // and discount 1 give (40 + 2 - 1) / 4 = 10.25. The result is not rounded.
        double total = numero(u"fiit_unit_pric"_s) * qtde + numero(u"fiit_fret_rate"_s) + numero(u"fiit_fina_rate"_s)
            + numero(u"fiit_segu_rate"_s) - numero(u"fiit_desc_rate"_s) + numero(u"fiit_subst_trib_rate"_s);
        if (bDescontar_ICMS)
            total -= numero(u"fiit_icms_valor"_s);
        resultado = total / qtde;
    }
    // The entry's document number, trimmed, is set only when an entry was found.
    if (sRET_Nota)
        *sRET_Nota = aparado(rs.fields(u"fiin_code"_s));
    return resultado;
}

// Averages the unit price of the product's entry lines, optionally only within a document-date
// range.
Currency Cls_Product::get_AveragePrice(const QString& sProd_Pkey, const QDateTime& dtDataInicial,
                                       const QDateTime& dtDataFinal)
{
    // 1899-12-30 is the zero of OLE Automation dates. Here it stands for "no date".
    const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    // Drops seconds and milliseconds. An invalid date becomes the zero date.
    const auto ao_minuto = [&zero](const QDateTime& d) {
        if (!d.isValid())
            return zero;
        return QDateTime(d.date(), QTime(d.time().hour(), d.time().minute()));
    };
    QString sql = u"select avg(fiit_unit_pric) as total from fiscal_document_in_item"
                  u" inner join fiscal_document_in on fiin_pkey = fiit_fiin_fkey"
                  u" where fiit_prod_fkey = ?"_s;
    QVariantList valores { sProd_Pkey };
    // The range applies only when the start is later than the zero date. The end is truncated to
    // the minute in the same way.
    if (ao_minuto(dtDataInicial) > zero) {
        sql += u" and fiin_date between ? and ?"_s;
        valores << ao_minuto(dtDataInicial) << ao_minuto(dtDataFinal);
    }
    const auto rs = mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, valores);
    const QVariant media = rs.eof() ? QVariant() : rs.fields(u"Total"_s);
    // No rows give a NULL average, which returns a default Currency.
    if (media.isNull() || !media.isValid())
        return {};
    // Shown with two decimals (rounded), then read back.
    return Currency::from_text(
        mod_Coletor::Numero_Texto_SQL(QString::number(mod_Coletor::Arredondar(media.toDouble(), 2), 'f', 2), 2));
}

// Picks the price list for a customer and product. Precedence: a contract price, then the customer
// type's mandatory list, then the first matching criterion, then the customer's own default list.
bool Cls_Product::Possui_Lista_Preco_Especifica(const QString& sCust_Pkey, const QString& sProd_Pkey,
                                                const QString& sFilial, qint16& iRET_Lista_Preco,
                                                bool& bRET_Lista_Obrigatoria, QString& sRET_Mensagem_Erro)
{
    sRET_Mensagem_Erro.clear();
    // -1 means no list was chosen. Obligation and message start cleared.
    iRET_Lista_Preco = -1;
    bRET_Lista_Obrigatoria = false;

    const auto contrato_rs = mod_Coletor::Executar_SQL(
        u"SELECT TOP 1 cupr_pric FROM Customer_Price WHERE cupr_prod_fkey = ? AND cupr_cust_fkey = ?"_s, nullptr,
        mod_Coletor::adOptionUnspecified, { sProd_Pkey, sCust_Pkey });
    const double contrato
        = contrato_rs.eof() ? 0.0 : mod_Coletor::Numero_Texto_SQL(contrato_rs.fields(0), 2).toDouble();
    // A positive contract price wins. List 0 stands for that contract price.
    if (contrato > 0) {
        iRET_Lista_Preco = 0;
        return true;
    }

    // The inner join means a customer without a type is not found, and the function returns false.
    // A NULL type list reads as 0.
    const auto cliente = mod_Coletor::Executar_SQL(
        u"SELECT cust_consumidor_final, cust_stat, cust_lista_padrao, ISNULL(cuty_lista_padrao,0) AS cuty_lista_padrao "
        u"FROM Customer "
        u"INNER JOIN Customer_Type ON cust_cuty_fkey = cuty_pkey "
        u"WHERE cust_pkey = ?"_s,
        nullptr, mod_Coletor::adOptionUnspecified, { sCust_Pkey });
    if (cliente.eof())
        return false;
    const int lista_tipo = cliente.fields(u"cuty_lista_padrao"_s).toInt();
    // A positive type list is returned as mandatory.
    if (lista_tipo > 0) {
        iRET_Lista_Preco = qint16(lista_tipo);
        bRET_Lista_Obrigatoria = true;
        return true;
    }

    const QVariant final = cliente.fields(u"cust_consumidor_final"_s);
    // The customer counts as an ICMS contributor unless flagged as final consumer. A NULL flag
    // counts as contributor.
    const bool contribuinte = !(!final.isNull() && final.toBool());
    QString uf = aparado(cliente.fields(u"cust_stat"_s));
    const QVariant padrao = cliente.fields(u"cust_lista_padrao"_s);
    const int lista_cliente = padrao.isNull() ? 0 : padrao.toInt();

    // Only for the database named in the condition does a customer with no UF take the company's
    // UF.
    if (mod_Coletor::gsDatabase_Name.toUpper() == u"BELQON_DORVIA"_s && uf.isEmpty())
        uf = mod_Coletor::gsUF_Empresa;
    // A blank UF that is left over ends with a message and false.
    if (uf.isEmpty()) {
        sRET_Mensagem_Erro = u"O cliente está sem UF definida, não sendo permitido conforme as configurações atuais."_s;
        return false;
    }

    // In the UF column, 'I' matches both cases, 'D' only a customer in the company's UF, 'F' only
    // one outside it, or the exact UF. In the contributor column, 'I' matches both, 'S' only
    // contributors and 'N' only non-contributors. The branch must be blank or equal to sFilial.
    const QString sql = u"SELECT crtpv_lista_preco, crtpv_lista_obrigatoria "
                        u"FROM Criterios_Lista_Preco "
                        u"WHERE "_s
        + (uf == mod_Coletor::gsUF_Empresa ? u"crtpv_uf IN ('I', 'D', ?)"_s : u"crtpv_uf IN ('I', 'F', ?)"_s)
        + u" AND "_s
        + (contribuinte ? u"crtpv_contribuinte_icms IN ('I', 'S')"_s : u"crtpv_contribuinte_icms IN ('I', 'N')"_s)
        + u" AND "_s + u"ISNULL(crtpv_filial, '') IN ('', ?)"_s;
    auto criterios = mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, { uf, sFilial });
    // There is no ORDER BY, so the first row with a non-NULL list wins, in the order the server
    // returns the rows.
    for (; !criterios.eof(); criterios.move_next()) {
        const QVariant lista = criterios.fields(u"crtpv_lista_preco"_s);
        if (lista.isNull())
            continue;
        const QVariant obrigatoria = criterios.fields(u"crtpv_lista_obrigatoria"_s);
        iRET_Lista_Preco = qint16(lista.toInt());
        bRET_Lista_Obrigatoria = !obrigatoria.isNull() && obrigatoria.toBool();
        return true;
    }

    // The customer's own default list is the last resort and is never mandatory.
    if (lista_cliente > 0) {
        iRET_Lista_Preco = qint16(lista_cliente);
        return true;
    }
    // False with no message: the caller decides what no list means.
    return false;
}

// Changes one contract price and records the old and new values in its history, in one transaction
// level.
void Cls_Product::Atualiza_Preco_Contrato(const QString& sCupr_Pkey, double dNovo_Preco)
{
    const QString origem = u"Cls_Product.Atualiza_Preco_Contrato()"_s;
    mod_Coletor::NivelTransacao nivel(origem);
    // The price before the change is read under the row's lock, so that a change made at the same
    // moment by another terminal is either before this one in the history or after it.
    const auto atual
        = mod_Coletor::Executar_SQL(u"SELECT * FROM Customer_Price WITH (UPDLOCK, HOLDLOCK) WHERE cupr_pkey = ?"_s,
                                    nullptr, mod_Coletor::adOptionUnspecified, { sCupr_Pkey });
    // A missing contract row writes nothing and raises no error. The level closes empty.
    if (atual.eof()) {
        nivel.commit();
        return;
    }
    const QVariant preco_antigo = atual.fields(u"cupr_pric"_s);

    Cls_Record rec;
    rec.setDatabaseType(2);
    // The key is bound after the record's own parameters because the WHERE mark comes after the
    // SET marks.
    rec.Edit(u"Customer_Price"_s, u"WHERE cupr_pkey = ?"_s);
    rec.Fd(u"cupr_pric"_s, dNovo_Preco, Fd_Double);
    rec.CreateSQL();
    // Filled by Executar_SQL with the number of rows the update touched.
    qint64 linhas = 0;
    mod_Coletor::Executar_SQL(rec.SQL(), &linhas, mod_Coletor::adExecuteNoRecords,
                              rec.parameters() + QVariantList { sCupr_Pkey });
    // Throwing here leaves the level uncommitted, so no history row is written for a price that
    // was not changed.
    if (linhas < 1)
        throw platform::Error(-1, origem, u"O preço de contrato não foi alterado."_s);

    Cls_Record hist;
    hist.setDatabaseType(2);
    hist.AddNew(u"Customer_Price_History"_s);
    // The history key is generated by the server.
    hist.Fd(u"cprh_pkey"_s, u"NEWID()"_s, Fd_Raw);
    hist.Fd(u"cprh_cupr_fkey"_s, sCupr_Pkey, Fd_Text);
    // A NULL old price is recorded as 0.
    hist.Fd(u"cprh_preco_antigo"_s, preco_antigo.isNull() ? QVariant(0.0) : QVariant(preco_antigo.toDouble()),
            Fd_Double);
    hist.Fd(u"cprh_novo_preco"_s, dNovo_Preco, Fd_Double);
    hist.Fd(u"cprh_cuse_fkey"_s, mod_Coletor::USUARIO_PADRAO, Fd_Text);
    hist.Fd(u"cprh_regi_date"_s, u"GETDATE()"_s, Fd_Raw);
    hist.CreateSQL();
    mod_Coletor::Executar_SQL(hist, nullptr, mod_Coletor::adExecuteNoRecords);
    // The update and the history row take effect together.
    nivel.commit();
}

namespace {

// A text (none when null) and a position (none when negative) on the caller's progress, then
// the events that let its screen repaint.
void mostrar(core::Progresso& progresso, const QString& texto, int posicao = -1)
{
    if (!texto.isNull())
        progresso.definir_texto(texto);
    if (posicao >= 0)
        progresso.definir_valor(posicao);
    // Called at every progress update, so the screen stays responsive during the long runs.
    QCoreApplication::processEvents();
}

// The progress runs over the kits; with none it still has a length, so that it can end full.
int iniciar_progresso(core::Progresso& progresso, qsizetype kits)
{
    // E.g. 0 kits give a maximum of 1, so setting the final position to that maximum fills the
    // bar.
    const int maximo = std::max(int(kits), 1);
    progresso.definir_maximo(maximo);
    return maximo;
}

// The bill-of-materials tree as the level run reads it, once: the kits and the items of bills.
class ArvoreNiveis
{
public:
    // Products with a bill; items of bills whose product exists.
    void kit(const QString& produto, const QString& bill) { m_kits.push_back({ produto, bill }); }
    // Every item is listed under its bill. An item that has its own bill is also listed as a
    // sub-assembly of that bill.
    void item(const QString& bill, const QString& produto, bool produto_tem_bill)
    {
        m_itens_do_bill[bill].push_back(produto);
        if (produto_tem_bill)
            m_itens_com_bill[bill].push_back(produto);
    }

    // The number of kits, which sets the progress length and the range of calcular_kit.
    qsizetype quantos_kits() const { return m_kits.size(); }

    // Must run after every kit and item call and before calcular_kit. It marks each sub-assembly
    // of a kit's bill as a level-1 entry. For each item of a kit's bill, it records that kit's
    // product as a parent.
    void preparar()
    {
        for (const auto& [produto, bill] : m_kits) {
            for (const QString& c : m_itens_com_bill.value(bill))
                m_entrada.insert(c);
            if (!bill.isEmpty())
                for (const QString& i : m_itens_do_bill.value(bill))
                    m_pais[i].push_back(produto);
        }
    }

    // The levels of the items of the k-th kit's bill, and of everything above them.
    void calcular_kit(qsizetype k)
    {
        // Levels are cached across calls, so a later kit reuses what earlier kits computed and
        // only walks products that are new.
        for (const QString& i : m_itens_do_bill.value(m_kits[k].second))
            nivel(i);
    }

    // Products never reached are absent. Reached products whose level is 0 are present with 0.
    const QHash<QString, int>& niveis() const { return m_nivel; }
    // The products caught in cycles, each once, in the order they were found.
    const QStringList& ciclo() const { return m_ciclo; }

private:
    // The deepest depth at which the descent reaches the product: 1 where a kit's bill holds it
    // as a sub-assembly, one more than any reached product whose bill holds it.
    int nivel(const QString& p)
    {
        // A cached level is returned without walking again.
        if (const auto it = m_nivel.constFind(p); it != m_nivel.constEnd())
            return *it;
        // A product already on the descent path means a cycle. Every product from its first
        // occurrence to the top of the path is recorded once. The branch gives 0, which callers
        // ignore because only levels of 1 or more count.
        if (const qsizetype na_pilha = m_pilha.indexOf(p); na_pilha >= 0) {
            for (qsizetype i = na_pilha; i < m_pilha.size(); ++i)
                if (!m_ciclo.contains(m_pilha[i]))
                    m_ciclo << m_pilha[i];
            return 0; // the cycle stops this branch
        }
        m_pilha.push_back(p);
        // An entry starts at 1. Any other product starts at 0 and gets a level only through a
        // parent that has one.
        int melhor = m_entrada.contains(p) ? 1 : 0;
        // E.g. top kit K holds sub-assembly S, and S's bill holds part P. K is in no bill, so K is
        // 0. S is an entry under K, so S is 1. P's parent S is 1, so P is 2. A plain part held
        // directly by K stays 0.
        for (const QString& pai : m_pais.value(p)) {
            const int n = nivel(pai);
            if (n >= 1)
                melhor = std::max(melhor, n + 1);
        }
        // Popped before caching, so the path only ever holds the current descent.
        m_pilha.pop_back();
        m_nivel.insert(p, melhor);
        return melhor;
    }

    // Kit product and its bill key, in load order. calcular_kit indexes this list.
    std::vector<std::pair<QString, QString>> m_kits;
    // Bill key to the products of its items, in item order.
    QHash<QString, QStringList> m_itens_do_bill;
    // Bill key to those of its items that have a bill of their own.
    QHash<QString, QStringList> m_itens_com_bill;
    // Item product to the kit products whose bills hold it.
    QHash<QString, QStringList> m_pais;
    // Products that can start at level 1.
    QSet<QString> m_entrada;
    // Computed levels; this is the memo that nivel consults first.
    QHash<QString, int> m_nivel;
    // The current descent path, used to detect cycles.
    QStringList m_pilha;
    // Cycle members, without duplicates.
    QStringList m_ciclo;
};

// Lists 1 to 4 that the kit re-costing reprices: price column and markup column.
const std::pair<QString, QString> kListas_Kit[] = {
    { u"prod_sell_price"_s, u"prod_gain_perc"_s },
    { u"prod_sell_pric2"_s, u"prod_gain_per2"_s },
    { u"prod_sell_pric3"_s, u"prod_gain_per3"_s },
    { u"prod_sell_pric4"_s, u"prod_gain_per4"_s },
};

} // namespace

// Recomputes the tree level of every product from the whole bill-of-materials graph and writes the
// levels in one transaction level. Returns false when a cycle was found.
bool Cls_Product::Calculate_Tree_Level(core::Progresso& objPan_Progress_Bar)
{
    mostrar(objPan_Progress_Bar, u"Preparando..."_s, 0);
    ArvoreNiveis arvore;
    // Every product with a non-NULL bill key is a kit. Its key is trimmed before use.
    for (auto rs = mod_Coletor::Executar_SQL(
             u"SELECT prod_pkey, prod_prmo_fkey FROM Product WHERE NOT prod_prmo_fkey IS NULL"_s);
         !rs.eof(); rs.move_next())
        arvore.kit(rs.fields(0).toString(), aparado(rs.fields(1)));
    // The join drops items whose product row is missing. The third column tells whether the item
    // has a bill of its own.
    for (auto rs = mod_Coletor::Executar_SQL(u"SELECT prmi_prmo_fkey, prmi_prod_fkey, prod_prmo_fkey "
                                             u"FROM Product_Mount_Iten "
                                             u"INNER JOIN Product ON prmi_prod_fkey = prod_pkey "
                                             u"ORDER BY prmi_prmo_fkey, prmi_order"_s);
         !rs.eof(); rs.move_next())
        arvore.item(aparado(rs.fields(0)), rs.fields(1).toString(), !rs.fields(2).isNull());
    // Must follow both loads, because the parent links need every kit and item.
    arvore.preparar();

    const qsizetype total = arvore.quantos_kits();
    const int maximo = iniciar_progresso(objPan_Progress_Bar, total);
    for (qsizetype k = 0; k < total; ++k) {
        // Positions run from 1 to the kit count, matching the maximum that was set.
        mostrar(objPan_Progress_Bar, u"Processando estrutura %1 de %2"_s.arg(k + 1).arg(total), int(k + 1));
        arvore.calcular_kit(k);
    }

    mostrar(objPan_Progress_Bar, u"Finalizando..."_s);
    {
        mod_Coletor::NivelTransacao nivel(u"Cls_Product.Calculate_Tree_Level()"_s);
        // Every product is first reset to 0, touching only rows not already 0. Then each positive
        // level is written. Doing both inside one level means a failure keeps the previous levels
        // as they were.
        mod_Coletor::Executar_SQL(u"UPDATE Product SET prod_nivel_arvore = 0 "
                                  u"WHERE prod_nivel_arvore IS NULL OR prod_nivel_arvore <> 0"_s,
                                  nullptr, mod_Coletor::adExecuteNoRecords);
        // Products with level 0 are already 0 from the reset, so they are skipped.
        for (auto it = arvore.niveis().constBegin(); it != arvore.niveis().constEnd(); ++it)
            if (it.value() > 0)
                mod_Coletor::Executar_SQL(u"UPDATE Product SET prod_nivel_arvore = ? WHERE prod_pkey = ?"_s, nullptr,
                                          mod_Coletor::adExecuteNoRecords, { it.value(), it.key() });
        nivel.commit();
    }
    QString fim = u"Concluído!"_s;
    // The final text lists the products where the descent stopped on a cycle.
    if (!arvore.ciclo().isEmpty())
        fim += u" Estrutura circular, não calculada abaixo de: "_s + arvore.ciclo().join(u", "_s);
    mostrar(objPan_Progress_Bar, fim, maximo);
    // False when a cycle was found. The levels computed for the rest are committed all the same.
    return arvore.ciclo().isEmpty();
}

// Re-costs kits from their items' current costs, optionally repricing lists 1 to 4 from each kit's
// markups, and logs each new cost.
void Cls_Product::Calculate_Tree_Level_Cust(core::Progresso& objPan_Progress_Bar, qint16 iNivel_Arvore,
                                            bool bCusto_Reposicao, bool bIgnorar_Servico, bool bIgnorar_F6,
                                            bool bPrevoVenda, bool bIgnorar_Custo_Zero)
{
    const QString origem = u"Cls_Product.Calculate_Tree_Level_Cust()"_s;
    mostrar(objPan_Progress_Bar, u"Preparando..."_s, 0);
    // Kits at or above the given level whose bill is not flagged to skip reprocessing, highest
    // level first. A sub-assembly's cost is therefore refreshed before the kits that contain it
    // add it up.
    auto kits = mod_Coletor::Executar_SQL(u"SELECT prod_pkey, prod_prmo_fkey "
                                          u"FROM Product "
                                          u"INNER JOIN Product_Mount ON prod_prmo_fkey = prmo_pkey "
                                          u"WHERE NOT prod_prmo_fkey IS NULL "
                                          u"    AND prod_nivel_arvore >= ?"
                                          u"    AND prmo_ignorar_reprocesso = 0 "
                                          u"ORDER BY prod_nivel_arvore DESC"_s,
                                          nullptr, mod_Coletor::adOptionUnspecified, { int(iNivel_Arvore) });
    // Sums item cost times quantity for one bill. Services and one family can be left out of the
    // sum.
    QString soma_sql = u"SELECT SUM(prod_buy__pric * prmi_qty) AS Custo_Total "
                       u"FROM Product_Mount_Iten "
                       u"INNER JOIN Product ON prmi_prod_fkey = prod_pkey "
                       u"WHERE prmi_prmo_fkey = ? "_s;
    if (bIgnorar_Servico)
        soma_sql += u"AND prod_service = 0 "_s;
    // The excluded family is compared with NULL read as empty, so items with no family stay in the
    // sum.
    if (bIgnorar_F6)
        soma_sql += u"AND ISNULL(prod_fal3_fkey, '') <> '01999999' "_s;
    soma_sql += u"GROUP BY prmi_prmo_fkey"_s;

    // Used only for the progress length and text.
    const int total = kits.record_count();
    const int maximo = iniciar_progresso(objPan_Progress_Bar, total);
    QString fonte = u"Reprocesso de Custo (Atualização Kits)"_s;
    for (int posicao = 1; !kits.eof(); kits.move_next(), ++posicao) {
        // Progress is shown only at every 50th kit to keep the run fast.
        if (posicao % 50 == 0)
            mostrar(objPan_Progress_Bar, u"Processando estrutura %1 de %2"_s.arg(posicao).arg(total), posicao);
        // Without replacement cost nothing is written. The loop only walks the kits for progress.
        if (!bCusto_Reposicao)
            continue;
        const QString kit = kits.fields(0).toString();
        const QString bill = kits.fields(1).toString();
        // One level per kit: each kit's changes commit on their own, so a failure keeps the kits
        // already done.
        mod_Coletor::NivelTransacao nivel(origem);
        // Every item line's unit cost is refreshed from its product's current cost, whatever the
        // sum filters leave out.
        mod_Coletor::Executar_SQL(u"UPDATE Product_Mount_Iten "
                                  u"SET prmi_unit_cust = prod_buy__pric "
                                  u"FROM Product_Mount_Iten "
                                  u"INNER JOIN Product ON prmi_prod_fkey = prod_pkey "
                                  u"WHERE prmi_prmo_fkey = ?"_s,
                                  nullptr, mod_Coletor::adExecuteNoRecords, { bill });
        const auto soma = mod_Coletor::Executar_SQL(soma_sql, nullptr, mod_Coletor::adOptionUnspecified, { bill });
        // No row means no item passed the filters, and the kit is left as it is.
        if (!soma.eof()) {
            const Currency custo = Currency::from_variant(soma.fields(u"Custo_Total"_s)); // NULL counts 0
            // A total above zero is always written. Zero or negative totals are written only when
            // zero costs are not ignored.
            if (custo > Currency() || !bIgnorar_Custo_Zero) {
                // The full total is stored as the cost. The value cut to two decimals prices the
                // lists and goes to the log.
                const Currency cortado = custo.cut(2);
                QString sql = u"UPDATE Product SET prod_buy__pric = ?"_s;
                QVariantList valores { custo.to_variant() };
                if (bPrevoVenda) {
                    // The server prices each list from the product's own markup and the cost cut
                    // to two decimals; a missing markup counts 0, so the list takes the cost.
                    for (const auto& [preco, margem] : kListas_Kit) {
                        sql += u", %1 = ? * (1 + (ISNULL(%2, 0) / 100.0))"_s.arg(preco, margem);
                        valores << cortado.to_text(2).toDouble();
                    }
                }
                // The kit key binds the WHERE mark, after any list prices.
                valores << kit;
                mod_Coletor::Executar_SQL(sql + u" WHERE prod_pkey = ?"_s, nullptr, mod_Coletor::adExecuteNoRecords,
                                          valores);
                // The source is non-blank, so the log leaves it as it is. The memo records this
                // method's name.
                Gerar_Log_Custo_Reposicao(kit, cortado.to_text(2).toDouble(), fonte, origem);
            }
        }
        nivel.commit();
    }
    mostrar(objPan_Progress_Bar, u"Finalizando..."_s);
    // Runs after the loop and outside any level. Only NULL levels are set to 0.
    mod_Coletor::Executar_SQL(u"UPDATE Product SET prod_nivel_arvore = 0 WHERE prod_nivel_arvore IS NULL"_s, nullptr,
                              mod_Coletor::adExecuteNoRecords);
    // The bar is filled first and the final text shown after it.
    mostrar(objPan_Progress_Bar, QString(), maximo);
    mostrar(objPan_Progress_Bar, u"Concluído!"_s);
}

// Sets a product's transparency tax percentage from the IBPT table for its NCM. The origin code
// picks the national or imported federal rate.
void Cls_Product::Atualizar_Perc_Lei_Transparencia_IBPT(const QString& sProd_Pkey, QString& sNCM,
                                                        const QString& sCST_Origem)
{
    // The caller's NCM is reduced to digits in place. A value with no digits does nothing.
    sNCM = mod_Coletor::Somente_Numeros(sNCM);
    if (sNCM.isEmpty())
        return;
    // Origin codes in this set take the national federal rate. Every other code takes the imported
    // one.
    static const QStringList nacionais { u"0"_s, u"3"_s, u"4"_s, u"5"_s };
    const QString soma = nacionais.contains(sCST_Origem.trimmed())
        ? u"ltra_aliquota_federal_nacional + ltra_aliquota_estadual + ltra_aliquota_municipal"_s
        : u"ltra_aliquota_federal_importado + ltra_aliquota_estadual + ltra_aliquota_municipal"_s;
    // The first row of type 0 for the NCM. The state and municipal rates are added to the federal
    // one.
    const auto rs = mod_Coletor::Executar_SQL(u"SELECT TOP 1 "_s + soma
                                                  + u" FROM Tabela_Lei_Transparencia WHERE ltra_codigo = ? "
                                                    u"AND ltra_tipo = 0"_s,
                                              nullptr, mod_Coletor::adOptionUnspecified, { sNCM });
    const double percentual = rs.eof() ? 0.0 : mod_Coletor::Numero_Texto_SQL(rs.fields(0), 2).toDouble();
    // No row, or a sum of zero or less, leaves the product's percentage as it is.
    if (percentual <= 0)
        return;
    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.Edit(u"Product"_s, u"WHERE prod_pkey = ?"_s);
    rec.Fd(u"prod_aliquota_transparencia"_s, percentual, Fd_Double);
    rec.CreateSQL();
    // The product key binds the WHERE mark, after the record's own parameters.
    mod_Coletor::Executar_SQL(rec.SQL(), nullptr, mod_Coletor::adExecuteNoRecords,
                              rec.parameters() + QVariantList { sProd_Pkey });
}

void Cls_Product::Atualiza_Custo_Preco_SelfColor_Cor(const QString& sPrmo_Pkey)
{
    // A blank key would name every product whose bill key is blank.
    if (sPrmo_Pkey.trimmed().isEmpty())
        throw platform::Error(-1, u"Cls_Product.Atualiza_Custo_Preco_SelfColor_Cor()"_s,
                              u"A ficha técnica da cor não foi informada."_s);
    // Sums quantity times sell price and quantity times cost over the bill's items. A bill with no
    // items gives NULL sums, which read as 0.
    const auto rs = mod_Coletor::Executar_SQL(
        u"SELECT SUM(prmi_qty * prod_sell_price) AS Preco_Final, SUM(prmi_qty * prod_buy__pric) AS Custo_Final "
        u"FROM Product_Mount_Iten "
        u"INNER JOIN Product ON prmi_prod_fkey = prod_pkey "
        u"WHERE prmi_prmo_fkey = ?"_s,
        nullptr, mod_Coletor::adOptionUnspecified, { sPrmo_Pkey });
    const auto numero = [&rs](const QString& campo) {
        return rs.eof() || rs.fields(campo).isNull() ? 0.0 : rs.fields(campo).toDouble();
    };
    Cls_Record rec;
    rec.setDatabaseType(2);
    // Written to every product whose bill is this one. With no items both price and cost become 0.
    rec.Edit(u"Product"_s, u"WHERE prod_prmo_fkey = ?"_s);
    rec.Fd(u"prod_sell_price"_s, numero(u"Preco_Final"_s), Fd_Double);
    rec.Fd(u"prod_buy__pric"_s, numero(u"Custo_Final"_s), Fd_Double);
    rec.CreateSQL();
    mod_Coletor::Executar_SQL(rec.SQL(), nullptr, mod_Coletor::adExecuteNoRecords,
                              rec.parameters() + QVariantList { sPrmo_Pkey });
}
