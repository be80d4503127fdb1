/*
 * Gives the routing-sheet screen its data and applies its edits: route activities are read from
 * Process_Flow and sorted by operation code, ticked ones become Process_Flow_Report rows of a
 * batch, and those rows can be moved, deleted, wiped, re-equipped or grouped into labels of nine.
 * New rows go through Inserir_Linha, which draws the scan code and, when asked, the batch's next
 * position under server locks. Multi-step changes open a mod_Coletor::NivelTransacao level and
 * call commit only after every step succeeded. The two Formula functions build the report
 * selections for the sheet and label prints.
 */
#include "routing/Editor_Ficha.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Conversoes.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "platform/db/values.h"
#include "production/Cls_OP.h"
#include "routing/Ficha_Circulante.h"
#include "routing/mod_Specific_Production_Customer.h"

#include <algorithm>

namespace ficha_circulante {

namespace {

// The source name given to every platform::Error raised by the helpers and editor functions below.
const QString kSource = QStringLiteral("Editor_Ficha");
// Activities of one label: the label report lays out a group of this many.
constexpr int kAtividadesPorEtiqueta = 9;

// Reads the named column and turns it into text through core::texto; the name must be plain
// Latin-1.
QString campo(const platform::db::Recordset& rs, const char* nome)
{
    return core::texto(rs.fields(QString::fromLatin1(nome)));
}

// Formats the value as SQL number text with two decimals, then reads that text back, so the double
// holds only what the two-decimal text kept.
double duas_casas(const QVariant& v)
{
    return mod_Coletor::Numero_Texto_SQL(v, 2).toDouble();
}

// Only the trimmed key is tested, so a key of spaces alone is refused as blank; the message reads
// "Informe " followed by o_que.
void exigir(const QString& chave, const QString& o_que)
{
    if (core::aparar(chave).isEmpty())
        throw platform::Error(-1, kSource, QStringLiteral("Informe %1.").arg(o_que));
}

// The batch key as the database keeps it; anything but a GUID is refused rather than matched.
QString chave_do_lote(const QString& sProm_Pkey)
{
    exigir(sProm_Pkey, QStringLiteral("o lote da ficha circulante"));
    // The canonical form, not the caller's spelling, is what every query of Preparar_Etiquetas
    // matches.
    const auto chave = platform::db::canonical_guid(core::aparar(sProm_Pkey));
    if (!chave)
        throw platform::Error(-1, kSource, QStringLiteral("O lote \"%1\" não é uma chave válida.").arg(sProm_Pkey));
    return *chave;
}

// Empty text is not numeric, and only ASCII 0 to 9 count, so a blank code sorts with the text
// codes.
bool somente_digitos(const QString& s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A text between apostrophes of a report formula.
QString literal_formula(const QString& s)
{
    // Each apostrophe is doubled inside the quotes: O'Neil gives 'O''Neil'.
    return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Removes every brace anywhere in the text, so a GUID written as {…} matches the bare form in the
// formula.
QString sem_chaves(QString s)
{
    return s.remove(u'{').remove(u'}');
}

} // namespace

// DISTINCT runs before the trim, so two groups that differ only in surrounding spaces yield two
// equal entries; an unopened recordset yields an empty list.
QStringList Grupos_De_Rota()
{
    auto rs
        = mod_Coletor::Executar_SQL(QStringLiteral("SELECT DISTINCT prfl_grupo FROM Process_Flow ORDER BY prfl_grupo"));
    QStringList grupos;
    for (; rs.is_open() && !rs.eof(); rs.move_next())
        grupos << core::aparar(campo(rs, "prfl_grupo"));
    return grupos;
}

// Numeric codes come first; among them value decides, and codes of equal value fall back to the
// case-insensitive text order. For example, "007" against "10" reduces to "7" and "10", and the
// shorter wins; "10" against "010" are equal in value, and the text order puts "010" first.
bool Codigo_Rota_Antes(const QString& a, const QString& b)
{
    const QString x = core::aparar(a), y = core::aparar(b);
    const bool nx = somente_digitos(x), ny = somente_digitos(y);
    if (nx != ny)
        return nx;
    if (nx) {
        // By value without a width limit: leading zeros dropped, then the longer is larger.
        QString vx = x, vy = y;
        // Stops at one character, so "000" becomes "0" rather than empty.
        while (vx.size() > 1 && vx.front() == u'0')
            vx.remove(0, 1);
        while (vy.size() > 1 && vy.front() == u'0')
            vy.remove(0, 1);
        if (vx.size() != vy.size())
            return vx.size() < vy.size();
        // With equal digit counts and no leading zeros, the text order is the numeric order.
        if (vx != vy)
            return vx < vy;
    }
    return x.compare(y, Qt::CaseInsensitive) < 0;
}

// Key and group are bound as parameters. The query has no ORDER BY, so codes that compare equal
// keep whatever order the server returned, because the sort is stable.
std::vector<Atividade_Rota> Rotas_Do_Produto(const QString& sProd_Pkey, const QString& sGrupo)
{
    QString sql = QStringLiteral("SELECT prfl_pkey, prfl_oper_fkey, prfl_ouqu_fkey, prfl_oper_code, prfl_tempo_padrao, "
                                 "oper_desc FROM Process_Flow "
                                 "INNER JOIN Operations_And_Activities ON prfl_oper_fkey = oper_pkey "
                                 "WHERE prfl_child_prod_fkey = ?");
    QVariantList valores { sProd_Pkey };
    if (sGrupo != GRUPO_TODOS) {
        sql += QStringLiteral(" AND prfl_grupo = ?");
        valores << sGrupo;
    }
    auto rs = mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, valores);
    std::vector<Atividade_Rota> rotas;
    for (; rs.is_open() && !rs.eof(); rs.move_next()) {
        Atividade_Rota r;
        r.prfl_pkey = campo(rs, "prfl_pkey");
        r.prfl_oper_fkey = campo(rs, "prfl_oper_fkey");
        r.prfl_ouqu_fkey = campo(rs, "prfl_ouqu_fkey");
        r.prfl_oper_code = campo(rs, "prfl_oper_code");
        r.prfl_tempo_padrao = duas_casas(rs.fields(QStringLiteral("prfl_tempo_padrao")));
        r.oper_desc = core::aparar(campo(rs, "oper_desc"));
        rotas.push_back(r);
    }
    std::stable_sort(rotas.begin(), rotas.end(), [](const Atividade_Rota& a, const Atividade_Rota& b) {
        return Codigo_Rota_Antes(a.prfl_oper_code, b.prfl_oper_code);
    });
    return rotas;
}

// Each activity is inserted with Ordem_Linha::Proxima_Do_Lote, so its position is drawn at insert
// time under Proxima_Ordem's lock, and the loop order becomes the position order. The level is
// committed only after the last row. An empty list opens and commits a level that writes nothing.
void Levar_Para_Ficha(const QString& sPror_Pkey, const QString& sProm_Pkey,
                      const std::vector<Atividade_Marcada>& atividades)
{
    exigir(sPror_Pkey, QStringLiteral("a ordem de produção"));
    exigir(sProm_Pkey, QStringLiteral("o lote da ficha circulante"));
    mod_Coletor::NivelTransacao nivel(QStringLiteral("Editor_Ficha.Levar_Para_Ficha()"));
    for (const Atividade_Marcada& a : atividades) {
        Cls_Record registro;
        registro.setDatabaseType(2);
        registro.AddNew(QStringLiteral("Process_Flow_Report"));
        registro.Fd(QStringLiteral("flcr_prod_fkey"), a.prod_pkey, Fd_Text);
        registro.Fd(QStringLiteral("flcr_ouqu_fkey"), a.ouqu_pkey, Fd_Text);
        registro.Fd(QStringLiteral("flcr_oper_fkey"), a.oper_pkey, Fd_Text);
        registro.Fd(QStringLiteral("flcr_tempo_padrao"), duas_casas(a.tempo_padrao), Fd_Double);
        registro.Fd(QStringLiteral("flcr_pror_fkey"), sPror_Pkey, Fd_Text);
        registro.Fd(QStringLiteral("flcr_prom_fkey"), sProm_Pkey, Fd_Text);
        registro.Fd(QStringLiteral("flcr_prfl_fkey"), a.prfl_pkey, Fd_Text);
        // Runs before the insert, so whatever it sets on the record is written in the same row.
        mod_Specific_Production_Customer::Atribuir_EPS_Solda(registro, a.oper_desc, sPror_Pkey);
        Inserir_Linha(registro, Ordem_Linha::Proxima_Do_Lote(sProm_Pkey));
    }
    nivel.commit();
}

// Both rows are read with UPDLOCK, HOLDLOCK so that neither can move before the swap. Moving up
// from position 4 finds the row at 3 in the same sequence. The row then becomes 3 and the
// neighbour 4, with codes "30" and "40". The early returns commit the level after reading alone,
// so nothing changes there.
bool Mover_Atividade(const QString& sProm_Pkey, const QString& sFlcr_Pkey, bool bAcima)
{
    exigir(sProm_Pkey, QStringLiteral("o lote da ficha circulante"));
    exigir(sFlcr_Pkey, QStringLiteral("a atividade da ficha circulante"));
    mod_Coletor::NivelTransacao nivel(QStringLiteral("Editor_Ficha.Mover_Atividade()"));
    // The row's own position and sequence as they stand under the level's lock, not as the grid
    // last showed them: another terminal may have moved it since.
    auto rs = mod_Coletor::Executar_SQL(QStringLiteral("SELECT flcr_order, flcr_sequencia FROM Process_Flow_Report "
                                                       "WITH (UPDLOCK, HOLDLOCK) "
                                                       "WHERE flcr_pkey = ? AND flcr_prom_fkey = ?"),
                                        nullptr, mod_Coletor::adOptionUnspecified, { sFlcr_Pkey, sProm_Pkey });
    if (!rs.is_open() || rs.eof()) {
        nivel.commit();
        return false;
    }
    const int ordem = int(core::numero(rs.fields(QStringLiteral("flcr_order"))));
    const int sequencia = int(core::numero(rs.fields(QStringLiteral("flcr_sequencia"))));
    // Position 0 has nothing above it; moving down has no such limit and fails only when no row
    // sits below.
    if (bAcima && ordem < 1) {
        nivel.commit();
        return false;
    }
    auto vizinho_rs = mod_Coletor::Executar_SQL(
        QStringLiteral("SELECT flcr_pkey FROM Process_Flow_Report WITH (UPDLOCK, HOLDLOCK) "
                       "WHERE flcr_prom_fkey = ? AND flcr_sequencia = ? AND flcr_order = ? ORDER BY flcr_id"),
        nullptr, mod_Coletor::adOptionUnspecified, { sProm_Pkey, sequencia, bAcima ? ordem - 1 : ordem + 1 });
    if (!vizinho_rs.is_open() || vizinho_rs.eof()) {
        nivel.commit();
        return false;
    }
    const QString vizinho = campo(vizinho_rs, "flcr_pkey");
    // Shifts one row by passo and rewrites its code from the new position times ten. That is the
    // rule Codigo_Da_Ordem applies to positions when rows are inserted.
    const auto mover = [](const QString& chave, int passo) {
        qint64 linhas = 0;
        mod_Coletor::Executar_SQL(QStringLiteral("UPDATE Process_Flow_Report SET flcr_order = flcr_order + ? "
                                                 "WHERE flcr_pkey = ?"),
                                  &linhas, mod_Coletor::adExecuteNoRecords, { passo, chave });
        // A throw here leaves the level uncommitted, including the first row's shift when the
        // second row fails.
        if (linhas != 1)
            throw platform::Error(-1, kSource,
                                  QStringLiteral("A atividade da ficha circulante foi alterada por outra estação."));
        mod_Coletor::Executar_SQL(QStringLiteral("UPDATE Process_Flow_Report "
                                                 "SET flcr_oper_code = cast(flcr_order * 10 as varchar(max)) "
                                                 "WHERE flcr_pkey = ?"),
                                  nullptr, mod_Coletor::adExecuteNoRecords, { chave });
    };
    mover(sFlcr_Pkey, bAcima ? -1 : 1);
    mover(vizinho, bAcima ? 1 : -1);
    nivel.commit();
    return true;
}

// A single statement with no transaction level; the batch key in the WHERE stops a row of another
// batch from being deleted by key alone.
bool Excluir_Atividade(const QString& sProm_Pkey, const QString& sFlcr_Pkey)
{
    exigir(sProm_Pkey, QStringLiteral("o lote da ficha circulante"));
    exigir(sFlcr_Pkey, QStringLiteral("a atividade da ficha circulante"));
    qint64 linhas = 0;
    mod_Coletor::Executar_SQL(
        QStringLiteral("DELETE FROM Process_Flow_Report WHERE flcr_pkey = ? AND flcr_prom_fkey = ?"), &linhas,
        mod_Coletor::adExecuteNoRecords, { sFlcr_Pkey, sProm_Pkey });
    return linhas > 0;
}

void Reiniciar_Ficha(const QString& sProm_Pkey)
{
    // Without a batch the deletion would fall to the order's key, here empty.
    exigir(sProm_Pkey, QStringLiteral("o lote da ficha circulante"));
    mod_Coletor::NivelTransacao nivel(QStringLiteral("Editor_Ficha.Reiniciar_Ficha()"));
    Cls_OP op;
    // A false result from the delete becomes an error, so the level is never committed for a
    // partial wipe.
    if (!op.Delete_Process_Flow_Report(sProm_Pkey, -1, QString()))
        throw platform::Error(-1, kSource, QStringLiteral("A ficha circulante do lote não pôde ser excluída."));
    nivel.commit();
}

// The row is matched by its key alone, with no batch check, and the time is stored as given, not
// through duas_casas.
void Atualizar_Equipamento(const QString& sFlcr_Pkey, const QString& sOuqu_Pkey, double dTempo_Padrao)
{
    exigir(sFlcr_Pkey, QStringLiteral("a atividade da ficha circulante"));
    exigir(sOuqu_Pkey, QStringLiteral("o equipamento"));
    qint64 linhas = 0;
    mod_Coletor::Executar_SQL(QStringLiteral("UPDATE Process_Flow_Report SET flcr_ouqu_fkey = ?, flcr_tempo_padrao = ? "
                                             "WHERE flcr_pkey = ?"),
                              &linhas, mod_Coletor::adExecuteNoRecords, { sOuqu_Pkey, dTempo_Padrao, sFlcr_Pkey });
    if (linhas != 1)
        throw platform::Error(-1, kSource, QStringLiteral("A atividade da ficha circulante não existe mais."));
}

// With 20 rows, k from 0 to 8 gets group 1, 9 to 17 gets group 2, and 18 to 19 gets group 3. Then
// grupos is (20+8)/9, which is 3. With none, the batch's label rows are deleted and none are
// inserted. The locked read keeps the positions fixed while they are grouped, and flcr_id breaks
// ties of equal position.
int Preparar_Etiquetas(const QString& sProm_Pkey)
{
    const QString lote = chave_do_lote(sProm_Pkey);
    mod_Coletor::NivelTransacao nivel(QStringLiteral("Editor_Ficha.Preparar_Etiquetas()"));
    auto rs
        = mod_Coletor::Executar_SQL(QStringLiteral("SELECT flcr_pkey FROM Process_Flow_Report WITH (UPDLOCK, HOLDLOCK) "
                                                   "WHERE flcr_prom_fkey = ? ORDER BY flcr_order, flcr_id"),
                                    nullptr, mod_Coletor::adOptionUnspecified, { lote });
    QStringList chaves;
    for (; rs.is_open() && !rs.eof(); rs.move_next())
        chaves << campo(rs, "flcr_pkey");
    for (int k = 0; k < chaves.size(); ++k)
        mod_Coletor::Executar_SQL(
            QStringLiteral("UPDATE Process_Flow_Report SET flcr_grupo_etiqueta = ? WHERE flcr_pkey = ?"), nullptr,
            mod_Coletor::adExecuteNoRecords, { k / kAtividadesPorEtiqueta + 1, chaves.at(k) });
    const int grupos = int((chaves.size() + kAtividadesPorEtiqueta - 1) / kAtividadesPorEtiqueta);
    mod_Coletor::Executar_SQL(QStringLiteral("DELETE FROM Report_Product_Etiquetas WHERE prom_pkey = ?"), nullptr,
                              mod_Coletor::adExecuteNoRecords, { lote });
    // The label number is written as text, one row per group from 1.
    for (int g = 1; g <= grupos; ++g)
        mod_Coletor::Executar_SQL(QStringLiteral("INSERT INTO Report_Product_Etiquetas (ordem_etiquetas, prom_pkey) "
                                                 "VALUES (?, ?)"),
                                  nullptr, mod_Coletor::adExecuteNoRecords, { QString::number(g), lote });
    nivel.commit();
    return grupos;
}

// Braces are stripped from the batch key only; the product key is quoted as given, and an empty
// one leaves out the product clause. Spaces alone still add it.
QString Formula_Ficha(const QString& sProm_Pkey, const QString& sProd_Pkey)
{
    QString formula
        = QStringLiteral("{Production_Order_Moviment.Prom_Pkey} = ") + literal_formula(sem_chaves(sProm_Pkey));
    if (!sProd_Pkey.isEmpty())
        formula += QStringLiteral(" AND {Product.prod_pkey} = ") + literal_formula(sProd_Pkey);
    return formula;
}

QString Formula_Etiqueta(const QString& sProm_Pkey)
{
    return QStringLiteral("{report_product_etiquetas.Prom_Pkey} = ") + literal_formula(sem_chaves(sProm_Pkey));
}

// Columns are selected as the main pair and then alternates 1 to 5. Field i*2 is thus an equipment
// and i*2+1 its time, twelve fields in all. Blank equipment slots are skipped, and each kept
// equipment costs one Buscar_Campo lookup for its description.
std::vector<Equipamento_Rota> Equipamentos_Da_Rota(const QString& sPrfl_Pkey)
{
    std::vector<Equipamento_Rota> lista;
    if (core::aparar(sPrfl_Pkey).isEmpty())
        return lista;
    QString colunas = QStringLiteral("prfl_ouqu_fkey, prfl_tempo_padrao");
    for (int i = 1; i <= 5; ++i)
        colunas += QStringLiteral(", prfl_ouqu_alter_%1_fkey, prfl_tempo_padrao_alter_%1").arg(i);
    auto rs = mod_Coletor::Executar_SQL(QStringLiteral("SELECT %1 FROM Process_Flow WHERE prfl_pkey = ?").arg(colunas),
                                        nullptr, mod_Coletor::adOptionUnspecified, { sPrfl_Pkey });
    if (!rs.is_open() || rs.eof())
        return lista;
    for (int i = 0; i <= 5; ++i) {
        const QString equipamento = core::aparar(core::texto(rs.fields(i * 2)));
        if (equipamento.isEmpty())
            continue;
        Equipamento_Rota e;
        e.ouqu_pkey = equipamento;
        e.tempo_padrao = duas_casas(rs.fields(i * 2 + 1));
        e.ouqu_desc = core::aparar(core::texto(mod_Coletor::Buscar_Campo(
            QStringLiteral("ouqu_desc"), QStringLiteral("Our_Equipments"), QStringLiteral("ouqu_pkey"), equipamento)));
        lista.push_back(e);
    }
    return lista;
}

} // namespace ficha_circulante
