// The creation of production orders: the order row with its number and classification, its
// dependency, the explosion of its bill of materials into items and child orders, and the
// child orders of an existing order.
#include "core/Cls_Record.h"
#include "core/Cls_Security.h"
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Conversoes.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "production/Cls_OP.h"
#include "production/op_valores.h"
#include "stock/Cls_Stock.h"
#include "stock/Quantidade_Armazenavel.h"

#include <QLoggingCategory>
#include <cmath>
#include <utility>

using mod_Coletor::Executar_SQL;
using mod_Coletor::Numero_Texto_SQL;
using platform::db::Recordset;
using production::data_hora;
using production::duas_casas;
using production::inteiro_16;
using production::primeiro;

namespace {

// Category for the warning Add logs when it refuses a quantity; the screens never pass such a
// quantity, so the log is the only place it shows.
Q_LOGGING_CATEGORY(lcCriacao, "coletor.producao")

const int kPadrao = mod_Coletor::adOptionUnspecified;

// Past this many levels a bill of materials is taken for one that contains itself.
constexpr int kProfundidadeMaxima = 50;

// First field of the first row of a parameterized query, read through primeiro. What comes back
// when there is no row is up to primeiro; callers test it with isValid/isNull or read it through
// core::texto or core::numero.
QVariant um_valor(const QString& sql, const QVariantList& valores)
{
    return primeiro(Executar_SQL(sql, nullptr, kPadrao, valores));
}

// Trimmed text of a field, used for keys and codes that may come back padded.
QString texto_aparado(const QVariant& v)
{
    return core::aparar(core::texto(v));
}

// Whether the order's output movement type moves stock. An order with no output type, or one
// naming an unknown type, matches no row of the inner join, and that missing value goes to
// core::sim.
bool movimenta_estoque(const QString& sPror_Pkey)
{
    return core::sim(um_valor(QStringLiteral("SELECT moty_movi_esto FROM Production_Order "
                                             "INNER JOIN Moviment_Type ON pror_saida_moty_fkey = moty_pkey "
                                             "WHERE pror_pkey = ?"),
                              { sPror_Pkey }));
}

// Runs a record's UPDATE whose clause ends in "= ?", the key bound after its values.
void editar(Cls_Record& rec, const QString& chave)
{
    // CreateSQL builds the UPDATE from the fields set after Edit, and parameters() holds their
    // values in bind order. The key goes last because the WHERE passed to Edit ends in the only
    // remaining "?".
    rec.CreateSQL();
    QVariantList valores = rec.parameters();
    valores << chave;
    Executar_SQL(rec.SQL(), nullptr, mod_Coletor::adExecuteNoRecords, valores);
}

// A quantity per unit of the order's product is often a small fraction (grams of resin a piece):
// its column keeps eight decimals, where the record's number kinds write three.
void quantidade_estrutura(Cls_Record& rec, double valor)
{
    // A finite value is written as raw SQL text with eight decimals, so 0.00012345 per piece stays
    // whole instead of being cut to 0.000. NaN or infinity goes through the record's double path
    // so the record raises there.
    if (std::isfinite(valor))
        rec.Fd(QStringLiteral("poit_qty_estrutura"), Numero_Texto_SQL(valor, 8), Fd_Raw);
    else
        rec.Fd(QStringLiteral("poit_qty_estrutura"), valor, Fd_Double); // refused by the record, as any number
}

// The leading number of a text as the suite's Val reads it ("12" of "12a"; 0 without digits).
double valor_inicial(const QString& texto)
{
    // Only the leading run of digits counts, with no sign and no decimal point: "12a" gives 12,
    // "3.5" gives 3, and "a12" or a blank text gives 0.
    const QString t = core::aparar(texto);
    qsizetype fim = 0;
    while (fim < t.size() && t[fim].isDigit())
        ++fim;
    return fim == 0 ? 0 : t.left(fim).toDouble();
}

// Keeps one (product, mount) pair on the path being exploded for the life of the block.
class PassoEstrutura
{
public:
    // The step key is the trimmed, uppercased product and mount joined by "|", so case or padding
    // differences do not hide a repeat. Meeting the same pair again, or going past 50 levels,
    // raises before anything is pushed.
    PassoEstrutura(QStringList& caminho, const QString& produto, const QString& montagem)
        : m_caminho(caminho)
    {
        const QString passo = core::aparar(produto).toUpper() + u'|' + core::aparar(montagem).toUpper();
        if (m_caminho.contains(passo) || m_caminho.size() >= kProfundidadeMaxima)
            throw platform::Error(-1, QStringLiteral("Cls_OP.Add_Itens_Recursive()"),
                                  QStringLiteral("Estrutura do produto contém a si mesma."));
        // Pushed only after both checks pass. A constructor that throws has no destructor run, so
        // nothing is popped for a step that never went on the path.
        m_caminho << passo;
    }
    // Pops on every exit from the level, including an exception thrown by a nested explosion or
    // child creation, so the shared path matches the levels still open.
    ~PassoEstrutura() { m_caminho.removeLast(); }
    // Copies are deleted so that each push is popped exactly once.
    PassoEstrutura(const PassoEstrutura&) = delete;
    PassoEstrutura& operator=(const PassoEstrutura&) = delete;

private:
    QStringList& m_caminho;
};

} // namespace

