/*
 * Saves and deletes service orders and draws their document numbers, with Salvarrrr and Delete
 * each running inside a mod_Coletor::NivelTransacao. Salvarrrr fills one Cls_Record for table OS
 * and calls GetDocu_Number only when inserting, so the number's locked reads and the new row
 * commit together. Delete first checks for a later revision. It then clears each item's stock lock
 * through Cls_Stock, removes dependent rows child-first, recomputes the lot balances it touched,
 * and removes the order last. The operator warning and the hourglass are two process-wide
 * std::function slots, set through Definir_Aviso and Definir_Ampulheta and reached through
 * ordem_servico::avisar and AmpulhetaLigada. An empty slot makes those calls do nothing.
 */
#include "production/Cls_Ordem_Servico.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "production/ordem_servico_interno.h"
#include "stock/Cls_Stock.h"

#include <cmath>

namespace {

using mod_Coletor::Executar_SQL;
using ordem_servico::valor;

// One slot for the whole process, created empty on the first call; Definir_Aviso replaces it and
// avisar reads it.
Cls_Ordem_Servico::Aviso& aviso_instalado()
{
    static Cls_Ordem_Servico::Aviso aviso;
    return aviso;
}

// The hourglass slot, shared the same way by Definir_Ampulheta and AmpulhetaLigada.
Cls_Ordem_Servico::Ampulheta& ampulheta_instalada()
{
    static Cls_Ordem_Servico::Ampulheta ampulheta;
    return ampulheta;
}

// Written with Fd_Raw, so the statement gets the NULL keyword rather than a four-letter text.
const QString kNulo = QStringLiteral("NULL");

// The integer part of a stored maximum, plus one: the next number of a sequence.
qint64 proximo(const QVariant& maximo)
{
    // floor drops any fraction of the stored number: a maximum of 1234.3 gives 1235.
    return static_cast<qint64>(std::floor(core::numero(maximo))) + 1;
}

void texto_ou_nulo(Cls_Record& rec, const QString& coluna, const QString& valor)
{
    // An empty value stores NULL instead of an empty text; anything else, blanks included, is
    // written as given.
    if (valor.isEmpty())
        rec.Fd(coluna, kNulo, Fd_Raw);
    else
        rec.Fd(coluna, valor, Fd_Text);
}

void data_ou_nulo(Cls_Record& rec, const QString& coluna, const QString& valor)
{
    // Empty becomes NULL, so no empty text is offered to a date column.
    if (valor.isEmpty())
        rec.Fd(coluna, kNulo, Fd_Raw);
    else
        rec.Fd(coluna, valor, Fd_Date);
}

} // namespace

namespace ordem_servico {

AmpulhetaLigada::AmpulhetaLigada()
{
    // Switches the hourglass on only when a handler is installed; the destructor switches it off,
    // so the pointer comes back on every exit from the owning scope, early returns included.
    if (ampulheta_instalada())
        ampulheta_instalada()(true);
}

AmpulhetaLigada::~AmpulhetaLigada()
{
    if (ampulheta_instalada())
        ampulheta_instalada()(false);
}

void avisar(const QString& texto)
{
    if (aviso_instalado())
        aviso_instalado()(texto);
}

} // namespace ordem_servico

void Cls_Ordem_Servico::Definir_Aviso(Aviso aviso)
{
    // Replaces any handler installed before; an empty function turns the warnings off.
    aviso_instalado() = std::move(aviso);
}

void Cls_Ordem_Servico::Definir_Ampulheta(Ampulheta ampulheta)
{
    ampulheta_instalada() = std::move(ampulheta);
}

