/*
 * Saves, deletes and copies CRM follow-ups, each inside one NivelTransacao that is committed only
 * after every statement has run. AddEvent builds the follow-up row with Cls_Record: either a new
 * row with a fresh key, linked to at most one source document, or an update of an existing key. It
 * then rewrites the participant rows from m_participantes. Delete_Event removes dependent rows
 * before the follow-up itself. Copy_CRM_From_Sebu_To_Selo reads every follow-up of a budget, fills
 * a new Cls_CRM from each row and saves it through AddEvent against the sales order.
 */
#include "production/Cls_CRM.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/Error.h"

namespace {

// The suite's zero date-time: a start that was never given.
const QDateTime kDataHoraZero(QDate(1899, 12, 30), QTime(0, 0));

// Written with Fd_Raw, the way GETDATE() and NewID() are below, rather than as text.
const QString kNulo = QStringLiteral("NULL");

// Reads a value through core::texto and passes it through core::aparar; the copy and the party
// lookups use this for every text value.
QString texto_aparado(const QVariant& valor)
{
    return core::aparar(core::texto(valor));
}

// A stored flag: NULL reads as not set.
bool sinalizador(const QVariant& valor)
{
    return !valor.isNull() && valor.toBool();
}

// The customer or supplier of a document, empty when it has none or is missing.
QString parte_do_documento(const QString& coluna_parte, const QString& tabela, const QString& coluna_chave,
                           const QString& chave)
{
    return texto_aparado(mod_Coletor::Buscar_Campo(coluna_parte, tabela, coluna_chave, chave));
}

// An empty value stores NULL instead of an empty text, so an unset key column holds no reference.
void texto_ou_nulo(Cls_Record& rec, const QString& coluna, const QString& valor)
{
    if (valor.isEmpty())
        rec.Fd(coluna, kNulo, Fd_Raw);
    else
        rec.Fd(coluna, valor, Fd_Text);
}

} // namespace

// Participants are only collected here; AddEvent writes them all after the follow-up row.
void Cls_CRM::Add_Participante(const Cls_CRM_Participantes& objParticipante)
{
    m_participantes.append(objParticipante);
}