bool Cls_OP::Add(const QString& sProdPkey, double dQtde, const QDateTime& dtData_Prevista,
                 const QString& sCustom_Docu_Numb, const QString& sMoty_Entrada, const QString& sMoty_Saida,
                 const QString& sProd_Desc_Tecn, const QString& sDEP_Selo_Fkey, const QString& sDEP_Seli_Fkey,
                 const QString& sDEP_Pror_Fkey, double dDep_Qtde, const QDateTime& dEmissao,
                 const QString& sMP_Almx_Fkey, const QString& sPA_Almx_Fkey, QString& sWIP_Almx_Fkey,
                 Tipo_Valorizacao eValorizacao, QString& sMemo, const QString& sPoty_Pkey, bool bInspecao,
                 const QString& sInspecaoMemo, qint16 iLeadTime_Previsto, const QString& sTipoInspecao,
                 QString& sPost_Pkey, const QString& sNorma, const QString& sDesenho, const QString& sClassificacao,
                 bool bPrev_Date_Baseado_Lead_Time, bool bRQT, bool bDesenho_Aprovado_Cliente, bool bIgnorar_Quarentena,
                 bool bForcar_Cascata, const QString& sProjeto_ID, const QString& sReferencia_Memo,
                 const QString& sLOG_Mensagem)
{
    // Error origin reused by the picking check and the numbering-width check.
    const QString origem = QStringLiteral("Cls_OP.Add()");

    // No order is made of a quantity no goods can have; the dependency's counts only where one
    // is written. Told in the log, since no screen passes such a quantity.
    const bool dependencia = !sDEP_Selo_Fkey.isEmpty() || !sDEP_Seli_Fkey.isEmpty() || !sDEP_Pror_Fkey.isEmpty();
    // Checks the order quantity and, only when one of the three dependency keys is given, the
    // dependency quantity. This runs before the snapshot and any query, so a refusal changes
    // neither the database nor the object.
    for (const double quantidade : { dQtde, dependencia ? dDep_Qtde : 0.0 }) {
        if (!stock::quantidade_armazenavel(quantidade)) {
            qCWarning(lcCriacao).noquote()
                << "Cls_OP.Add(): quantidade recusada" << stock::quantidade_no_registro(quantidade);
            return false;
        }
    }

    // Child orders load themselves into this object: on False or an error it gets back the
    // order it held before.
    struct Carregada
    {
        // The nine loaded-order fields that Load sets. The flags and movement types set below are
        // not part of the snapshot.
        QString pror, prod, documento, cuse;
        QDateTime emissao, previsao;
        double solicitada, produzida, pendente;
    };
    const Carregada antes { m_pror_pkey,
                            m_prod_pkey,
                            m_documento,
                            m_cuse_pkey,
                            m_data_emissao,
                            m_data_previsao,
                            m_quantidade_solicitada,
                            m_quantidade_produzida,
                            m_quantidade_pendente };
    // Becomes true only after the commit. Every other exit from Add, whether a false return or an
    // exception from a query, a child creation or Load, restores the order loaded before.
    bool criada = false;
    // Nested creations through Add_Itens_Recursive run Add on this same object and load each child
    // as it is committed. The restore is what keeps a failed parent from leaving a child loaded.
    struct Restaurar
    {
        Cls_OP& op;
        const Carregada& c;
        const bool& criada;
        ~Restaurar()
        {
            if (criada)
                return;
            op.m_pror_pkey = c.pror;
            op.m_prod_pkey = c.prod;
            op.m_documento = c.documento;
            op.m_cuse_pkey = c.cuse;
            op.m_data_emissao = c.emissao;
            op.m_data_previsao = c.previsao;
            op.m_quantidade_solicitada = c.solicitada;
            op.m_quantidade_produzida = c.produzida;
            op.m_quantidade_pendente = c.pendente;
        }
    } restaurar { *this, antes, criada };

    // Cascade and stock flags of the output movement type. An unknown or blank type gives false
    // for both.
    Recordset tipo
        = Executar_SQL(QStringLiteral("SELECT moty_op_cascata, moty_movi_esto FROM Moviment_Type WHERE moty_pkey = ?"),
                       nullptr, kPadrao, { sMoty_Saida });
    const bool tem_tipo = tipo.is_open() && !tipo.eof();
    // bForcar_Cascata makes the order cascade even when its type does not; child orders get it
    // from their parent. These members are shared state that Add_Itens_Recursive reads during the
    // explosion below.
    mbOP_Cascata = (tem_tipo && core::sim(tipo.fields(QStringLiteral("moty_op_cascata")))) || bForcar_Cascata;
    mbMovimenta_Estoque = tem_tipo && core::sim(tipo.fields(QStringLiteral("moty_movi_esto")));
    msMoty_Entrada = sMoty_Entrada;
    msMoty_Saida = sMoty_Saida;

    bool picking = false;
    // With the setting at "1", the WIP warehouse passed in is replaced by the first picking
    // warehouse by key and written back to the caller. The throw comes before the transaction
    // level opens, so nothing has been written yet.
    if (core::aparar(mod_Coletor::Ler_Setting(QStringLiteral("ERP_WIP_PICKING"))) == u"1") {
        const QString almx = texto_aparado(um_valor(
            QStringLiteral("SELECT TOP 1 almx_pkey FROM Almoxarifados WHERE almx_wip_picking = 1 ORDER BY almx_pkey"),
            {}));
        // A blank WIP would reach the reservations as "any warehouse".
        if (almx.isEmpty())
            throw platform::Error(
                -1, origem,
                QStringLiteral("Nenhum almoxarifado de WIP para picking está cadastrado; a ordem não foi criada."));
        sWIP_Almx_Fkey = almx;
        picking = true;
    }

    // The level is committed only at the end of Add. Every earlier return or throw leaves it
    // uncommitted, together with all the rows written below, including those of the child orders
    // created in nested levels.
    mod_Coletor::NivelTransacao nivel(origem);
    // The order's key, generated here so the INSERT, the edits that follow, the dependency, the
    // items and the children all refer to the same row.
    const QString chave = mod_Coletor::novo_guid();

    // A blank custom number, even if it is only spaces, means automatic numbering.
    const bool automatico = core::aparar(sCustom_Docu_Numb).isEmpty();
    const QString produto_memo = texto_aparado(
        um_valor(QStringLiteral("SELECT prod_memo_producao FROM Product WHERE prod_pkey = ?"), { sProdPkey }));
    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.AddNew(QStringLiteral("production_order"));
    rec.Fd(QStringLiteral("pror_pkey"), chave, Fd_Text);
    if (automatico) {
        rec.Fd(QStringLiteral("pror_docu_numb_auto"), true, Fd_Boolean);
        // Raw text referring to the variable declared in the batch at the INSERT, so the number is
        // computed in the same statement that writes the row.
        rec.Fd(QStringLiteral("pror_docu_numb"), QStringLiteral("@codigo"), Fd_Raw);
    } else {
        rec.Fd(QStringLiteral("pror_docu_numb_auto"), false, Fd_Boolean);
        rec.Fd(QStringLiteral("pror_docu_numb"), sCustom_Docu_Numb, Fd_Text);
    }
    rec.Fd(QStringLiteral("pror_prod_fkey"), sProdPkey, Fd_Text);
    rec.Fd(QStringLiteral("pror_regi_date"), dEmissao, Fd_Date);
    // An invalid date or the suite's zero date leaves both forecast columns unwritten. This is how
    // a child created under a parent without a forecast ends up with none.
    if (dtData_Prevista.isValid() && dtData_Prevista != production::DATA_HORA_ZERO) {
        rec.Fd(QStringLiteral("pror_prev_date"), dtData_Prevista, Fd_Date);
        rec.Fd(QStringLiteral("pror_prev_date_original"), dtData_Prevista, Fd_Date);
    }
    rec.Fd(QStringLiteral("pror_cuse_fkey"), mod_Coletor::USUARIO_PADRAO, Fd_Text);
    rec.Fd(QStringLiteral("pror_qty"), dQtde, Fd_Double);
    // A value that is blank after trimming is written as SQL NULL rather than as empty text, so a
    // blank key never points at a missing row.
    const auto texto_ou_nulo = [&rec](const QString& coluna, const QString& valor) {
        if (core::aparar(valor).isEmpty())
            rec.Fd(coluna, QStringLiteral("NULL"), Fd_Raw);
        else
            rec.Fd(coluna, valor, Fd_Text);
    };
    texto_ou_nulo(QStringLiteral("pror_entrada_moty_fkey"), sMoty_Entrada);
    texto_ou_nulo(QStringLiteral("pror_saida_moty_fkey"), sMoty_Saida);
    // An empty technical description falls back to the product's own.
    QString desc_tecn = core::aparar(sProd_Desc_Tecn);
    if (desc_tecn.isEmpty())
        desc_tecn = texto_aparado(
            um_valor(QStringLiteral("SELECT prod_desc_tecn FROM Product WHERE prod_pkey = ?"), { sProdPkey }));
    rec.Fd(QStringLiteral("pror_desc_tecn"), desc_tecn, Fd_Text);
    rec.Fd(QStringLiteral("pror_mp_almx_fkey"), sMP_Almx_Fkey, Fd_Text);
    rec.Fd(QStringLiteral("pror_wip_almx_fkey"), sWIP_Almx_Fkey, Fd_Text);
    rec.Fd(QStringLiteral("pror_pa_almx_fkey"), sPA_Almx_Fkey, Fd_Text);
    // 1 is written as "M" and 2 as "R". Any other valuation leaves the column unwritten.
    // Add_Itens_New later copies this column into each reservation-history row.
    if (eValorizacao == 1)
        rec.Fd(QStringLiteral("pror_custo_sugerido"), QStringLiteral("M"), Fd_Text);
    else if (eValorizacao == 2)
        rec.Fd(QStringLiteral("pror_custo_sugerido"), QStringLiteral("R"), Fd_Text);
    // Written back to the caller as the caller's memo, CRLF, then the product's production memo.
    // For example, "Urgente" with "Usar molde B" gives "Urgente\r\nUsar molde B". A blank caller
    // memo gives the product memo alone.
    sMemo = core::aparar(sMemo).isEmpty() ? produto_memo : sMemo + QStringLiteral("\r\n") + produto_memo;
    rec.Fd(QStringLiteral("pror_memo"), sMemo, Fd_Text);
    texto_ou_nulo(QStringLiteral("pror_poty_fkey"), sPoty_Pkey);
    // A routing post not given is taken from the product's mount and written back to the caller.
    // With no mount the query yields '', which the next line turns into NULL.
    if (core::aparar(sPost_Pkey).isEmpty())
        sPost_Pkey = core::texto(um_valor(QStringLiteral("SELECT ISNULL(MAX(prmo_post_fkey), '') AS post_pkey "
                                                         "FROM Product_Mount "
                                                         "INNER JOIN product ON prmo_pkey = prod_prmo_fkey "
                                                         "WHERE prod_pkey = ?"),
                                          { sProdPkey }));
    texto_ou_nulo(QStringLiteral("pror_post_fkey"), sPost_Pkey);
    rec.Fd(QStringLiteral("pror_inspecao"), bInspecao, Fd_Boolean);
    rec.Fd(QStringLiteral("pror_inspecao_memo"), core::aparar(sInspecaoMemo), Fd_Text);
    rec.Fd(QStringLiteral("pror_lead_time_previsto"), iLeadTime_Previsto, Fd_Integer);
    rec.Fd(QStringLiteral("pror_inspecao_tipo"), sTipoInspecao, Fd_Text);
    rec.Fd(QStringLiteral("pror_atende_norma"), core::aparar(sNorma), Fd_Text);
    rec.Fd(QStringLiteral("pror_desenho"), core::aparar(sDesenho), Fd_Text);
    rec.Fd(QStringLiteral("pror_rqt"), bRQT, Fd_Boolean);
    rec.Fd(QStringLiteral("pror_desenho_aprv_cli"), bDesenho_Aprovado_Cliente, Fd_Boolean);
    rec.Fd(QStringLiteral("pror_ignorar_quarentena"), bIgnorar_Quarentena, Fd_Boolean);
    rec.Fd(QStringLiteral("pror_wip_picking"), picking, Fd_Boolean);
    // Only an empty project id becomes NULL; this value is not trimmed.
    if (sProjeto_ID.isEmpty())
        rec.Fd(QStringLiteral("pror_proj_id"), QStringLiteral("NULL"), Fd_Raw);
    else
        rec.Fd(QStringLiteral("pror_proj_id"), sProjeto_ID, Fd_Text);
    rec.Fd(QStringLiteral("pror_referencia_memo"), core::aparar(sReferencia_Memo), Fd_Text);
    // The INSERT text is built once and then prefixed with the batch that declares @codigo. For a
    // custom number, @codigo is computed but not referenced.
    rec.CreateSQL();

    // The last automatic number is read under a lock that holds until the commit, so two
    // terminals never draw the same one (the embedded file takes its write lock at the level's
    // start).
    qint64 linhas = 0;
    // The number is MAX+1 over the automatic numbers only, so custom numbers never move the
    // sequence. The row receives it unpadded and is padded a few lines below.
    Executar_SQL(QStringLiteral("DECLARE @codigo VARCHAR(MAX)\r\n"
                                "SET @codigo = (SELECT ISNULL(MAX(pror_docu_numb), 0)+1 FROM Production_Order "
                                "WITH (UPDLOCK, HOLDLOCK) WHERE pror_docu_numb_auto = 1)\r\n")
                     + rec.SQL(),
                 &linhas, kPadrao, rec.parameters());
    // No row inserted means false. The level stays uncommitted and the previous order is restored.
    if (linhas <= 0)
        return false;

    // Read back from the row because, for automatic numbering, the value was only known inside the
    // SQL batch.
    const QString numero = core::texto(mod_Coletor::Buscar_Campo(
        QStringLiteral("pror_docu_numb"), QStringLiteral("production_order"), QStringLiteral("pror_pkey"), chave));
    // Only numbers of the same width order as text: the next MAX would read a shorter one.
    if (automatico && core::aparar(numero).size() > 10)
        throw platform::Error(-1, origem,
                              QStringLiteral("A numeração automática de ordens de produção passou de 10 dígitos; a "
                                             "ordem não foi criada."));
    // Padded to ten digits, so "42" is stored as "0000000042". The classification below is derived
    // from the unpadded number.
    const QString documento = mod_Coletor::Zeros_Esquerda(numero, 10);

    qint16 ordem = 0;
    // ordem stays 0 for a top-level order and for the first child under a parent. It is set only
    // when an earlier direct child exists.
    const QString classificacao = GetNewClassification(numero, sClassificacao, ordem);
    // The same record is reused for an UPDATE by the new key. editar appends the key after the
    // edited values.
    rec.Edit(QStringLiteral("Production_Order"), QStringLiteral("WHERE pror_pkey = ?"));
    rec.Fd(QStringLiteral("pror_docu_numb"), documento, Fd_Text);
    rec.Fd(QStringLiteral("pror_classificacao"), classificacao, Fd_Text);
    rec.Fd(QStringLiteral("pror_classificacao_ordem"), ordem, Fd_Integer);
    editar(rec, chave);

    // The security event is written only when a log message is given. The returned event id is
    // discarded, and the server date is passed as text.
    if (!sLOG_Mensagem.isEmpty()) {
        QString evento;
        Cls_Security().Add_Evento(evento, documento, true, mod_Coletor::USUARIO_PADRAO, mod_Coletor::USUARIO_PADRAO,
                                  sDEP_Selo_Fkey, sLOG_Mensagem,
                                  mod_Coletor::Data_Hora_Servidor().toString(u"yyyy-MM-dd"), mod_Coletor::gsComp_Name);
    }

    // Add_Dependency raises unless exactly one of sale-order item and parent order is given. A
    // sale order alone therefore ends the creation with an error, in the same level.
    if (!sDEP_Selo_Fkey.isEmpty() || !sDEP_Seli_Fkey.isEmpty() || !sDEP_Pror_Fkey.isEmpty())
        Add_Dependency(chave, sDEP_Seli_Fkey, sDEP_Pror_Fkey, sDEP_Selo_Fkey, dDep_Qtde);

    // Anything other than -1 (0 when a phantom level or a child order failed) returns false with
    // the level uncommitted, so the items and children already written go with it.
    if (Add_Itens_Recursive(chave, sProdPkey, QString(), sDEP_Selo_Fkey, dQtde, 1, sWIP_Almx_Fkey, sMP_Almx_Fkey,
                            sPA_Almx_Fkey, eValorizacao, sPoty_Pkey, sPost_Pkey, classificacao,
                            bPrev_Date_Baseado_Lead_Time, bIgnorar_Quarentena, sProjeto_ID, sLOG_Mensagem)
        != -1)
        return false;

    // The pending list is dropped because the next call fits the reservations of every item of the
    // order at once.
    m_itens_sem_empenho.remove(chave);
    Ajustar_Empenho(chave, QString());

    // The adjustments below are written in the same level: an error in any of them leaves no
    // order behind an error the caller takes for "not created".

    if (mod_Coletor::gsDatabase_Name.toUpper().left(6) == u"QX" && !sDEP_Seli_Fkey.isEmpty()) {
        QString almx = core::texto(um_valor(QStringLiteral("SELECT seli_almx_fkey FROM Sell_Order_Iten "
                                                           "WHERE seli_pkey = ?"),
                                            { sDEP_Seli_Fkey }));
        almx.remove(u'{').remove(u'}');
        almx = almx.toUpper();
        if (almx == u"88E6E432-0948-44AF-B028-31535FD77DD0" || almx == u"6C5067E5-68CF-48C4-92A6-FD0340947F25") {
            rec.Edit(QStringLiteral("Production_Order"), QStringLiteral("WHERE pror_pkey = ?"));
            rec.Fd(QStringLiteral("pror_poty_fkey"), QStringLiteral("005"), Fd_Text);
            rec.Fd(QStringLiteral("pror_pa_almx_fkey"), QStringLiteral("6C5067E5-68CF-48C4-92A6-FD0340947F25"),
                   Fd_Text);
            editar(rec, chave);
        }
    }

    // Runs after the items exist, since the ABC classification is calculated on the written order.
    Calcula_ABC(chave);

    // The forecast becomes server date plus the order's total lead time, for example today plus 12
    // days, replacing the one written from dtData_Prevista. The original-forecast column keeps the
    // date given.
    if (bPrev_Date_Baseado_Lead_Time) {
        const qint16 dias = Get_Lead_Time_Total(chave);
        rec.Edit(QStringLiteral("Production_Order"), QStringLiteral("WHERE pror_pkey = ?"));
        rec.Fd(QStringLiteral("pror_prev_date"), mod_Coletor::Data_Hora_Servidor().addDays(dias), Fd_Date);
        editar(rec, chave);
    }

    // Rule for another database: an order serving a sale order of the listed sale-order type gets
    // a fixed order type.
    if (mod_Coletor::gsDatabase_Name.toUpper() == u"VERDALIS" && !sDEP_Selo_Fkey.isEmpty()
        && core::texto(um_valor(QStringLiteral("SELECT selo_sopo_fkey FROM Sell_Order WHERE selo_pkey = ?"),
                                { sDEP_Selo_Fkey }))
            == u"01001") {
        rec.Edit(QStringLiteral("Production_Order"), QStringLiteral("WHERE pror_pkey = ?"));
        rec.Fd(QStringLiteral("pror_poty_fkey"), QStringLiteral("001"), Fd_Text);
        editar(rec, chave);
    }

    // Loads the new order before the commit and sets criada only after it, so a failure in either
    // restores the previous order. In a nested creation, the parent's own Load at its end loads
    // the parent again.
    Load(chave);
    nivel.commit();
    criada = true;
    return true;
}

