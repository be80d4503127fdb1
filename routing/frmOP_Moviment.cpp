/*
 * Production-scheduling dialog for one production order. It builds its widgets from twip
 * rectangles, loads the transfer movement types, and lets the operator set dates, quantity, type,
 * lot and memo. The caller sets the order key with setPror_Pkey and may set a maximum quantity.
 * Leaving the quantity field computes the sequence and the material list. Salvar gathers the
 * fields with reunir, checks programacao_lote::Recusa_Salvar, asks for confirmation and saves
 * through programacao_lote::KYXSave. On success it keeps the new batch key, sets the success flag
 * and hides. showEvent clears that flag for each new showing, and every data rule lives in
 * programacao_lote.
 */
#include "routing/frmOP_Moviment.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "core/valores.h"
#include "platform/db/Clock.h"
#include "platform/ui/NumericEdit.h"
#include "platform/ui/ReportColumn.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/ReportRecord.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

using namespace Qt::Literals::StringLiterals;
using namespace platform::ui;

namespace {

// Used both as the window title and as the title of every message from Mensagem.
const QString kTitulo = u"Programação de Produção"_s;
// Keys of the lists: movement types and batch types are short codes.
QLabel* rotulo(QWidget& pai, const QString& nome, const QRect& twips, const QString& texto, bool negrito = false)
{
    // Every label gets the terminal font at 8.25 points, and its twip rectangle is converted with
    // px_rect.
    auto* l = new QLabel(texto, &pai);
    l->setObjectName(nome);
    l->setGeometry(px_rect(twips));
    QFont fonte(terminal_font_family());
    fonte.setPointSizeF(8.25);
    fonte.setBold(negrito);
    l->setFont(fonte);
    return l;
}

template <typename Controle> Controle* controle(QWidget& pai, const QString& nome, const QRect& twips)
{
    // Each control is parented to pai, so Qt deletes it together with its parent.
    auto* c = new Controle(&pai);
    c->setObjectName(nome);
    c->setGeometry(px_rect(twips));
    return c;
}

QGroupBox* grupo(QWidget& pai, const QString& nome, const QRect& twips, const QString& titulo)
{
    auto* g = controle<QGroupBox>(pai, nome, twips);
    g->setTitle(titulo);
    return g;
}

// The lists show their texts only; each entry's key rides in its data, not at the right edge
// of a text the operator can widen the list to see.
void adicionar(QComboBox* lista, const QString& texto, const QString& chave_item)
{
    lista->addItem(texto, chave_item);
}

QString chave(const QComboBox* lista)
{
    // Gives an empty string when nothing is chosen. Example: picking "DESTINADO A RETRABALHO"
    // gives "2", so reunir sets Tipo to 2, while no choice gives "" and toInt gives 0.
    return lista->currentIndex() < 0 ? QString() : lista->currentData().toString();
}

// Runs an event's work; an error shows the error box and leaves the screen as it is.
template <typename Trabalho> void protegido(Trabalho&& trabalho)
{
    // Only std::exception is caught. Anything else still propagates to the caller.
    try {
        trabalho();
    } catch (const std::exception& erro) {
        // The cursor is reset before the error box appears.
        mod_Coletor::Cursor_Padrao();
        mod_Coletor::Exibir_Erro(erro);
    }
}

} // namespace

frmOP_Moviment::frmOP_Moviment(QWidget* parent)
    : QDialog(parent)
{
    // build must come first, because Form_Load fills the widgets it creates.
    build();
    Form_Load();
}

frmOP_Moviment::~frmOP_Moviment() = default;