// Returns the follow-up's key: a new key from novo_guid when sCrmf_Pkey is empty, otherwise the
// one given. An empty owner falls back to USUARIO_PADRAO, and the owner is written only for a new
// row.
QString Cls_CRM::AddEvent(const QString& sCrmf_Pkey, const QString& sCuse_Owner_Pkey)
{
    const QString dono = sCuse_Owner_Pkey.isEmpty() ? mod_Coletor::USUARIO_PADRAO : sCuse_Owner_Pkey;
    const bool inclusao = sCrmf_Pkey.isEmpty();

    // The row and its participants are one change: a failure leaves the old participants.
    mod_Coletor::NivelTransacao nivel(QStringLiteral("Cls_CRM.AddEvent()"));
    Cls_Record rec;
    rec.setDatabaseType(2);
    QString chave = sCrmf_Pkey;
    if (inclusao) {
        rec.AddNew(QStringLiteral("CRM_Follow_Up"));
        chave = mod_Coletor::novo_guid();
        rec.Fd(QStringLiteral("crmf_pkey"), chave, Fd_Text);
        rec.Fd(QStringLiteral("crmf_owner_cuse_fkey"), dono, Fd_Text);

        // One possible source document: the member holding its key, the follow-up column for it,
        // and where to read its customer or supplier (table, key column, party column) for
        // coluna_parte.
        struct Vinculo
        {
            const QString& valor;
            const char* coluna;
            const char* coluna_parte; // nullptr: no party
            const char* tabela;
            const char* coluna_chave;
            const char* coluna_lida;
        };
        const Vinculo vinculos[] = {
            { m_oser, "crmf_oser_fkey", "crmf_cust_fkey", "os", "oser_pkey", "oser_cust_fkey" },
            { m_selo, "crmf_selo_fkey", "crmf_cust_fkey", "sell_order", "selo_pkey", "selo_cust_fkey" },
            { m_sebu, "crmf_sebu_fkey", "crmf_cust_fkey", "sell_order_budget", "sebu_pkey", "sebu_cust_fkey" },
            { m_fiou, "crmf_fiou_fkey", "crmf_cust_fkey", "fiscal_document_out", "fiou_pkey", "fiou_cust_fkey" },
            { m_buyo, "crmf_buyo_fkey", "crmf_dist_fkey", "buy_order", "buyo_pkey", "buyo_dist_fkey" },
            { m_pror, "crmf_pror_fkey", nullptr, nullptr, nullptr, nullptr },
            { m_topa, "crmf_topa_fkey", "crmf_dist_fkey", "account_topay", "topa_pkey", "topa_dist_fkey" },
            { m_tore, "crmf_tore_fkey", "crmf_cust_fkey", "account_toreceive", "tore_pkey", "tore_cust_fkey" },
        };
        bool vinculado = false;
        // Only the first non-empty link in this order is written. For a document with a party, the
        // customer or supplier is read from that document, and m_cust and m_dist are not used.
        // Example: with m_oser empty and m_selo set, the row gets crmf_selo_fkey and a
        // crmf_cust_fkey read from sell_order.selo_cust_fkey; the later links are not written at
        // all.
        for (const Vinculo& v : vinculos) {
            if (v.valor.isEmpty())
                continue;
            rec.Fd(QLatin1String(v.coluna), v.valor, Fd_Text);
            if (v.coluna_parte)
                rec.Fd(QLatin1String(v.coluna_parte),
                       parte_do_documento(QLatin1String(v.coluna_lida), QLatin1String(v.tabela),
                                          QLatin1String(v.coluna_chave), v.valor),
                       Fd_Text);
            vinculado = true;
            break;
        }
        // With no document, every link column is stored NULL and the party comes from m_cust and
        // m_dist, each NULL when empty.
        if (!vinculado) {
            for (const Vinculo& v : vinculos)
                rec.Fd(QLatin1String(v.coluna), kNulo, Fd_Raw);
            texto_ou_nulo(rec, QStringLiteral("crmf_cust_fkey"), m_cust);
            texto_ou_nulo(rec, QStringLiteral("crmf_dist_fkey"), m_dist);
        }
    } else {
        // An update keeps the row's links, owner and parties; only the fields set below change.
        rec.Edit(QStringLiteral("CRM_Follow_Up"), QStringLiteral("WHERE crmf_pkey = ?"));
    }

    // The end date is written only together with a valid start that is not the zero date;
    // otherwise both are stored NULL, whatever m_termino holds.
    if (m_inicio.isValid() && m_inicio != kDataHoraZero) {
        rec.Fd(QStringLiteral("crmf_data_inicio"), m_inicio, Fd_Date);
        rec.Fd(QStringLiteral("crmf_data_termino"), m_termino, Fd_Date);
    } else {
        rec.Fd(QStringLiteral("crmf_data_inicio"), kNulo, Fd_Raw);
        rec.Fd(QStringLiteral("crmf_data_termino"), kNulo, Fd_Raw);
    }
    rec.Fd(QStringLiteral("crmf_assunto"), m_assunto.trimmed(), Fd_Text);
    rec.Fd(QStringLiteral("crmf_local"), m_local.trimmed(), Fd_Text);
    // Indexes 0, 1 and 2 map to N, A and B; any other m_prioridade leaves the column out of the
    // statement.
    static const QString prioridades[] = { QStringLiteral("N"), QStringLiteral("A"), QStringLiteral("B") };
    if (m_prioridade >= 0 && m_prioridade <= 2)
        rec.Fd(QStringLiteral("crmf_prioridade"), prioridades[m_prioridade], Fd_Text);
    rec.Fd(QStringLiteral("crmf_particular"), m_particular, Fd_Boolean);
    rec.Fd(QStringLiteral("crmf_pessoal"), m_pessoal, Fd_Boolean);
    rec.Fd(QStringLiteral("crmf_memo"), m_memo.trimmed(), Fd_Text);
    texto_ou_nulo(rec, QStringLiteral("crmf_crmc_fkey"), m_crmc);
    rec.Fd(QStringLiteral("crmf_concluido"), m_concluido, Fd_Boolean);
    texto_ou_nulo(rec, QStringLiteral("crmf_para_empl_fkey"), m_para_empl);
    // Occupation is flagged only for a follow-up addressed to an employee.
    rec.Fd(QStringLiteral("crmf_gera_ocupacao"), !m_para_empl.isEmpty() && m_gera_ocupacao, Fd_Boolean);
    // Passed raw, so the time stamp comes from the database server.
    rec.Fd(QStringLiteral("crmf_upda_datetime"), QStringLiteral("GETDATE()"), Fd_Raw);
    rec.Fd(QStringLiteral("crmf_upda_cuse_fkey"), mod_Coletor::USUARIO_PADRAO, Fd_Text);
    rec.Fd(QStringLiteral("crmf_valor"), m_valor, Fd_Double);
    rec.CreateSQL();

    if (inclusao) {
        mod_Coletor::Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);
    } else {
        // The key is appended after the record's own parameters to fill the WHERE placeholder
        // given to Edit.
        qint64 linhas = 0;
        mod_Coletor::Executar_SQL(rec.SQL(), &linhas, mod_Coletor::adExecuteNoRecords,
                                  rec.parameters() + QVariantList { chave });
        // Participants of a follow-up that does not exist would belong to nothing.
        if (linhas == 0)
            throw platform::Error(-1, QStringLiteral("Cls_CRM.AddEvent()"),
                                  QStringLiteral("Acompanhamento não encontrado; nada foi gravado."));
        // Runs only after the update found the row, so a missing follow-up never loses its
        // participants; the loop below then replaces the old list whole.
        mod_Coletor::Executar_SQL(QStringLiteral("DELETE FROM CRM_Follow_Up_Participantes WHERE crmp_crmf_fkey = ?"),
                                  nullptr, mod_Coletor::adExecuteNoRecords, { chave });
    }

    // Each participant gets a server-made key through NewID() and the follow-up's key, whether
    // that key was just created or passed in.
    for (const Cls_CRM_Participantes& participante : std::as_const(m_participantes)) {
        Cls_Record p;
        p.setDatabaseType(2);
        p.AddNew(QStringLiteral("CRM_Follow_Up_Participantes"));
        p.Fd(QStringLiteral("crmp_pkey"), QStringLiteral("NewID()"), Fd_Raw);
        p.Fd(QStringLiteral("crmp_crmf_fkey"), chave, Fd_Text);
        texto_ou_nulo(p, QStringLiteral("crmp_empl_fkey"), participante.empl_pkey);
        p.Fd(QStringLiteral("crmp_email"), participante.EMail, Fd_Text);
        p.CreateSQL();
        mod_Coletor::Executar_SQL(p, nullptr, mod_Coletor::adExecuteNoRecords);
    }
    nivel.commit();
    return chave;
}