// Top level: the number of a purely numeric document without its leading zeros, keeping at least
// one digit, so "0000000042" gives "42" and "0000" gives "0". Anything with a non-digit comes back
// untrimmed and unchanged. iRET_Ordem is left as the caller passed it.
QString Cls_OP::GetNewClassification(const QString& sPror_Docu_Numb, const QString& sParentClassification,
                                     qint16& iRET_Ordem)
{
    const QString pai = core::aparar(sParentClassification);
    if (pai.isEmpty()) {
        const QString numero = core::aparar(sPror_Docu_Numb);
        bool so_digitos = !numero.isEmpty();
        for (const QChar c : numero)
            so_digitos = so_digitos && c >= u'0' && c <= u'9';
        if (!so_digitos)
            return sPror_Docu_Numb;
        qsizetype i = 0;
        while (i < numero.size() - 1 && numero[i] == u'0')
            ++i;
        return numero.mid(i);
    }
    // The children are a range of the index (a child's number starts with a digit, and digits
    // sort after "." and before letters); the LIKEs keep the direct ones.
    Recordset rs = Executar_SQL(QStringLiteral("SELECT TOP 1 pror_classificacao, pror_classificacao_ordem "
                                               "FROM Production_Order "
                                               "WHERE pror_classificacao >= ? AND pror_classificacao < ?"
                                               "    AND pror_classificacao LIKE ?"
                                               "    AND pror_classificacao NOT LIKE ?"
                                               "    AND NOT pror_classificacao_ordem IS NULL "
                                               "ORDER BY pror_classificacao_ordem DESC"),
                                nullptr, kPadrao,
                                { sParentClassification + u'.', sParentClassification + QStringLiteral(".A"),
                                  sParentClassification + QStringLiteral(".%"),
                                  sParentClassification + QStringLiteral(".%.%") });
    // With no numbered direct child yet, the first child is "1" and iRET_Ordem is left unchanged.
    QString filho = QStringLiteral("1");
    if (rs.is_open() && !rs.eof()) {
        const QString origem = QStringLiteral("Cls_OP.GetNewClassification()");
        // The last child's classification ending, as Extensao_Arquivo returns it, read through
        // valor_inicial. If that yields "3", the new child is "42.4".
        const double ultimo = valor_inicial(
            mod_Coletor::Extensao_Arquivo(core::texto(rs.fields(QStringLiteral("pror_classificacao")))));
        filho = QString::number(qint64(ultimo) + 1);
        // The new ordem is the last one plus 1, converted to 16 bits by inteiro_16, which takes
        // the origin for its error.
        iRET_Ordem = inteiro_16(duas_casas(rs.fields(QStringLiteral("pror_classificacao_ordem"))) + 1, origem);
    }
    return sParentClassification + u'.' + filho;
}