QString Cls_Ordem_Servico::GetDocu_Number(const QString& sFilial, const QString& sCust_Pkey)
{
    // An empty branch answers an empty number before any query runs.
    if (sFilial.isEmpty())
        return {};
    const QString& banco = mod_Coletor::gsDatabase_Name;

    // The customer format applies only to this database and only when a customer key is given;
    // without a key this database falls through to the default format below.
    if (banco == QStringLiteral("KOVANTIS") && !sCust_Pkey.isEmpty()) {
        // right(5) takes the last five characters, or the whole key when it is shorter; a year
        // ending in 7 gives ano 07, and the prefix is those five characters followed by 07.
        const QString cliente = sCust_Pkey.right(5);
        const QString ano
            = QString::number(mod_Coletor::Data_Hora_Servidor().date().year() % 100).rightJustified(2, u'0');
        const QString prefixo = cliente + ano;
        // The customer's numbers of the year are one range of the number index: the prefix
        // followed by digits only.
        qint64 sequencia = core::texto(valor(QStringLiteral("SELECT MAX(RIGHT(oser_docu_numb, 3)) FROM OS WITH "
                                                            "(UPDLOCK, HOLDLOCK) WHERE oser_docu_numb >= ? AND "
                                                            "oser_docu_numb <= ? AND LEFT(oser_docu_numb, 5) = ? AND "
                                                            "SUBSTRING(oser_docu_numb, 6, 2) = ?"),
                                             { prefixo, prefixo + QString(20, u'9'), cliente, ano }))
                               .trimmed()
                               .toLongLong();
        QString candidato;
        // Starts one past the highest three-digit suffix found and steps on while the candidate
        // already exists: a suffix of 041 gives 042 if that is free. A text that toLongLong cannot
        // read counts as 0, so the first number is 1.
        do {
            ++sequencia;
            candidato = prefixo + mod_Coletor::Zeros_Esquerda(QString::number(sequencia), 3);
        } while (valor(QStringLiteral("SELECT oser_pkey FROM OS WITH (UPDLOCK, HOLDLOCK) WHERE oser_docu_numb = ?"),
                       { candidato })
                     .isValid());
        return candidato;
    }

    if (banco == QStringLiteral("JNQ_SOLVANE")) {
        // Only the first eight characters are read, because the last two of the ten are the
        // branch: a stored 0001234603 reads as 12346, so the next sequence is 12347.
        qint64 n = proximo(valor(QStringLiteral("SELECT MAX(CAST(LEFT(oser_docu_numb, 8) AS NUMERIC(20,4))) FROM OS "
                                                "WITH (UPDLOCK, HOLDLOCK) WHERE oser_site = ? AND "
                                                "ISNUMERIC(oser_docu_numb) = 1"),
                                 { sFilial }));
        QString candidato;
        // Each candidate is the sequence followed by the branch's last two characters, padded by
        // Zeros_Esquerda to width 10: 12347 with branch 003 gives 1234703 before padding. A
        // candidate counts as free when KYX_CodeAllocation has no row for it under table OS; the
        // OS table itself is not checked here.
        for (;; ++n) {
            candidato = mod_Coletor::Zeros_Esquerda(QString::number(n) + sFilial.right(2), 10);
            if (!valor(QStringLiteral("SELECT coda_code FROM KYX_CodeAllocation WITH (UPDLOCK, HOLDLOCK) WHERE "
                                      "coda_code = ? AND coda_tabl = 'OS'"),
                       { candidato })
                     .isValid())
                break;
        }
        // Reserves the chosen code through Reservar_Codigo; the allocation lookup above is what
        // later draws test their candidates against.
        mod_Coletor::Reservar_Codigo(QStringLiteral("OS"), candidato, QString());
        return candidato;
    }

    // The default and dotted formats share this maximum over the branch's numeric numbers; proximo
    // drops the fraction, so a dotted 1234.3 gives 1235.
    const qint64 n = proximo(valor(QStringLiteral("SELECT MAX(CAST(oser_docu_numb AS NUMERIC(20,4))) FROM OS WITH "
                                                  "(UPDLOCK, HOLDLOCK) WHERE oser_site = ? AND "
                                                  "ISNUMERIC(oser_docu_numb) = 1"),
                                   { sFilial }));
    // The test ignores case and looks at the first 13 characters only. The branch is read with two
    // decimals and truncated, so a branch reading as 3 with next number 1235 gives 1235.3.
    if (banco.left(13).toUpper() == QStringLiteral("BELQON_DORVIA")) {
        const auto filial = static_cast<qint64>(std::trunc(mod_Coletor::Numero_Texto_SQL(sFilial, 2).toDouble()));
        return QString::number(n) + u'.' + QString::number(filial);
    }
    // Example: a next number of 42 is written through Zeros_Esquerda with width 10.
    return mod_Coletor::Zeros_Esquerda(QString::number(n), 10);
}