void frmOP_Moviment::build()
{
    setObjectName(u"frmOP_Moviment"_s);
    setWindowTitle(kTitulo);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The twip size is converted to pixels with px, and the fixed size keeps the absolute layout
    // from being resized.
    setFixedSize(px(11685), px(8715));
    setAutoFillBackground(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, bgr(0xFFDBBF));
    setPalette(paleta);
    QFont fonte(terminal_font_family());
    fonte.setPointSizeF(8.25);
    setFont(fonte);

    grpLabel_0 = grupo(*this, u"grpLabel_0"_s, QRect(60, 60, 4635, 1035), u"Previsão Para"_s);
    rotulo(*grpLabel_0, u"lblInicio"_s, QRect(120, 270, 900, 255), u"Início:"_s);
    dtpInicio = controle<QDateTimeEdit>(*grpLabel_0, u"dtpInicio"_s, QRect(1080, 240, 3435, 315));
    rotulo(*grpLabel_0, u"lblConclusao"_s, QRect(120, 630, 900, 255), u"Conclusão:"_s);
    dtpPrevisao = controle<QDateTimeEdit>(*grpLabel_0, u"dtpPrevisao"_s, QRect(1080, 600, 3435, 315));
    for (QDateTimeEdit* data : { dtpInicio, dtpPrevisao }) {
        data->setCalendarPopup(true);
        data->setDisplayFormat(u"dd/MM/yyyy HH:mm"_s);
    }

    grpLabel_2 = grupo(*this, u"grpLabel_2"_s, QRect(4800, 60, 6795, 1035),
                       u"Movimentos para Transferências entre Almoxarifados de MP e WIP"_s);
    rotulo(*grpLabel_2, u"lblEntrada"_s, QRect(120, 270, 800, 255), u"Entrada:"_s);
    cboEntrada = controle<QComboBox>(*grpLabel_2, u"cboEntrada"_s, QRect(960, 240, 5715, 315));
    rotulo(*grpLabel_2, u"lblSaida"_s, QRect(120, 630, 800, 255), u"Saída:"_s);
    cboSaida = controle<QComboBox>(*grpLabel_2, u"cboSaida"_s, QRect(960, 600, 5715, 315));

    grpLabel_3 = grupo(*this, u"grpLabel_3"_s, QRect(60, 1200, 11535, 3855),
                       u"Materiais Alocados e sua disponibilidade no Almoxarifado de Trabalho (WIP)"_s);
    rotulo(*grpLabel_3, u"lblQtde"_s, QRect(120, 330, 3000, 255), u"Quantidade Programada para Produção:"_s);
    // The quantity field gets its own base colour so it stands apart from the other inputs.
    txtQtde = controle<NumericEdit>(*grpLabel_3, u"txtQtde"_s, QRect(3180, 300, 1335, 315));
    QPalette amarelo = txtQtde->palette();
    amarelo.setColor(QPalette::Base, bgr(0xC0FFFF));
    txtQtde->setPalette(amarelo);
    rotulo(*grpLabel_3, u"lblSequencia"_s, QRect(4620, 330, 900, 255), u"Sequência:"_s);
    txtSequencia = controle<QLineEdit>(*grpLabel_3, u"txtSequencia"_s, QRect(5580, 300, 1275, 315));
    rotulo(*grpLabel_3, u"lblTipo"_s, QRect(7020, 330, 1080, 255), u"Obs. Tipo:"_s);
    cboTipo = controle<QComboBox>(*grpLabel_3, u"cboTipo"_s, QRect(8160, 300, 3255, 315));
    rotulo(*grpLabel_3, u"lblLote"_s, QRect(120, 690, 4860, 255),
           u"N° de Lote, Corrida ou Série PREVISTO para o Produto Acabado:"_s);
    cboLote = controle<QComboBox>(*grpLabel_3, u"cboLote"_s, QRect(5040, 660, 6372, 300));
    // The lot list is editable, so a lot not in the list can be typed. reunir reads currentText,
    // not an item's data.
    cboLote->setEditable(true);
    // Eleven columns are added to this grid in Form_Load, and mostrar_materiais fills it.
    rptMateriais = controle<ReportGrid>(*grpLabel_3, u"rptMateriais"_s, QRect(120, 1080, 11295, 2655));

    // The fixed explanation of two of the grid's columns.
    auto* caixa = controle<QFrame>(*this, u"Shape1"_s, QRect(60, 5220, 11535, 1575));
    caixa->setStyleSheet(u"QFrame#Shape1 { background: #DBE4F2; border: 1px solid #2665B0; }"_s);
    rotulo(*caixa, u"lblFisico"_s, QRect(120, 120, 2400, 255), u"Saldo (Físico-Alocado):"_s, true);
    auto* fisico
        = rotulo(*caixa, u"lblFisicoTexto"_s, QRect(2520, 120, 8900, 600),
                 u"Diz respeito ao Saldo Físico existente no Almoxarifado WIP subtraindo-se o saldo já alocado "
                 u"para outras programações que consomem no mesmo Almoxarifado WIP. A subtração evita a "
                 u"alocação do mesmo recurso para mais de uma programação."_s);
    rotulo(*caixa, u"lblInsuficiencia"_s, QRect(120, 840, 2400, 255), u"Saldo de Insuficiência:"_s, true);
    auto* insuficiencia = rotulo(*caixa, u"lblInsuficienciaTexto"_s, QRect(2520, 840, 8900, 600),
                                 u"É a Insuficiência de Saldo no Almoxarifado WIP para atender à demanda desta "
                                 u"programação. Caso os Almoxarifados de MP e WIP sejam separados (diferentes), a "
                                 u"insuficiência será coberta mediante transferência de saldo do Almoxarifado de MP "
                                 u"para o Almoxarifado WIP."_s);
    fisico->setWordWrap(true);
    insuficiencia->setWordWrap(true);

    grpLabel_1 = grupo(*this, u"grpLabel_1"_s, QRect(60, 6900, 11535, 1095), u"Observações Gerais"_s);
    cmdCopiar = controle<QPushButton>(*grpLabel_1, u"cmdCopiar"_s, QRect(0, 240, 1155, 855));
    cmdCopiar->setText(u"Copiar\nObservações"_s);
    txtMemo = controle<QPlainTextEdit>(*grpLabel_1, u"txtMemo"_s, QRect(1200, 240, 10335, 855));

    rotulo(*this, u"panLabel_0"_s, QRect(60, 8160, 1335, 315), u"Lançado Em"_s, true);
    panEmissao = add_panel(*this, u"panEmissao"_s, QRect(1440, 8160, 1755, 315), 8.25);
    rotulo(*this, u"panLabel_2"_s, QRect(3240, 8160, 855, 315), u"Por"_s, true);
    panUsuario = add_panel(*this, u"panUsuario"_s, QRect(4140, 8160, 3000, 315), 8.25);
    cmdSalvar = controle<QPushButton>(*this, u"cmdSalvar"_s, QRect(8640, 8100, 1455, 495));
    cmdSalvar->setText(u"&Salvar"_s);
    cmdFechar = controle<QPushButton>(*this, u"cmdFechar"_s, QRect(10140, 8100, 1455, 495));
    cmdFechar->setText(u"&Fechar"_s);

    // The tab chain follows the layout from the dates down to the buttons.
    setTabOrder(dtpInicio, dtpPrevisao);
    setTabOrder(dtpPrevisao, cboEntrada);
    setTabOrder(cboEntrada, cboSaida);
    setTabOrder(cboSaida, txtQtde);
    setTabOrder(txtQtde, txtSequencia);
    setTabOrder(txtSequencia, cboTipo);
    setTabOrder(cboTipo, cboLote);
    setTabOrder(cboLote, cmdCopiar);
    setTabOrder(cmdCopiar, txtMemo);
    setTabOrder(txtMemo, cmdSalvar);
    setTabOrder(cmdSalvar, cmdFechar);
    // Tab leaves the memo instead of inserting a tab character.
    txtMemo->setTabChangesFocus(true);
    // Enter in a field neither copies a memo nor saves: no button is the dialog's default.
    for (QPushButton* botao : { cmdCopiar, cmdSalvar, cmdFechar }) {
        botao->setAutoDefault(false);
        botao->setDefault(false);
    }

    // The filter catches the quantity field losing focus, which drives the sequence and material
    // recalculation.
    txtQtde->installEventFilter(this);
    // Save and copy run through protegido so a failure shows an error box. Fechar cannot fail and
    // is connected directly.
    connect(cmdSalvar, &QPushButton::clicked, this, [this] { protegido([this] { cmdSalvar_Click(); }); });
    connect(cmdFechar, &QPushButton::clicked, this, [this] { cmdFechar_Click(); });
    connect(cmdCopiar, &QPushButton::clicked, this, [this] { protegido([this] { cmdCopiar_Click(); }); });
}