bool Cls_OP::Add_Dependency(const QString& sPror_Pkey, QString sSeli_Fkey, QString sDep_Pror_Fkey, QString sSelo_Fkey,
                            double dQtde)
{
    // Keys are trimmed first, so a padded blank counts as no key in the either/or check and is
    // written as NULL.
    sSeli_Fkey = core::aparar(sSeli_Fkey);
    sDep_Pror_Fkey = core::aparar(sDep_Pror_Fkey);
    sSelo_Fkey = core::aparar(sSelo_Fkey);
    if (sSeli_Fkey.isEmpty() == sDep_Pror_Fkey.isEmpty())
        throw platform::Error(-1, QStringLiteral("Cls_OP.Add_Dependency()"),
                              QStringLiteral("Parâmetros de dependente incorreto"));
    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.AddNew(QStringLiteral("Production_Order_Dependency"));
    // The key is generated by the server; nothing in the creation reads it back.
    rec.Fd(QStringLiteral("podp_pkey"), QStringLiteral("NewID()"), Fd_Raw);
    rec.Fd(QStringLiteral("podp_pror_fkey"), sPror_Pkey, Fd_Text);
    const auto chave_ou_nulo = [&rec](const QString& coluna, const QString& valor) {
        if (valor.isEmpty())
            rec.Fd(coluna, QStringLiteral("NULL"), Fd_Raw);
        else
            rec.Fd(coluna, valor, Fd_Text);
    };
    chave_ou_nulo(QStringLiteral("podp_dep_pror_fkey"), sDep_Pror_Fkey);
    chave_ou_nulo(QStringLiteral("podp_seli_fkey"), sSeli_Fkey);
    chave_ou_nulo(QStringLiteral("podp_selo_fkey"), sSelo_Fkey);
    rec.Fd(QStringLiteral("podp_qty"), dQtde, Fd_Double);
    rec.CreateSQL();
    Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);
    // Always true once written; every failure comes out as an exception instead.
    return true;
}

