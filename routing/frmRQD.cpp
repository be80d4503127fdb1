/*
 * Runs the "Abertura de RQD" screen, where the operator records a non-conformance on a batch and
 * chooses what happens to it. The constructor builds the controls and connects them: choosing an
 * item kind loads the item list, choosing an area loads its defects, and choosing a defect shows
 * that defect's description. cmdSim_Click first runs Recusa. It then asks every question and opens
 * every dialog: clearance, confirmation, activities, and the departure and return for a component
 * rework. Only after that does it write the RQD and its disposition under one transaction level
 * and commit. Printing and the sequence screen come only after the commit. Success becomes true
 * only on that full path; cancelling and any exception leave it false.
 */
#include "routing/frmRQD.h"

#include "core/Cls_Question.h"
#include "core/frmSecurity.h"
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Conversoes.h"
#include "core/mod_Coletor_Screen.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "platform/ui/NumericEdit.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/dialog_look.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"
#include "routing/Cls_RQD.h"
#include "routing/RQD_Impressao.h"
#include "routing/RQD_Registro.h"
#include "routing/RQD_Tela.h"
#include "routing/frmOP_FlowProcess_Sequ.h"
#include "routing/frmOP_Moviment.h"
#include "routing/tela_comum.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace platform::ui;
using namespace Qt::Literals::StringLiterals;
using routing_tela::combo;
using routing_tela::no_evento;

namespace {

// First entry of the area list. Choosing it means no area filter: defects are asked for with an
// empty area key, and the RQD is recorded with an empty area.
const QString kTodos = u"<TODOS>"_s;

// Builds one disposition choice inside the group pai. The rectangle is given in the units px_rect
// converts, like the other hand-built widgets here.
QRadioButton* radio(QWidget& pai, const QString& nome, const QString& texto, const QRect& twips)
{
    auto* r = new QRadioButton(texto, &pai);
    r->setObjectName(nome);
    r->setGeometry(px_rect(twips));
    r->setFont(terminal_font(15.75));
    paint_text(*r, Qt::white);
    return r;
}

// Texts with the label's quotes, as the notice writes them.
const QString kExigeMotivo = u"O Defeito escolhido exige que haja preenchimento do campo de \"Motivo pelo qual o RQD "
                             u"foi aberto\"."_s;

} // namespace