bool Cls_CRM::Delete_Event(const QString& sCrmf_Pkey)
{
    // Children go first: alerts, participants, then extension rows. The extension rows are keyed
    // by crmf_id and found through a subquery on the follow-up, so that delete must run while the
    // follow-up row still exists; the follow-up itself goes last.
    mod_Coletor::NivelTransacao nivel(QStringLiteral("Cls_CRM.Delete_Event()"));
    const QVariantList chave { sCrmf_Pkey };
    mod_Coletor::Executar_SQL(QStringLiteral("DELETE FROM CRM_Follow_Up_Alert WHERE crma_crmf_fkey = ?"), nullptr,
                              mod_Coletor::adExecuteNoRecords, chave);
    mod_Coletor::Executar_SQL(QStringLiteral("DELETE FROM CRM_Follow_Up_Participantes WHERE crmp_crmf_fkey = ?"),
                              nullptr, mod_Coletor::adExecuteNoRecords, chave);
    mod_Coletor::Executar_SQL(QStringLiteral("DELETE FROM CRM_follow_Up_Extensao WHERE crmxt_crmf_id IN "
                                             "(SELECT crmf_id FROM CRM_Follow_Up WHERE crmf_pkey = ?)"),
                              nullptr, mod_Coletor::adExecuteNoRecords, chave);
    mod_Coletor::Executar_SQL(QStringLiteral("DELETE FROM CRM_Follow_Up WHERE crmf_pkey = ?"), nullptr,
                              mod_Coletor::adExecuteNoRecords, chave);
    nivel.commit();
    return true;
}