void Cls_Ordem_Servico::Salvarrrr(const QString& sOser_Pkey)
{
    const QString origem = QStringLiteral("Cls_Ordem_Servico.Salvarrrr()");
    // An empty key means insertion; any other key edits that row, which keeps the number, branch
    // and registration time it was inserted with.
    const bool inclusao = sOser_Pkey.isEmpty();
    // The number drawn and the row that carries it are one change: another terminal's draw
    // waits for it.
    mod_Coletor::NivelTransacao nivel(origem);
    Cls_Record rec;
    rec.setDatabaseType(2);
    if (inclusao) {
        // Only an insertion draws a key, a number and the branch. GetDocu_Number runs here, inside
        // the level opened above, so its locked reads last until that level commits.
        rec.AddNew(QStringLiteral("OS"));
        rec.Fd(QStringLiteral("oser_pkey"), mod_Coletor::novo_guid(), Fd_Text);
        rec.Fd(QStringLiteral("oser_docu_numb"), GetDocu_Number(mod_Coletor::gsSite, m_cust), Fd_Text);
        // GetDate() is written raw, so the time comes from the server's clock, not this
        // terminal's.
        rec.Fd(QStringLiteral("oser_regi_date"), QStringLiteral("GetDate()"), Fd_Raw);
        rec.Fd(QStringLiteral("oser_site"), mod_Coletor::gsSite, Fd_Text);
    } else {
        // The WHERE placeholder is bound last, after the field parameters, when the statement runs
        // below.
        rec.Edit(QStringLiteral("OS"), QStringLiteral("WHERE oser_pkey = ?"));
    }

    const auto aparado = [](const QString& texto) { return core::aparar(texto); };
    texto_ou_nulo(rec, QStringLiteral("oser_moty_fkey"), m_moty);
    rec.Fd(QStringLiteral("oser_abertura"), m_abertura, Fd_Date);
    data_ou_nulo(rec, QStringLiteral("oser_encerramento"), m_encerramento);
    rec.Fd(QStringLiteral("oser_empl_fkey"), m_empl, Fd_Text);
    rec.Fd(QStringLiteral("oser_osti_fkey"), m_osti, Fd_Text);
    rec.Fd(QStringLiteral("oser_osst_fkey"), m_osst, Fd_Text);
    rec.Fd(QStringLiteral("oser_cust_fkey"), m_cust, Fd_Text);
    // Without a product, all three product columns become NULL, whatever serial number or lot was
    // set.
    if (m_prod.isEmpty()) {
        rec.Fd(QStringLiteral("oser_prod_fkey"), kNulo, Fd_Raw);
        rec.Fd(QStringLiteral("oser_prod_seri_numb"), kNulo, Fd_Raw);
        rec.Fd(QStringLiteral("oser_prod_lote"), kNulo, Fd_Raw);
    } else {
        rec.Fd(QStringLiteral("oser_prod_fkey"), m_prod, Fd_Text);
        rec.Fd(QStringLiteral("oser_prod_seri_numb"), m_prod_seri_numb, Fd_Text);
        rec.Fd(QStringLiteral("oser_prod_lote"), aparado(m_prod_lote), Fd_Text);
    }
    rec.Fd(QStringLiteral("oser_atend_adrr"), aparado(m_atend_adrr), Fd_Text);
    rec.Fd(QStringLiteral("oser_atend_numb"), aparado(m_atend_numb), Fd_Text);
    rec.Fd(QStringLiteral("oser_atend_comp"), aparado(m_atend_comp), Fd_Text);
    rec.Fd(QStringLiteral("oser_atend_zip"), aparado(m_atend_zip), Fd_Text);
    rec.Fd(QStringLiteral("oser_atend_neib"), aparado(m_atend_neib), Fd_Text);
    rec.Fd(QStringLiteral("oser_atend_city"), aparado(m_atend_city), Fd_Text);
    rec.Fd(QStringLiteral("oser_atend_stat"), aparado(m_atend_stat), Fd_Text);
    rec.Fd(QStringLiteral("oser_atend_coun"), aparado(m_atend_coun), Fd_Text);
    // Always the default user; the value given to Oser_Cuse_Fkey is never written.
    rec.Fd(QStringLiteral("oser_cuse_fkey"), mod_Coletor::USUARIO_PADRAO, Fd_Text);
    rec.Fd(QStringLiteral("oser_upda_date"), QStringLiteral("GetDate()"), Fd_Raw);
    rec.Fd(QStringLiteral("oser_diag_sintoma"), aparado(m_diag_sintoma), Fd_Text);
    rec.Fd(QStringLiteral("oser_diag_solucao"), aparado(m_diag_solucao), Fd_Text);
    rec.Fd(QStringLiteral("oser_memo"), aparado(m_memo), Fd_Text);
    rec.Fd(QStringLiteral("oser_atend_contato"), m_atend_contato, Fd_Text);
    texto_ou_nulo(rec, QStringLiteral("oser_tall_fkey"), m_tall);
    // The forecast goes through aparar before the empty test, so a value that aparar reduces to
    // empty is stored as NULL.
    data_ou_nulo(rec, QStringLiteral("oser_previsao_atendimento"), aparado(m_previsao_atendimento));
    rec.Fd(QStringLiteral("oser_garantia"), m_garantia, Fd_Boolean);
    rec.Fd(QStringLiteral("oser_desconto"), m_desconto, Fd_Double);
    rec.Fd(QStringLiteral("oser_fat_desconto_produto"), m_fat_desconto_produto, Fd_Double);
    rec.Fd(QStringLiteral("oser_fat_desconto_servico"), m_fat_desconto_servico, Fd_Double);
    rec.Fd(QStringLiteral("oser_valu"), m_valu, Fd_Double);
    rec.Fd(QStringLiteral("oser_valu_previsto"), m_valu_previsto, Fd_Double);
    rec.Fd(QStringLiteral("oser_cust_desc"), aparado(m_cust_desc), Fd_Text);
    rec.Fd(QStringLiteral("oser_cust_alia"), aparado(m_cust_alia), Fd_Text);
    rec.Fd(QStringLiteral("oser_cust_docu_01"), aparado(m_cust_docu_01), Fd_Text);
    rec.Fd(QStringLiteral("oser_assunto"), aparado(m_assunto), Fd_Text);
    rec.Fd(QStringLiteral("oser_horas_previstas"), m_horas_previstas, Fd_Double);
    rec.Fd(QStringLiteral("oser_solicitante"), aparado(m_solicitante), Fd_Text);
    rec.Fd(QStringLiteral("oser_email"), aparado(m_email), Fd_Text);
    rec.Fd(QStringLiteral("oser_telefone"), aparado(m_telefone), Fd_Text);
    // CreateSQL builds the statement from the fields set so far, so every Fd call must come before
    // it.
    rec.CreateSQL();

    // An insertion runs the record with its own parameters; an edit appends the key as the last
    // parameter to match the WHERE placeholder.
    if (inclusao)
        Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);
    else
        Executar_SQL(rec.SQL(), nullptr, mod_Coletor::adExecuteNoRecords,
                     rec.parameters() + QVariantList { sOser_Pkey });
    nivel.commit();
}