qint16 Cls_OP::Add_Itens_Recursive(const QString& sProrPkey, const QString& sProd_Pkey,
                                   const QString& sPrmi_offline_prmo_fkey, const QString& sOP_Cascata_DEP_Selo_Fkey,
                                   double dQtde, double dMultiplicador, const QString& sWIP_Almx_Pkey,
                                   const QString& sMP_Almx_Pkey, const QString& sPA_Almx_Pkey,
                                   Tipo_Valorizacao eValorizacao, const QString& sPoty_Pkey, const QString& sPost_Pkey,
                                   const QString& sNew_Classificacao, bool bPrev_Date_Baseado_Lead_Time,
                                   bool bIgnorar_Quarentena, const QString& sProjeto_ID, const QString& sLOG_Mensagem)
{
    // Read again from the order's own output type because nested child creations overwrite this
    // shared flag. The substitution and cascade checks in the loop depend on it.
    mbMovimenta_Estoque = movimenta_estoque(sProrPkey);

    const QString colunas = QStringLiteral(
        "SELECT prmi_prmo_fkey, prmi_prod_fkey, prmi_qty, prmi_offline_prmo_fkey,"
        "    Componente.prod_fal3_fkey, Componente.prod_bar__code, Componente.prod_desc, Componente.prod_buy__pric,"
        "    Componente.prod_prmo_fkey, Montagem_Componente.prmo_use_child ");
    const QString componente = QStringLiteral(
        "LEFT JOIN Product AS Componente ON prmi_prod_fkey = Componente.prod_pkey "
        "LEFT JOIN Product_Mount AS Montagem_Componente ON Componente.prod_prmo_fkey = Montagem_Componente.prmo_pkey ");
    // A phantom line may name an offline mount; its items are then read directly from that mount.
    // Otherwise the product's current mount is used. A product with no bill returns -1 with no
    // items, which counts as a written level.
    const bool offline = !core::aparar(sPrmi_offline_prmo_fkey).isEmpty();
    Recordset rs = offline ? Executar_SQL(colunas + QStringLiteral("FROM Product_Mount_Iten ") + componente
                                              + QStringLiteral("WHERE Product_Mount_Iten.prmi_prmo_fkey = ? "
                                                               "ORDER BY prmi_order"),
                                          nullptr, kPadrao, { sPrmi_offline_prmo_fkey })
                           : Executar_SQL(colunas
                                              + QStringLiteral("FROM Product "
                                                               "INNER JOIN Product_Mount ON Product.prod_prmo_fkey = "
                                                               "Product_Mount.prmo_pkey "
                                                               "INNER JOIN Product_Mount_Iten ON "
                                                               "Product_Mount.prmo_pkey = prmi_prmo_fkey ")
                                              + componente
                                              + QStringLiteral("WHERE Product.prod_pkey = ? "
                                                               "ORDER BY prmi_order"),
                                          nullptr, kPadrao, { sProd_Pkey });
    if (!rs.is_open() || rs.eof())
        return -1;
    // Keyed by the product and the mount of the first row, which all rows share. The guard is held
    // through the whole loop, child creations included, so a child whose bill leads back here also
    // raises.
    const PassoEstrutura passo(m_caminho_estrutura, sProd_Pkey,
                               core::texto(rs.fields(QStringLiteral("prmi_prmo_fkey"))));

    Cls_Stock estoque;
    for (; !rs.eof(); rs.move_next()) {
        const double qtde_item = core::numero(rs.fields(QStringLiteral("prmi_qty")));
        QString c = core::texto(rs.fields(QStringLiteral("prmi_prod_fkey")));
        // The phantom gets no item of its own. Its components are exploded with both quantities
        // scaled: for an order of 10 and a phantom line of 0.5, they see 5 units and a multiplier
        // of 0.5. A failure below returns 0 at once.
        if (core::sim(rs.fields(QStringLiteral("prmo_use_child")))) {
            // The phantom's quantity as the bill holds it: a fraction of a unit would drop its
            // components altogether when cut to two decimals.
            if (Add_Itens_Recursive(sProrPkey, c, core::texto(rs.fields(QStringLiteral("prmi_offline_prmo_fkey"))),
                                    sOP_Cascata_DEP_Selo_Fkey, dQtde * qtde_item, dMultiplicador * qtde_item,
                                    sWIP_Almx_Pkey, sMP_Almx_Pkey, sPA_Almx_Pkey, eValorizacao, sPoty_Pkey, sPost_Pkey,
                                    sNew_Classificacao, bPrev_Date_Baseado_Lead_Time, bIgnorar_Quarentena, sProjeto_ID,
                                    sLOG_Mensagem)
                == 0)
                return 0;
            continue;
        }
        // The order's need for this line: an order of 10 with a bill quantity of 2.5 needs 25. The
        // item's structure quantity is the multiplier times the bill quantity, per unit of the
        // order's product.
        const double necessidade = dQtde * qtde_item;
        QString montagem_c = core::aparar(core::texto(rs.fields(QStringLiteral("prod_prmo_fkey"))));

        const QString codigo = core::aparar(core::texto(rs.fields(QStringLiteral("prod_bar__code")))).toUpper();
        // Two component codes are replaced by fixed products when stock moves and the raw-material
        // warehouse holds less than the need. The substitute's mount then decides whether a child
        // order follows.
        if (mbMovimenta_Estoque && (codigo == u"QX-17220" || codigo == u"QX-389")
            && estoque.GetActual_Qty(c, QString(), sMP_Almx_Pkey) < necessidade) {
            const QString substituto
                = codigo == u"QX-17220" ? QStringLiteral("0163010100010002") : QStringLiteral("##00000000115902");
            // A substitute that is not registered would become an item of no product.
            Recordset sub = Executar_SQL(QStringLiteral("SELECT prod_pkey, prod_prmo_fkey FROM Product "
                                                        "WHERE prod_pkey = ?"),
                                         nullptr, kPadrao, { substituto });
            if (sub.is_open() && !sub.eof()) {
                c = substituto;
                montagem_c = core::aparar(core::texto(sub.fields(QStringLiteral("prod_prmo_fkey"))));
            }
        }

        // In one database, components of the listed family get neither an item nor a child order.
        if (mod_Coletor::gsDatabase_Name.toUpper() == u"QX"
            && core::texto(rs.fields(QStringLiteral("prod_fal3_fkey"))) == u"01930101")
            continue;

        // Writes the item, or adds to an existing item of the same product, and marks it for a
        // reservation refresh.
        Add_Itens_New(sProrPkey, QString(), c, dMultiplicador * qtde_item, necessidade, sWIP_Almx_Pkey, eValorizacao,
                      sMP_Almx_Pkey);

        // A child order is considered only when the order moves stock, cascades, and the component
        // has a mount of its own.
        if (!(mbMovimenta_Estoque && mbOP_Cascata && !montagem_c.isEmpty()))
            continue;

        // Refreshes the reservations of the items written since the last refresh: each one's
        // depends only on its own rows, so the others are as the last refresh left them.
        for (const QString& poit : m_itens_sem_empenho.take(sProrPkey))
            Ajustar_Empenho(sProrPkey, poit);

        // What the component's work-in-process stock, the need itself and the open orders of
        // the component cover, as the explosion has always counted it.
        const double disponivel
            = mbCascata_Integral ? 0 : estoque.GetActual_Qty(c, QString(), sWIP_Almx_Pkey) + necessidade + [&] {
                  // The query text and pending-column outputs are not needed here and are
                  // discarded.
                  QString consulta, campo;
                  return Get_Saldo_EmProducao(c, QString(), 0, consulta, campo);
              }();
        double q = necessidade;
        if (disponivel > 0)
            q = disponivel >= necessidade ? 0 : necessidade - disponivel;
        // Also skips a NaN quantity.
        if (!(q > 0))
            continue;

        // A parent without a forecast gives its children none.
        QDateTime previsao = production::DATA_HORA_ZERO;
        // The child's forecast is the parent's minus the component's lead time: a parent due on
        // the 20th with a 5-day lead time gives the 15th.
        const QVariant prev_pai = um_valor(
            QStringLiteral("SELECT pror_prev_date FROM Production_Order WHERE pror_pkey = ?"), { sProrPkey });
        if (prev_pai.isValid() && !prev_pai.isNull()) {
            const qint16 dias = inteiro_16(
                core::numero(um_valor(QStringLiteral("SELECT prod_lead_time FROM Product WHERE prod_pkey = ?"), { c })),
                QStringLiteral("Cls_OP.Add_Itens_Recursive()"));
            previsao = prev_pai.toDateTime().addDays(-dias);
        }
        // Copies, since Add writes the WIP warehouse, memo and post back into its arguments.
        QString wip = sWIP_Almx_Pkey;
        QString memo;
        QString post = sPost_Pkey;
        // A child that was not created leaves the transaction undone: the creation ends here.
        if (!Add(c, q, previsao, QString(), msMoty_Entrada, msMoty_Saida, QString(), sOP_Cascata_DEP_Selo_Fkey,
                 QString(), sProrPkey, q, mod_Coletor::Data_Hora_Servidor(), sMP_Almx_Pkey, sPA_Almx_Pkey, wip,
                 eValorizacao, memo, sPoty_Pkey, false, QString(), 0, QString(), post, QString(), QString(),
                 sNew_Classificacao, bPrev_Date_Baseado_Lead_Time, false, false, bIgnorar_Quarentena, mbOP_Cascata,
                 sProjeto_ID, QString(), sLOG_Mensagem))
            return 0;
    }
    return -1;
}