// Every rectangle below uses the same units as the 14760 by 9330 frame passed to apply_dialog_look
// and frame_dialog. Any widget moved must stay inside that frame.
frmRQD::frmRQD(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"frmRQD"_s);
    setWindowTitle(u"Form1"_s);
    apply_dialog_look(*this, 14760, 9330);
    lblQuestion = add_label(*this, u"lblQuestion"_s, QRect(240, 180, 14220, 675), u"Abertura de RQD"_s, 26.25);
    lblQuestion->setAlignment(Qt::AlignCenter);
    add_label(*this, u"lblLabel_6"_s, QRect(480, 960, 2700, 435), u"RQD Sobre:"_s, 15.75);
    optItem_PA = add_option(*this, u"optItem_PA"_s, u"Produto Acabado"_s, QRect(3300, 900, 3015, 495), 15.75);
    optItem_Componentes
        = add_option(*this, u"optItem_Componentes"_s, u"Componente"_s, QRect(6360, 900, 3015, 495), 15.75);
    add_label(*this, u"lblLabel_3"_s, QRect(480, 1560, 2700, 435), u"Item/Produto:"_s, 15.75);
    cboProduto = combo(*this, u"cboProduto"_s, QRect(3300, 1440, 11055, 495));
    add_label(*this, u"lblLabel_2"_s, QRect(480, 2100, 2700, 435), u"Quantidade:"_s, 15.75);
    txtQtde = new NumericEdit(this);
    txtQtde->setObjectName(u"txtQtde"_s);
    txtQtde->setGeometry(px_rect(QRect(3300, 2040, 2235, 495)));
    txtQtde->setFont(terminal_font(18, false));
    grpLabel = add_group(*this, u"grpLabel"_s, QString(), QRect(300, 2580, 14115, 2775));
    add_label(*grpLabel, u"lblLabel_0"_s, QRect(120, 300, 1300, 435), u"Área:"_s, 15.75);
    cboArea = combo(*grpLabel, u"cboArea"_s, QRect(1500, 240, 10335, 495));
    add_label(*grpLabel, u"lblLabel_5"_s, QRect(120, 900, 1300, 435), u"Defeito:"_s, 15.75);
    cboNaoConformidade = combo(*grpLabel, u"cboNaoConformidade"_s, QRect(1500, 840, 12435, 525));
    panDescricao = add_panel(*grpLabel, u"panDescricao"_s, QRect(120, 1440, 13815, 1215), 15.75);
    panDescricao->setWordWrap(true);
    // Over the left edge of the motive field it names, not centred across the screen.
    add_label(*this, u"lblLabel_1"_s, QRect(480, 5460, 13000, 435), u"Motivo pelo qual o RQD foi aberto:"_s, 15.75)
        ->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtMotivo = new QPlainTextEdit(this);
    txtMotivo->setObjectName(u"txtMotivo"_s);
    txtMotivo->setGeometry(px_rect(QRect(480, 5880, 13872, 1032)));
    txtMotivo->setFont(terminal_font(16.5, false));
    txtMotivo->setTabChangesFocus(true);
    add_label(*this, u"lblLabel_4"_s, QRect(480, 7200, 3300, 435), u"Tipo de Disposição:"_s, 15.75);
    GroupBox1 = add_group(*this, u"GroupBox1"_s, QString(), QRect(3840, 7020, 10515, 615));
    optDisposicao_Retrabalho
        = radio(*GroupBox1, u"optDisposicao_Retrabalho"_s, u"OP de Retrabalho"_s, QRect(240, 180, 3255, 315));
    optDisposicao_Sucata = radio(*GroupBox1, u"optDisposicao_Sucata"_s, u"Sucata"_s, QRect(4020, 180, 1695, 315));
    optDisposicao_Ocorrencia
        = radio(*GroupBox1, u"optDisposicao_Ocorrencia"_s, u"Registro de Ocorrência"_s, QRect(6180, 180, 4035, 315));
    cmdSim = add_button(*this, u"cmdSim"_s, QRect(2580, 7860, 4992, 1092), u"&Confirmar"_s, 18);
    cmdNao = add_button(*this, u"cmdNao"_s, QRect(7620, 7860, 4992, 1092), u"&Desistir"_s, 18);
    frame_dialog(*this, 14760, 9330);
    mark_focus(*this);
    escape_keeps_open(*this);

    // Selecting either item kind reloads the item list. A new area refills the defects, and a new
    // defect shows its description.
    connect(optItem_PA, &OptionButton::selected, this, [this] { no_evento([this] { Carregar_Itens(); }); });
    connect(optItem_Componentes, &OptionButton::selected, this, [this] { no_evento([this] { Carregar_Itens(); }); });
    connect(cboArea, &QComboBox::currentIndexChanged, this, [this] { no_evento([this] { cboArea_Click(); }); });
    connect(cboNaoConformidade, &QComboBox::currentIndexChanged, this,
            [this] { no_evento([this] { cboNaoConformidade_Click(); }); });
    connect(cmdSim, &QPushButton::clicked, this, &frmRQD::cmdSim_Click);
    connect(cmdNao, &QPushButton::clicked, this, &frmRQD::cmdNao_Click);
    // Form_Load runs last, once every signal is connected. Its own blocker keeps the area fill
    // from starting cboArea_Click.
    mod_Coletor::Centralizar_Form(this);
    Form_Load();
}

frmRQD::~frmRQD() = default;

void frmRQD::Form_Load()
{
    // Without the blocker, clear, addItem and the reset to -1 would emit currentIndexChanged and
    // load defects for an area nobody chose. The final index -1 leaves the defect list empty until
    // the operator picks an area.
    const QSignalBlocker bloqueio(cboArea);
    cboArea->clear();
    cboArea->addItem(kTodos);
    for (const rqd_tela::Entrada& area : rqd_tela::Areas())
        cboArea->addItem(area.texto);
    cboArea->setCurrentIndex(-1);
    Carregar_Itens();
}

void frmRQD::Carregar_Itens()
{
    cboProduto->clear();
    // In the initial state neither kind is chosen, so the item list stays empty.
    if (!optItem_PA->value() && !optItem_Componentes->value())
        return;
    for (const rqd_tela::Entrada& item : rqd_tela::Itens(optItem_PA->value(), m_prod_pkey, m_prom_pkey))
        cboProduto->addItem(item.texto);
    // A single item is selected at once. With several items, or none, the index stays -1 and the
    // operator must choose.
    cboProduto->setCurrentIndex(cboProduto->count() == 1 ? 0 : -1);
}