bool Cls_Ordem_Servico::Delete(const QString& sOser_Pkey)
{
    // The hourglass stays on until the method returns, by whichever path.
    const ordem_servico::AmpulhetaLigada ampulheta;
    mod_Coletor::NivelTransacao nivel(QStringLiteral("Cls_Ordem_Servico.Delete()"));
    const QVariantList chave { sOser_Pkey };
    // Read under the level, so that no revision is linked between the check and the deletion.
    const QString revisao
        = core::aparar(core::texto(valor(QStringLiteral("SELECT oser_revisao_proxima_oser_fkey FROM OS WITH "
                                                        "(UPDLOCK, HOLDLOCK) WHERE oser_pkey = ?"),
                                         chave)));
    // A non-empty next-revision key means a later order revises this one, so nothing is deleted.
    if (!revisao.isEmpty()) {
        // Nothing was written: the caller's transaction goes on.
        nivel.commit();
        ordem_servico::avisar(QStringLiteral("Esta OS já foi revisada em uma OS superior, não podendo ser excluída. "
                                             "Para excluí-la, é necessário excluir as revisões futuras primeiro."));
        return false;
    }

    // One Cls_Stock serves every item. A Clear_Lock that fails answers false before any row is
    // deleted.
    Cls_Stock estoque;
    for (mod_Coletor::Recordset itens
         = Executar_SQL(QStringLiteral("SELECT osit_pkey, osit_prod_fkey FROM OS_Itens WHERE osit_oser_fkey = ?"),
                        nullptr, mod_Coletor::adOptionUnspecified, chave);
         itens.is_open() && !itens.eof(); itens.move_next()) {
        QString serie;
        if (!estoque.Clear_Lock(core::texto(itens.fields(1)), serie, {}, {}, {}, {}, core::texto(itens.fields(0)), {}))
            return false;
    }

    // Children are deleted before the rows they point to. The checks go before the withdrawal
    // details, and the CRM alerts, participants and extensions before CRM_Follow_Up. OS_Extensao
    // is found through OS, so it goes before OS itself.
    const char* const exclusoes[] = {
        "DELETE FROM OS_Itens_Retirada WHERE osrt_oser_fkey = ?",
        "DELETE FROM OS_Itens WHERE osit_oser_fkey = ?",
        "DELETE FROM OS_Itens_Retirada_Detail_Verificacoes WHERE oirv_osrs_fkey IN (SELECT osrs_pkey FROM "
        "OS_Itens_Retirada_Detail WHERE osrs_oser_fkey = ?)",
        "DELETE FROM OS_Itens_Retirada_Detail WHERE osrs_oser_fkey = ?",
        "DELETE FROM OS_Apontamentos WHERE osap_oser_fkey = ?",
        "DELETE FROM CRM_Follow_Up_Alert WHERE crma_crmf_fkey IN (SELECT crmf_pkey FROM CRM_Follow_Up WHERE "
        "crmf_oser_fkey = ?)",
        "DELETE FROM CRM_Follow_Up_Participantes WHERE crmp_crmf_fkey IN (SELECT crmf_pkey FROM CRM_Follow_Up WHERE "
        "crmf_oser_fkey = ?)",
        "DELETE FROM CRM_follow_Up_Extensao WHERE crmxt_crmf_id IN (SELECT crmf_id FROM CRM_Follow_Up WHERE "
        "crmf_oser_fkey = ?)",
        "DELETE FROM CRM_Follow_Up WHERE crmf_oser_fkey = ?",
        "DELETE FROM OS_Fotos WHERE osfot_oser_fkey = ?",
        "DELETE FROM OS_Extensao WHERE osext_oser_id IN (SELECT oser_id FROM OS WHERE oser_pkey = ?)",
    };
    // Every statement takes the order key as its only parameter.
    for (const char* sql : exclusoes)
        Executar_SQL(QLatin1String(sql), nullptr, mod_Coletor::adExecuteNoRecords, chave);

    // The lots are read before their Kardex rows are deleted, because afterwards no row would name
    // them; their balances are recomputed only once those rows are gone.
    QList<std::pair<QString, QString>> lotes;
    for (mod_Coletor::Recordset rs
         = Executar_SQL(QStringLiteral("SELECT DISTINCT klot_prod_fkey, klot_lote_numero_fkey "
                                       "FROM Kardex_Lote WHERE klot_oser_fkey = ?"),
                        nullptr, mod_Coletor::adOptionUnspecified, chave);
         rs.is_open() && !rs.eof(); rs.move_next())
        lotes.append({ core::texto(rs.fields(0)), core::texto(rs.fields(1)) });
    if (!lotes.isEmpty()) {
        Executar_SQL(QStringLiteral("DELETE FROM Kardex_Lote WHERE klot_oser_fkey = ?"), nullptr,
                     mod_Coletor::adExecuteNoRecords, chave);
        for (const auto& [produto, lote] : std::as_const(lotes))
            estoque.Atualiza_Saldo_Lote(produto, lote, true);
    }

    // Any order that named this one as its next revision is unlinked, so that order can itself be
    // deleted later.
    Executar_SQL(QStringLiteral("UPDATE OS SET oser_revisao_proxima_oser_fkey = NULL WHERE "
                                "oser_revisao_proxima_oser_fkey = ?"),
                 nullptr, mod_Coletor::adExecuteNoRecords, chave);
    // The order row goes last, after everything that refers to it.
    Executar_SQL(QStringLiteral("DELETE FROM OS WHERE oser_pkey = ?"), nullptr, mod_Coletor::adExecuteNoRecords, chave);
    nivel.commit();
    return true;
}