void frmOP_Moviment::Form_Load()
{
    mod_Coletor::Centralizar_Form(this);
    // With this off, cmdSalvar_Click asks for confirmation before saving.
    m_no_messages = false;
    txtQtde->set_format(u"#0.000#####"_s);
    // The workstation clock gives the emission time and the starting value of both dates.
    const QDateTime agora = platform::db::WorkstationClock::now();
    panEmissao->setText(QLocale().toString(agora, u"dd/MM/yyyy HH:mm:ss"_s));
    panUsuario->setText(u"SISTEMA ORVENAR"_s);
    dtpInicio->setDateTime(agora);
    dtpPrevisao->setDateTime(agora);
    adicionar(cboTipo, u"DESTINADO A PRODUÇÃO"_s, u"1"_s);
    adicionar(cboTipo, u"DESTINADO A RETRABALHO"_s, u"2"_s);
    // No type is preselected, so Recusa_Salvar receives 0 unless the operator chooses one.
    cboTipo->setCurrentIndex(-1);

    // The columns must follow the order in which mostrar_materiais adds its items. The first seven
    // are shown, and the last four hold per-material keys and quantities hidden from view.
    const auto grade = [this] {
        const struct
        {
            const char16_t* titulo;
            int largura;
            int alinhamento;
        } colunas[] = { { u"Código", 15, ReportColumn::Left },
                        { u"Descrição", 30, ReportColumn::Left },
                        { u"UN", 5, ReportColumn::Centre },
                        { u"Saldo Necessário", 15, ReportColumn::Right },
                        { u"(Físico-Alocado)", 15, ReportColumn::Right },
                        { u"Insuficiência", 10, ReportColumn::Right },
                        { u"Atende", 10, ReportColumn::Right },
                        { u"poit_prod_fkey", 0, ReportColumn::Left },
                        { u"poit_qty_estrutura", 0, ReportColumn::Left },
                        { u"poit_pkey", 0, ReportColumn::Left },
                        { u"prod_service", 0, ReportColumn::Left } };
        ReportColumns& lista = rptMateriais->columns();
        // The bound of 11 matches the number of entries in colunas.
        for (int i = 0; i < 11; ++i) {
            ReportColumn* c = lista.add(i, QString::fromUtf16(colunas[i].titulo), colunas[i].largura, true);
            c->set_alignment(colunas[i].alinhamento);
            c->set_header_alignment(colunas[i].alinhamento);
            c->set_editable(false);
            c->set_visible(i < 7);
        }
        rptMateriais->populate();
    };
    grade();

    // The types are offered whatever the order: a failure to read them leaves the lists empty,
    // and the save then asks for them.
    protegido([this] {
        const programacao_lote::Tipos_Transferencia tipos = programacao_lote::Tipos_Movimento();
        for (const auto& t : tipos.Entrada)
            adicionar(cboEntrada, t.Texto, t.Chave);
        for (const auto& t : tipos.Saida)
            adicionar(cboSaida, t.Texto, t.Chave);
        // A list with exactly one type is preselected. Example: one Entrada type gives index 0,
        // while two give -1 and the operator has to choose.
        cboEntrada->setCurrentIndex(cboEntrada->count() == 1 ? 0 : -1);
        cboSaida->setCurrentIndex(cboSaida->count() == 1 ? 0 : -1);
    });
}