void frmRQD::cboArea_Click()
{
    // Blocking signals keeps the refill from running cboNaoConformidade_Click for each change. The
    // description is cleared here directly instead.
    const QSignalBlocker bloqueio(cboNaoConformidade);
    cboNaoConformidade->clear();
    panDescricao->clear();
    if (cboArea->currentIndex() < 0)
        return;
    const QString area = cboArea->currentText() == kTodos ? QString() : core::chave_do_item(cboArea->currentText(), 10);
    for (const rqd_tela::Entrada& defeito : rqd_tela::Defeitos(area))
        cboNaoConformidade->addItem(defeito.texto);
    cboNaoConformidade->setCurrentIndex(-1);
}

void frmRQD::cboNaoConformidade_Click()
{
    panDescricao->clear();
    if (cboNaoConformidade->currentIndex() >= 0)
        panDescricao->setText(rqd_tela::Descricao_Defeito(core::chave_do_item(cboNaoConformidade->currentText(), 10)));
}

void frmRQD::aviso(const QString& texto)
{
    Cls_Question().ShowQuestion(texto, 1, 3000);
}

bool frmRQD::pergunta(const QString& texto)
{
    return Cls_Question().ShowQuestion(texto, 0);
}

// Returns the text of the first failed check, or an empty string when all checks pass. The order
// decides which notice the operator sees. For example, with no item kind and a quantity of 0, only
// the kind message is returned. A finished product is checked against m_qtde_pendente, which the
// caller sets. A component is checked against Limite_Componente for this batch and the chosen
// item, even when no item is chosen yet. So an excessive quantity is reported before a missing
// item.
QString frmRQD::Recusa(double dQtde) const
{
    if (!optItem_PA->value() && !optItem_Componentes->value())
        return u"Selecione se o RQD será sobre o Produto Acabado ou sobre o Componente"_s;
    if (dQtde <= 0)
        return u"A quantidade informada é inválida."_s;
    const QString item
        = cboProduto->currentIndex() >= 0 ? core::chave_do_item(cboProduto->currentText(), 50) : QString();
    if (optItem_PA->value()) {
        if (dQtde > m_qtde_pendente)
            return rqd_registro::kQuantidadeSuperiorPendente;
    } else if (dQtde > rqd_tela::Limite_Componente(m_prom_pkey, item)) {
        return u"A quantidade informada é superior à quantidade pendente deste item."_s;
    }
    if (item.isEmpty())
        return u"Informe o Item/Produto objeto do RQD."_s;
    if (cboNaoConformidade->currentIndex() < 0)
        return u"Selecione o Defeito."_s;
    // The motive is required only when the chosen defect demands it. A motive of blanks alone
    // still counts as empty, since it is trimmed first.
    if (rqd_tela::Exige_Motivo(core::chave_do_item(cboNaoConformidade->currentText(), 10))
        && core::aparar(txtMotivo->toPlainText()).isEmpty())
        return kExigeMotivo;
    if (!optDisposicao_Retrabalho->isChecked() && !optDisposicao_Sucata->isChecked()
        && !optDisposicao_Ocorrencia->isChecked())
        return u"Selecione o Tipo de Disposção."_s;
    return {};
}