void Cls_OP::Add_Itens_New(const QString& sPror_Pkey, const QString& sProm_Pkey, const QString& sProd_Pkey,
                           double dQty_Estrutura, double dQty_Requisitado, const QString& sWIP_Almx_Pkey,
                           Tipo_Valorizacao ePCP_Valorizacao, const QString& sMP_Almx_Pkey)
{
    Q_UNUSED(sWIP_Almx_Pkey);
    // An order's need beyond what a quantity column holds (a large order of a bill with large
    // quantities) is the creation's error, before the item is written.
    if (!stock::quantidade_armazenavel(dQty_Requisitado))
        throw platform::Error(
            -1, QStringLiteral("Cls_OP.Add_Itens_New()"),
            QStringLiteral("A quantidade \"%1\" não é um número que uma coluna de quantidades guarde.")
                .arg(stock::quantidade_no_registro(dQty_Requisitado)));
    // An item of the same product already on the order is added to rather than duplicated, so a
    // component listed on two bill lines, or reached through two phantoms, gives one item.
    Recordset existente = Executar_SQL(QStringLiteral("SELECT poit_pkey, poit_qty_requisitado, poit_qty_estrutura "
                                                      "FROM Production_Order_Moviment_Itens "
                                                      "WHERE poit_pror_fkey = ? AND poit_prod_fkey = ?"),
                                       nullptr, kPadrao, { sPror_Pkey, sProd_Pkey });
    QString poit = existente.is_open() && !existente.eof()
        ? core::aparar(core::texto(existente.fields(QStringLiteral("poit_pkey"))))
        : QString();
    // Refreshes the shared stock flag that the caller's loop reads right after this call.
    mbMovimenta_Estoque = movimenta_estoque(sPror_Pkey);

    Cls_Record rec;
    rec.setDatabaseType(2);
    if (poit.isEmpty()) {
        poit = mod_Coletor::novo_guid();
        double custo = 0;
        // Valuation 1 takes the moving-average cost in the raw-material warehouse, discarding the
        // last cost. 2 takes the product's purchase price. Any other value gives 0. The result
        // fills both the actual and the forecast unit cost.
        if (ePCP_Valorizacao == 1) {
            double ultimo = 0;
            Cls_Stock().GetCusto(sProd_Pkey, sMP_Almx_Pkey, custo, ultimo);
        } else if (ePCP_Valorizacao == 2) {
            custo = core::numero(
                um_valor(QStringLiteral("SELECT prod_buy__pric FROM Product WHERE prod_pkey = ?"), { sProd_Pkey }));
        }
        rec.AddNew(QStringLiteral("Production_Order_Moviment_Itens"));
        rec.Fd(QStringLiteral("poit_pkey"), poit, Fd_Text);
        rec.Fd(QStringLiteral("poit_pror_fkey"), sPror_Pkey, Fd_Text);
        // A blank programming key is written as NULL; the explosion always passes none.
        if (core::aparar(sProm_Pkey).isEmpty())
            rec.Fd(QStringLiteral("poit_prom_fkey"), QStringLiteral("NULL"), Fd_Raw);
        else
            rec.Fd(QStringLiteral("poit_prom_fkey"), sProm_Pkey, Fd_Text);
        rec.Fd(QStringLiteral("poit_prod_fkey"), sProd_Pkey, Fd_Text);
        quantidade_estrutura(rec, dQty_Estrutura);
        rec.Fd(QStringLiteral("poit_qty_requisitado"), dQty_Requisitado, Fd_Double);
        rec.Fd(QStringLiteral("poit_custo_unitario"), custo, Fd_Double);
        rec.Fd(QStringLiteral("poit_custo_unitario_previsto"), custo, Fd_Double);
        rec.Fd(QStringLiteral("poit_almx_fkey"), sMP_Almx_Pkey, Fd_Text);
        Recordset tipo = Executar_SQL(QStringLiteral("SELECT tipr_desc "
                                                     "FROM Product "
                                                     "LEFT JOIN Product_Type ON prod_tipr_fkey = tipr_pkey "
                                                     "WHERE prod_pkey = ?"),
                                      nullptr, kPadrao, { sProd_Pkey });
        // A product without a row leaves the type column unwritten.
        if (tipo.is_open() && !tipo.eof())
            rec.Fd(QStringLiteral("poit_tipo_produto"), texto_aparado(tipo.fields(0)), Fd_Text);
        rec.CreateSQL();
        Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);

        // The order's suggested-cost code, "M" or "R" as Add wrote it, copied into each history
        // row.
        const QString valorizacao = core::texto(um_valor(
            QStringLiteral("SELECT pror_custo_sugerido FROM Production_Order WHERE pror_pkey = ?"), { sPror_Pkey }));
        // Every open programming of the order (no end date) gets an allocation of its quantity
        // times the structure: a programming of 4 with a structure of 2.5 allocates 10.
        for (Recordset prom = Executar_SQL(QStringLiteral("SELECT prom_pkey, prom_pror_fkey, prom_qty "
                                                          "FROM Production_Order_Moviment "
                                                          "WHERE prom_pror_fkey = ?"
                                                          "    AND prom_end__date IS NULL"),
                                           nullptr, kPadrao, { sPror_Pkey });
             prom.is_open() && !prom.eof(); prom.move_next()) {
            rec.AddNew(QStringLiteral("Production_Order_Moviment_History"));
            rec.Fd(QStringLiteral("prhy_pkey"), QStringLiteral("NEWID()"), Fd_Raw);
            rec.Fd(QStringLiteral("prhy_prom_fkey"), core::texto(prom.fields(QStringLiteral("prom_pkey"))), Fd_Text);
            rec.Fd(QStringLiteral("prhy_prod_fkey"), sProd_Pkey, Fd_Text);
            rec.Fd(QStringLiteral("prhy_saldo_alocado"),
                   core::numero(prom.fields(QStringLiteral("prom_qty"))) * dQty_Estrutura, Fd_Double);
            rec.Fd(QStringLiteral("prhy_saldo_utilizado"), 0, Fd_Double);
            rec.Fd(QStringLiteral("prhy_saldo_desvio"), 0, Fd_Double);
            rec.Fd(QStringLiteral("prhy_baixa_kard_fkey"), QStringLiteral("NULL"), Fd_Raw);
            rec.Fd(QStringLiteral("prhy_chave_trans_almx"), QStringLiteral("NULL"), Fd_Raw);
            rec.Fd(QStringLiteral("prhy_tipo_valorizacao"), valorizacao, Fd_Text);
            rec.Fd(QStringLiteral("prhy_poit_fkey"), poit, Fd_Text);
            rec.CreateSQL();
            Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);
        }
    } else {
        // The structure is recomputed from the total requirement: with an order of 10, an existing
        // 25 and 5 more, it becomes 3.0.
        const double requisitado = core::numero(existente.fields(QStringLiteral("poit_qty_requisitado")));
        const double qtde_ordem = core::numero(
            um_valor(QStringLiteral("SELECT pror_qty FROM Production_Order WHERE pror_pkey = ?"), { sPror_Pkey }));
        // An order of no quantity has no structure to divide by: the item's structures add up.
        const double estrutura = qtde_ordem == 0
            ? core::numero(existente.fields(QStringLiteral("poit_qty_estrutura"))) + dQty_Estrutura
            : (requisitado + dQty_Requisitado) / qtde_ordem;
        rec.Edit(QStringLiteral("Production_Order_Moviment_Itens"), QStringLiteral("WHERE poit_pkey = ?"));
        // A later line adds what it needs as the first line wrote it, so the requirement does
        // not depend on how many lines the bill lists the component in.
        rec.Fd(QStringLiteral("poit_qty_requisitado"),
               QStringLiteral("poit_qty_requisitado + ") + Numero_Texto_SQL(dQty_Requisitado, 3), Fd_Raw);
        quantidade_estrutura(rec, estrutura);
        editar(rec, poit);
    }
    // The item is listed once per order, however many lines add to it, until Add_Itens_Recursive
    // or Add takes the list.
    QStringList& pendentes = m_itens_sem_empenho[sPror_Pkey];
    if (!pendentes.contains(poit))
        pendentes << poit;
}