void frmOP_Moviment::showEvent(QShowEvent* event)
{
    // Each showing is a new question to the caller: a save of an earlier showing does not
    // answer a showing closed by Esc or the title bar.
    if (!event->spontaneous())
        m_sucess = false;
    QDialog::showEvent(event);
}

int frmOP_Moviment::Mensagem(QWidget* dono, const QString& texto, bool pergunta)
{
    // The buttons are Sim and Não for a question and OK otherwise, and callers compare the result
    // with mod_Coletor::TD_SIM.
    return mod_Coletor::Exibir_TaskDialog(dono, kTitulo, texto, {}, mod_Coletor::TITULO_SISTEMA, {},
                                          pergunta ? mod_Coletor::TD_SIM | mod_Coletor::TD_NAO : mod_Coletor::TD_OK, 1,
                                          3);
}

void frmOP_Moviment::setPror_Pkey(const QString& chave_op)
{
    m_pror_pkey = chave_op;
    // The order's lots are appended to the lot list. A failure leaves the list as it was and shows
    // the error.
    protegido([this] {
        const QStringList lotes = programacao_lote::Lotes_QX(m_pror_pkey);
        cboLote->addItems(lotes);
        // Either setter order ends with the programmed quantity read for the real key. If
        // setQtde_Maxima runs first, this call reads it again now that the key is known.
        if (m_qtde_maxima != 0)
            m_programado_no_maximo = programacao_lote::Quantidade_Programada(m_pror_pkey);
    });
}