void frmRQD::cmdSim_Click()
{
    try {
        // The checks judge the quantity that is recorded: cut to the three decimals the RQD
        // keeps, so that a recorded 2.009 never passes against a pending 2.
        const double qtde = mod_Coletor::Numero_Texto_SQL(txtQtde->value(), 3).toDouble();
        // A non-empty refusal is shown and nothing else happens. No dialog is opened and nothing
        // is written.
        const QString recusa = Recusa(qtde);
        if (!recusa.isEmpty()) {
            aviso(recusa);
            return;
        }
        const bool retrabalho = optDisposicao_Retrabalho->isChecked();
        const bool sucata = optDisposicao_Sucata->isChecked();
        const bool ocorrencia = optDisposicao_Ocorrencia->isChecked();
        const bool produto_acabado = optItem_PA->value();

        // Scrap and rework need the matching security directive. An occurrence record does not. If
        // clearance fails or is cancelled, the handler returns with nothing written.
        if (retrabalho || sucata) {
            frmSecurity seguranca(this);
            seguranca.Diretiva = sucata ? u"PODE DISPOR SUCATA"_s : u"PODE DISPOR RETRABALHO"_s;
            run_modal(seguranca);
            if (!seguranca.Success())
                return;
        }
        if (!pergunta(u"Confirma registro e disposição do RQD?"_s))
            return;
        // Activities are asked for only on a rework. Without a choice callback, or if the operator
        // cancels it, the handler returns silently. A finished product may proceed with an empty
        // list.
        QStringList atividades;
        if (retrabalho) {
            if (!m_escolha_atividades || !m_escolha_atividades(atividades))
                return;
            // A component's rework with no activity would record a sequence that does nothing.
            if (!produto_acabado && atividades.isEmpty()) {
                aviso(u"Selecione ao menos uma atividade de retrabalho."_s);
                return;
            }
        }
        // The batch data is read before the transaction. Only the finished-product rework order
        // uses its fields.
        rqd_tela::Dados_Lote lote;
        if (!rqd_tela::Ler_Dados_Lote(m_prom_pkey, lote)) {
            aviso(u"Programação não encontrada."_s);
            return;
        }

        // The product and defect keys use the same widths as in Recusa: 50 for the item, 10 for
        // the defect.
        rqd_registro::Entradas_RQD entradas;
        entradas.sProd_Pkey = core::chave_do_item(cboProduto->currentText(), 50);
        entradas.dQtde = qtde;
        entradas.sMotivo = txtMotivo->toPlainText();
        entradas.sNcon_Pkey = core::chave_do_item(cboNaoConformidade->currentText(), 10);
        entradas.sArea = cboArea->currentIndex() < 0 || cboArea->currentText() == kTodos
            ? QString()
            : core::chave_do_item(cboArea->currentText(), 10);
        entradas.Prom_Pkey = m_prom_pkey;
        entradas.empl_pkey = m_empl_pkey;
        entradas.Prmd_Pkey = m_prmd_pkey;
        entradas.bProduto_Acabado = produto_acabado;
        entradas.sFlcr_Id = m_flcr_id;

        // The departure and return are chosen before anything is written: no dialog waits
        // inside the transaction. A cancel records the RQD alone and keeps the screen open.
        QString partida, retorno;
        if (retrabalho && !produto_acabado) {
            frmOP_FlowProcess_Sequ_Novo novo(this);
            novo.setProm_Pkey(m_prom_pkey);
            novo.KYXLoad_Divergente();
            run_modal(novo);
            if (!novo.Sucess()) {
                // The RQD is recorded with the occurrence flag off and no disposition. A refusal
                // from Gravar_RQD is reported as a quantity above the pending balance. In both
                // cases m_success stays false and the screen stays open.
                QString chave;
                bool registrado = false;
                {
                    mod_Coletor::NivelTransacao nivel(u"frmRQD.cmdSim_Click()"_s);
                    registrado = rqd_registro::Gravar_RQD(entradas, chave, false);
                    if (registrado)
                        nivel.commit();
                }
                if (!registrado)
                    aviso(rqd_registro::kQuantidadeSuperiorPendente);
                return;
            }
            partida = novo.Flcr_Pkey_Divergente();
            retorno = novo.Flcr_Pkey_Convergente();
        }

        QString chave;
        QString novo_lote;
        // Stays -1 unless the component rework fills in the new sequence number. The sequence
        // screen and the print then use that number.
        qint16 sequencia = -1;
        bool registrado = false;
        {
            // Both guards live only in this block. When Gravar_RQD refuses, the level leaves scope
            // without a commit, so nothing is kept. The notice is then shown outside the
            // transaction.
            const WaitCursor ampulheta;
            mod_Coletor::NivelTransacao nivel(u"frmRQD.cmdSim_Click()"_s);
            registrado = rqd_registro::Gravar_RQD(entradas, chave, ocorrencia);
            if (registrado) {
                Cls_RQD rqd;
                // Exactly one disposition runs. A finished-product rework builds a new order from
                // the batch data and returns its key in novo_lote. A component rework adds a
                // sequence between partida and retorno and returns its number. A finished-product
                // scrap scraps the RQD. A component scrap uses this batch's stock. An occurrence
                // has no disposition beyond the record itself.
                if (retrabalho && produto_acabado) {
                    QString entrada = lote.pror_entrada_moty_fkey, saida = lote.pror_saida_moty_fkey;
                    QString mp = lote.pror_mp_almx_fkey, pa = lote.pror_pa_almx_fkey, wip = lote.pror_wip_almx_fkey;
                    QString classificacao = lote.pror_classificacao, lote_previsto = lote.prom_lote_previsto;
                    QString poty = lote.pror_poty_fkey, memo = lote.pror_memo, norma = lote.pror_atende_norma;
                    QDateTime previsao = lote.pror_prev_date;
                    bool ficha = true;
                    rqd.Efetuar_Disposicao_OP_Retrabalho(chave, entrada, saida, mp, pa, wip, classificacao, ficha,
                                                         atividades, lote_previsto, poty, memo, previsao, norma,
                                                         novo_lote);
                } else if (retrabalho) {
                    QString produto = entradas.sProd_Pkey, programacao = m_prom_pkey;
                    rqd.Efetuar_Disposicao_OP_Retrabalho_Sequencia(chave, atividades, produto, programacao, sequencia,
                                                                   partida, retorno);
                } else if (sucata && produto_acabado) {
                    rqd.Efetuar_Disposicao_Sucata(chave);
                } else if (sucata) {
                    QString programacao = m_prom_pkey;
                    rqd.Efetuar_Disposicao_Sucata_Estoque(chave, programacao);
                }
                // The commit comes after the disposition. If any disposition throws, the commit is
                // skipped and the level undoes the RQD as well.
                nivel.commit();
            }
        }
        // Another terminal's RQD or conclusion since the balance was shown may have taken what
        // this one asks: told as the screen's own check tells it, with nothing recorded and no
        // lock held while the notice waits.
        if (!registrado) {
            aviso(rqd_registro::kQuantidadeSuperiorPendente);
            return;
        }

        // After the commit: what follows only shows or prints what is recorded.
        if (retrabalho && produto_acabado) {
            if (pergunta(u"Confirma impressão da Nova Ficha Circulante (OP)?"_s))
                no_evento([&] { Imprimir_Ficha_Circulante(novo_lote, -1); });
        } else if (retrabalho) {
            frmOP_FlowProcess_Sequ_Ordem ordem(this);
            ordem.setProm_Pkey(m_prom_pkey);
            ordem.setSequencia(sequencia);
            no_evento([&] { ordem.KYXLoad(); });
            run_modal(ordem);
            if (pergunta(u"Confirma impressão da Sequência de Retrabalho?"_s))
                no_evento([&] { Imprimir_Ficha_Circulante(m_prom_pkey, sequencia); });
        } else if (sucata && produto_acabado) {
            if (pergunta(u"Confirma impressão do RQD?"_s))
                no_evento([&] { Imprimir_RQD(chave); });
        }
        // This is the only place Success becomes true. The screen is hidden, not closed, so the
        // caller can still read it.
        m_success = true;
        hide();
    } catch (const std::exception& erro) {
        // Whatever was begun is rolled back by its level; the screen stays open to try again.
        // The rework order's batch refused by its programming is told first as the batch
        // screen tells it, then as the rework order it stopped.
        m_success = false;
        QString recusa;
        // Only a batch-programming refusal gets the two notices. Any other error is shown once, as
        // itself.
        if (programacao_lote::Recusa_Da_Programacao(erro, recusa)) {
            frmOP_Moviment::Mensagem(this, recusa);
            mod_Coletor::Exibir_Erro(platform::Error(-1, u"Cls_RQD.Efetuar_Disposicao_OP_Retrabalho()"_s,
                                                     u"Falha ao gerar a OP de retrabalho."_s));
        } else {
            mod_Coletor::Exibir_Erro(erro);
        }
    }
}

// Hidden without any write. The caller sees Success as false.
void frmRQD::cmdNao_Click()
{
    m_success = false;
    hide();
}

// Both print helpers pass their keys straight to rqd_impressao. A sequence of -1 prints the order
// itself rather than a rework sequence.
void frmRQD::Imprimir_Ficha_Circulante(const QString& sProm_Pkey, qint16 iSequencia)
{
    rqd_impressao::Imprimir_Ficha_Circulante(sProm_Pkey, iSequencia);
}

void frmRQD::Imprimir_RQD(const QString& sRQD_Pkey)
{
    rqd_impressao::Imprimir_RQD(sRQD_Pkey);
}