bool Cls_OP::Add_Cascata(const QString& sProrPkey, bool bCascataIntegral, const QString& sLOG_Mensagem)
{
    Recordset pai = Executar_SQL(QStringLiteral("SELECT pror_prev_date, pror_entrada_moty_fkey, pror_saida_moty_fkey,"
                                                "    pror_mp_almx_fkey, pror_pa_almx_fkey, pror_wip_almx_fkey,"
                                                "    pror_poty_fkey, pror_classificacao, pror_post_fkey, pror_proj_id "
                                                "FROM Production_Order "
                                                "WHERE pror_pkey = ?"),
                                 nullptr, kPadrao, { sProrPkey });
    // An unknown order is refused rather than read as none.
    if (core::aparar(sProrPkey).isEmpty() || !pai.is_open() || pai.eof())
        return false;
    const QVariant prev = pai.fields(QStringLiteral("pror_prev_date"));
    // A parent without a forecast gives its children none.
    const bool tem_previsao = prev.isValid() && !prev.isNull();
    QDateTime previsao = tem_previsao ? prev.toDateTime() : production::DATA_HORA_ZERO;
    msMoty_Entrada = texto_aparado(pai.fields(QStringLiteral("pror_entrada_moty_fkey")));
    msMoty_Saida = texto_aparado(pai.fields(QStringLiteral("pror_saida_moty_fkey")));
    // The stock flag comes from the parent's output type. Without it, no item yields a child and
    // the call returns true.
    mbMovimenta_Estoque = core::sim(mod_Coletor::Buscar_Campo(
        QStringLiteral("moty_movi_esto"), QStringLiteral("moviment_type"), QStringLiteral("moty_pkey"), msMoty_Saida));
    const QString mp = texto_aparado(pai.fields(QStringLiteral("pror_mp_almx_fkey")));
    const QString pa = texto_aparado(pai.fields(QStringLiteral("pror_pa_almx_fkey")));
    const QString wip = texto_aparado(pai.fields(QStringLiteral("pror_wip_almx_fkey")));
    const QString poty = texto_aparado(pai.fields(QStringLiteral("pror_poty_fkey")));
    const QString classificacao = texto_aparado(pai.fields(QStringLiteral("pror_classificacao")));
    const QString post_pai = texto_aparado(pai.fields(QStringLiteral("pror_post_fkey")));
    const QString projeto = texto_aparado(pai.fields(QStringLiteral("pror_proj_id")));
    // Stays set on the object after the call, so the explosions of the children created below use
    // the same setting.
    mbCascata_Integral = bCascataIntegral;

    // Reservations of the whole order are fitted before the stock is read. The new reservations
    // therefore count in the figures below.
    Ajustar_Empenho(sProrPkey, QString());

    // Only items not tied to a programming, in description order, which is the order the children
    // are created in.
    Recordset rs = Executar_SQL(QStringLiteral("SELECT prod_pkey, poit_qty_requisitado, prod_prmo_fkey, "
                                               "prod_bar__code, prod_desc "
                                               "FROM Production_Order_Moviment_Itens "
                                               "INNER JOIN Product ON poit_prod_fkey = prod_pkey "
                                               "WHERE poit_pror_fkey = ?"
                                               "    AND poit_prom_fkey IS NULL "
                                               "ORDER BY prod_desc"),
                                nullptr, kPadrao, { sProrPkey });
    Cls_Stock estoque;
    const QString origem = QStringLiteral("Cls_OP.Add_Cascata()");
    for (; rs.is_open() && !rs.eof(); rs.move_next()) {
        const QString produto = texto_aparado(rs.fields(QStringLiteral("prod_pkey")));
        if (!mbMovimenta_Estoque || texto_aparado(rs.fields(QStringLiteral("prod_prmo_fkey"))).isEmpty())
            continue;
        // The requirement as the explosion wrote it, with three decimals: a child order of a
        // fraction of a unit is still one to make.
        const double r = mod_Coletor::Numero_SQL(rs.fields(QStringLiteral("poit_qty_requisitado")), 3);
        double a = 0;
        if (!mbCascata_Integral) {
            QString consulta, campo;
            // a includes the requirement itself. For r = 8, a WIP stock of -10 and nothing in
            // production, a is -2 and q = 8. With a stock of -5 and 1 in production, a is 4 and q
            // = 4.
            a = r + estoque.GetActual_Qty(produto, QString(), wip)
                + Get_Saldo_EmProducao(produto, QString(), 0, consulta, campo);
        }
        double q = r;
        if (a > 0)
            q = r > a ? r - a : 0;
        if (!(q > 0))
            continue;
        // Converted to 16 bits by inteiro_16, which raises with this origin when the lead time
        // does not fit.
        const qint16 dias = inteiro_16(
            core::numero(mod_Coletor::Buscar_Campo(QStringLiteral("prod_lead_time"), QStringLiteral("product"),
                                                   QStringLiteral("prod_pkey"), produto)),
            origem);
        if (tem_previsao)
            previsao = previsao.addDays(-dias);
        QString wip_filho = wip;
        QString memo;
        QString post = post_pai;
        // Each child is valued at the moving-average cost (1), forced to cascade, and classified
        // under the parent. The first child that is not created ends the run with false; the ones
        // created before it were each committed at their own level.
        if (!Add(produto, q, previsao, QString(), msMoty_Entrada, msMoty_Saida, QString(), QString(), QString(),
                 sProrPkey, q, mod_Coletor::Data_Hora_Servidor(), mp, pa, wip_filho, 1, memo, poty, false, QString(), 0,
                 QString(), post, QString(), QString(), classificacao, false, false, false, false, true, projeto,
                 QString(), sLOG_Mensagem))
            return false;
    }
    // True also when no item needed a child order.
    return true;
}