void Cls_CRM::Copy_CRM_From_Sebu_To_Selo(const QString& sSebu_Pkey, const QString& sSelo_PKey)
{
    // Without a sales order the copies would belong to no document.
    if (sSelo_PKey.trimmed().isEmpty())
        throw platform::Error(-1, QStringLiteral("Cls_CRM.Copy_CRM_From_Sebu_To_Selo()"),
                              QStringLiteral("Pedido de venda não informado; os acompanhamentos não foram copiados."));

    mod_Coletor::NivelTransacao nivel(QStringLiteral("Cls_CRM.Copy_CRM_From_Sebu_To_Selo()"));
    // Rows come in ascending crmf_id order, and the copies are saved in that order.
    mod_Coletor::Recordset origem = mod_Coletor::Executar_SQL(
        QStringLiteral("SELECT * FROM CRM_Follow_Up WHERE crmf_sebu_fkey = ? ORDER BY crmf_id"), nullptr,
        mod_Coletor::adOptionUnspecified, { sSebu_Pkey });
    QString numero;
    // The budget's number is looked up only when there is at least one follow-up to copy; it goes
    // into every copy's memo.
    if (origem.is_open() && !origem.eof())
        numero = texto_aparado(mod_Coletor::Buscar_Campo(QStringLiteral("sebu_docu_numb"),
                                                         QStringLiteral("sell_order_budget"),
                                                         QStringLiteral("sebu_pkey"), sSebu_Pkey));
    for (; origem.is_open() && !origem.eof(); origem.move_next()) {
        const auto campo = [&origem](const char* nome) { return origem.fields(QLatin1String(nome)); };
        Cls_CRM copia;
        // Only the sales-order link is set, so AddEvent writes crmf_selo_fkey and reads the
        // customer from that order.
        copia.Crmf_Selo_Fkey(sSelo_PKey);
        // A start or end never stored is no date; the copy then has neither.
        copia.crmf_data_inicio(campo("crmf_data_inicio").toDateTime());
        copia.crmf_data_termino(campo("crmf_data_termino").toDateTime());
        copia.Crmf_Assunto(texto_aparado(campo("crmf_assunto")));
        copia.Crmf_Local(texto_aparado(campo("crmf_local")));
        copia.Crmf_Crmc_Fkey(texto_aparado(campo("crmf_crmc_fkey")));
        copia.Crmf_Para_Empl_Fkey(texto_aparado(campo("crmf_para_empl_fkey")));
        const QString prioridade = texto_aparado(campo("crmf_prioridade"));
        // The inverse of AddEvent's table: A gives 1, B gives 2, and N, empty or anything else
        // gives 0.
        copia.Crmf_Prioridade(prioridade == QStringLiteral("A") ? 1 : prioridade == QStringLiteral("B") ? 2 : 0);
        copia.Crmf_Particular(sinalizador(campo("crmf_particular")));
        copia.Crmf_Pessoal(sinalizador(campo("crmf_pessoal")));
        copia.Crmf_Concluido(sinalizador(campo("crmf_concluido")));
        copia.Crmf_Gera_Ocupacao(sinalizador(campo("crmf_gera_ocupacao")));
        // The server's clock, in one form on every terminal.
        copia.Crmf_Memo(QStringLiteral("** IMPORTADO AUTOMATICAMENTE DO ORÇAMENTO NÚMERO: ") + numero
                        + QStringLiteral(" ÀS ")
                        + mod_Coletor::Data_Hora_Servidor().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                        + QStringLiteral("\r\n\r\n") + texto_aparado(campo("crmf_memo")));

        // The original's participants, read by its crmf_pkey, with the employee's description
        // joined in when crmp_empl_fkey matches one.
        const mod_Coletor::Recordset participantes = mod_Coletor::Executar_SQL(
            QStringLiteral("SELECT crmp_empl_fkey, crmp_email, empl_desc FROM CRM_Follow_Up_Participantes "
                           "LEFT JOIN employee ON empl_pkey = crmp_empl_fkey WHERE crmp_crmf_fkey = ?"),
            nullptr, mod_Coletor::adOptionUnspecified, { campo("crmf_pkey") });
        // Fields are taken by position: 2 is empl_desc, 1 is crmp_email and 0 is crmp_empl_fkey.
        for (const QVariantList& linha : participantes.rows())
            copia.Add_Participante(Cls_CRM_Participantes { texto_aparado(linha.value(2)), texto_aparado(linha.value(1)),
                                                           texto_aparado(linha.value(0)) });
        // An empty key and owner make AddEvent insert a new follow-up owned by USUARIO_PADRAO; it
        // runs inside this method's level, once per source row.
        copia.AddEvent(QString(), QString());
    }
    nivel.commit();
}