void frmOP_Moviment::setQtde_Maxima(double maximo)
{
    m_qtde_maxima = maximo;
    // This is not run through protegido, so a failure here reaches the caller.
    m_programado_no_maximo = programacao_lote::Quantidade_Programada(m_pror_pkey);
}

bool frmOP_Moviment::eventFilter(QObject* watched, QEvent* event)
{
    // The base filter still runs, so the focus change itself goes through normally.
    if (watched == txtQtde && event->type() == QEvent::FocusOut)
        protegido([this] { txtQtde_LostFocus(); });
    return QDialog::eventFilter(watched, event);
}

void frmOP_Moviment::txtQtde_LostFocus()
{
    // The sequence uses the quantity after quantidade_lista, while Create_MP_List reads the raw
    // field value.
    const double q = programacao_lote::quantidade_lista(core::numero(txtQtde->value()));
    txtSequencia->setText(Calcular_Sequencia(q));
    Create_MP_List();
}

QString frmOP_Moviment::Calcular_Sequencia(double dQtde)
{
    return programacao_lote::Calcular_Sequencia(m_pror_pkey, dQtde);
}

void frmOP_Moviment::Create_MP_List()
{
    // Processing events lets the wait cursor appear before the material query blocks.
    setCursor(Qt::WaitCursor);
    mod_Coletor::Processar_Eventos();
    const auto lista = programacao_lote::Create_MP_List(m_pror_pkey, core::numero(txtQtde->value()));
    mostrar_materiais(lista);
    unsetCursor();
}

void frmOP_Moviment::mostrar_materiais(const QList<programacao_lote::Material>& lista)
{
    ReportRecords& registros = rptMateriais->records();
    // Old rows are deleted so each call replaces the list instead of adding to it.
    registros.delete_all();
    for (const programacao_lote::Material& m : lista) {
        ReportRecord* r = registros.add();
        r->add_item(m.Codigo);
        r->add_item(m.Descricao);
        r->add_item(m.UN);
        // The item keeps the numeric value, and its caption shows the text formatted by
        // programacao_lote.
        r->add_item(m.Saldo_Necessario)->set_caption(programacao_lote::texto_quantidade(m.Saldo_Necessario));
        r->add_item(m.Fisico_Alocado)->set_caption(programacao_lote::texto_quantidade(m.Fisico_Alocado));
        r->add_item(m.Insuficiencia)->set_caption(programacao_lote::texto_quantidade(m.Insuficiencia));
        r->add_item(m.Atende)->set_caption(programacao_lote::texto_atende(m.Atende));
        // These four items fill the hidden columns 7 to 10 in the same order as the column titles.
        r->add_item(m.poit_prod_fkey);
        r->add_item(m.poit_qty_estrutura);
        r->add_item(m.poit_pkey);
        r->add_item(m.prod_service);
    }
    rptMateriais->populate();
}

programacao_lote::Programacao frmOP_Moviment::reunir() const
{
    programacao_lote::Programacao p;
    p.Pror_Pkey = m_pror_pkey;
    p.Qtde_Maxima = m_qtde_maxima;
    p.Programado_No_Maximo = m_programado_no_maximo;
    p.Tipo = chave(cboTipo).toInt();
    // Qtde is read raw here, without quantidade_lista.
    p.Qtde = core::numero(txtQtde->value());
    p.Sequencia = txtSequencia->text();
    p.Entrada = chave(cboEntrada);
    p.Saida = chave(cboSaida);
    p.Inicio = dtpInicio->dateTime();
    p.Previsao = dtpPrevisao->dateTime();
    // The wider suite reads a memo's lines ended by CR LF; the text box gives LF alone.
    QString memo = txtMemo->toPlainText();
    // The replacements run in this order so that CR LF first becomes one LF and is not split into
    // two line breaks. Example: "a\r\nb\rc\nd" becomes "a\nb\nc\nd", then "a\r\nb\r\nc\r\nd".
    memo.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n').replace(u"\n"_s, u"\r\n"_s);
    p.Memo = memo;
    p.Lote = cboLote->currentText();
    return p;
}

int frmOP_Moviment::mensagem(const QString& texto, bool pergunta)
{
    return Mensagem(this, texto, pergunta);
}

void frmOP_Moviment::cmdSalvar_Click()
{
    // A non-empty refusal text stops the save before any question is asked.
    const QString recusa = programacao_lote::Recusa_Salvar(reunir());
    if (!recusa.isEmpty()) {
        mensagem(recusa);
        return;
    }
    // Any answer other than Sim cancels without saving.
    if (!m_no_messages && mensagem(u"Confirma lançamento?"_s, true) != mod_Coletor::TD_SIM)
        return;
    QString chave_lote;
    if (!KYXSave(chave_lote))
        return; // refused: shown, and the screen stays open for a smaller quantity
    // The new batch key is kept for the caller, which reads it after Sucess becomes true.
    m_prom_pkey = chave_lote;
    m_sucess = true;
    hide();
}

bool frmOP_Moviment::KYXSave(QString& sProm_Pkey)
{
    QList<programacao_lote::Material> lista;
    QString recusa;
    // The material list comes back even when the save is refused, and it is shown so the operator
    // can see the shortage.
    const bool gravou = programacao_lote::KYXSave(reunir(), sProm_Pkey, recusa, &lista);
    mostrar_materiais(lista);
    if (!gravou)
        mensagem(recusa);
    return gravou;
}

void frmOP_Moviment::cmdCopiar_Click()
{
    QInputDialog pergunta(this);
    pergunta.setObjectName(u"InputBox"_s);
    pergunta.setWindowTitle(u"Copiar Observação"_s);
    pergunta.setLabelText(u"Informe o número da OP cuja observação será copiada:"_s);
    // The copy runs only when the input box is accepted.
    if (run_modal(pergunta) != QDialog::Accepted)
        return;
    QString novo;
    QString aviso;
    // On success the memo is replaced with the combined text. A failure with an empty warning
    // shows nothing.
    if (programacao_lote::Copiar_Observacao(pergunta.textValue(), txtMemo->toPlainText(), novo, aviso))
        txtMemo->setPlainText(novo);
    else if (!aviso.isEmpty())
        message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA, aviso, QMessageBox::Ok, this);
}

void frmOP_Moviment::cmdFechar_Click()
{
    // Closing always reports no success, whatever was saved in an earlier showing.
    m_sucess = false;
    hide();
}

bool frmOP_Moviment::KYXLoad_OLD(const QString& sProm_Pkey)
{
    programacao_lote::Programacao_Lida lida;
    // If reading fails, nothing on the screen changes and the caller gets false.
    if (!programacao_lote::Ler_Programacao(sProm_Pkey, lida))
        return false;
    m_loaded_key = sProm_Pkey;
    // Only the forecast date is set. The start date keeps the value Form_Load gave it.
    panEmissao->setText(QLocale().toString(lida.Emissao, u"dd/MM/yyyy HH:mm:ss"_s));
    panUsuario->setText(lida.Usuario);
    dtpPrevisao->setDateTime(lida.Previsao);
    txtQtde->set_value(lida.Qtde);
    // The type is matched by its item data. With no match, the type stays unselected as Form_Load
    // left it, and it is then locked.
    for (int i = 0; i < cboTipo->count(); ++i)
        if (cboTipo->itemData(i).toString() == QString::number(lida.Tipo))
            cboTipo->setCurrentIndex(i);
    cboTipo->setEnabled(false);
    txtMemo->setPlainText(lida.Memo);
    // setEditText shows the stored lot even when it is not among the list's entries.
    cboLote->setEditText(lida.Lote);
    return true;
}
