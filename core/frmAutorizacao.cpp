/*
 * Builds the supervisor's authorisation dialog, which lists pending items and checks a user's
 * rights before accepting. Callers fill it through the JanelaAutorizacao setters, then call
 * Exibir, which resets the decision and runs the dialog modally. Afterwards Autorizado and
 * ValidateUserPkey report the outcome. Every item's function goes into m_funcoes, and the
 * identified user must hold that whole list. instalar_janela_autorizacao registers a factory, so
 * Cls_Security gets a fresh window each time it asks for one.
 */
#include "core/frmAutorizacao.h"

#include "core/Cls_Question.h"
#include "core/Cls_Security.h"
#include "core/frmSecurity.h"
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

using namespace platform::ui;

namespace {

const QString kNegado = QStringLiteral("Acesso Negado. Solicite auxílio do responsável.");

// Only the key "Critico" gets the critical message icon. Any other key, the empty one included,
// gets the apply icon.
QIcon imagem(const QString& chave)
{
    QStyle* estilo = QApplication::style();
    return estilo->standardIcon(chave == QStringLiteral("Critico") ? QStyle::SP_MessageBoxCritical
                                                                   : QStyle::SP_DialogApplyButton);
}

} // namespace

frmAutorizacao::frmAutorizacao(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAutorizacao"));
    apply_dialog_look(*this, 13500, 8400);

    lblTitulo = add_label(*this, QStringLiteral("lblTitulo"), QRect(300, 240, 12900, 495),
                          QStringLiteral("Pendências de Autorização"), 15.75);
    // Four columns: description, state, an empty column that is hidden below, and the function.
    // The last column stretches to fill the width.
    rptPendencias = new QTableWidget(0, 4, this);
    rptPendencias->setObjectName(QStringLiteral("rptPendencias"));
    rptPendencias->setGeometry(px_rect(QRect(300, 900, 12900, 3900)));
    rptPendencias->setHorizontalHeaderLabels(
        { QStringLiteral("Descrição"), QStringLiteral("Situação"), QString(), QStringLiteral("Função") });
    rptPendencias->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rptPendencias->setSelectionBehavior(QAbstractItemView::SelectRows);
    rptPendencias->verticalHeader()->hide();
    rptPendencias->horizontalHeader()->setStretchLastSection(true);
    rptPendencias->setColumnWidth(0, px(6000));
    rptPendencias->setColumnWidth(1, px(3000));
    rptPendencias->setColumnHidden(2, true);

    panMemo = add_label(*this, QStringLiteral("panMemo"), QRect(300, 4920, 12900, 1500), QString(), 11.25, false);
    panMemo->setWordWrap(true);
    panMemo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    cmdAutorizar = add_button(*this, QStringLiteral("cmdAutorizar"), QRect(300, 6600, 6300, 1395),
                              QStringLiteral("&Autorizar"), 15.75);
    cmdCancelar = add_button(*this, QStringLiteral("cmdCancelar"), QRect(6900, 6600, 6300, 1395),
                             QStringLiteral("&Cancelar"), 15.75);
    add_frame_strip(*this, 0, 60, 60, 135, 8280);
    add_frame_strip(*this, 1, 13305, 60, 135, 8280);
    add_frame_strip(*this, 2, 180, 8205, 13140, 135);
    add_frame_strip(*this, 3, 180, 60, 13140, 135);

    connect(cmdAutorizar, &QPushButton::clicked, this, &frmAutorizacao::cmdAutorizar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &frmAutorizacao::cmdCancelar_Click);
    mod_Coletor::Centralizar_Form(this);
}

void frmAutorizacao::set_cmdAutorizar_Enabled(bool enabled)
{
    cmdAutorizar->setEnabled(enabled);
}

bool frmAutorizacao::cmdAutorizar_Enabled() const
{
    return cmdAutorizar->isEnabled();
}

void frmAutorizacao::Adicionar_Pendencia(const QString& descricao, const QString& situacao, const QString& funcao,
                                         const QString& chave_imagem)
{
    const int linha = rptPendencias->rowCount();
    rptPendencias->insertRow(linha);
    auto* item = new QTableWidgetItem(imagem(chave_imagem), descricao);
    // The raw image key is stored on the item besides its icon, so the chosen key can be read back
    // from the row.
    item->setData(Qt::UserRole, chave_imagem);
    rptPendencias->setItem(linha, 0, item);
    rptPendencias->setItem(linha, 1, new QTableWidgetItem(situacao));
    rptPendencias->setItem(linha, 2, new QTableWidgetItem(QString()));
    rptPendencias->setItem(linha, 3, new QTableWidgetItem(funcao));
    // Functions accumulate across calls and nothing here removes them. Every item added over the
    // window's life therefore counts in the rights check, duplicates included.
    m_funcoes << funcao;
}

void frmAutorizacao::set_panMemo(const QString& memo)
{
    panMemo->setText(memo);
}

void frmAutorizacao::Exibir()
{
    // Each showing decides anew.
    m_autorizado = false;
    // Clearing these before run_modal means that a window closed by anything other than
    // "&Autorizar" reports not authorised and no user.
    m_validate_user_pkey.clear();
    run_modal(*this);
}

void frmAutorizacao::Avisar(const QString& texto)
{
    message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA, texto, QMessageBox::Ok, this);
}

void frmAutorizacao::cmdAutorizar_Click()
{
    // The slot returns without action when the button is disabled, so calling it directly cannot
    // bypass the disabled state.
    if (!cmdAutorizar->isEnabled())
        return;
    QString usuario;
    {
        // The identification dialog lives only inside this block and is destroyed before the
        // rights check; only the user key it returned is kept.
        frmSecurity identificacao(this);
        run_modal(identificacao);
        // A cancelled or failed identification leaves this window open and undecided.
        if (!identificacao.Success())
            return;
        usuario = identificacao.Usuario_Autorizador_Pkey();
    }
    try {
        // With m_not_check_skill set, any identified user is accepted. Otherwise Possui_Funcoes
        // must confirm every function gathered from the items.
        if (!m_not_check_skill && !Cls_Security::Possui_Funcoes(usuario, m_funcoes)) {
            // The denial is shown through Cls_Question, and the window stays open so another user
            // can try.
            Cls_Question().ShowQuestion(kNegado, 1, 3000, -1, -1);
            return;
        }
    } catch (const std::exception& erro) {
        // Nobody is accepted on an error; the window stays for another try.
        mod_Coletor::Exibir_Erro(erro);
        return;
    }
    // The user key and the flag are stored before done, so they can be read once run_modal
    // returns.
    m_validate_user_pkey = usuario;
    m_autorizado = true;
    done(QDialog::Accepted);
}

void frmAutorizacao::cmdCancelar_Click()
{
    // Cancel clears the same state that Exibir resets, so a rejected window never carries over an
    // earlier user.
    m_autorizado = false;
    m_validate_user_pkey.clear();
    done(QDialog::Rejected);
}

void instalar_janela_autorizacao()
{
    // The factory lambda creates a new parentless frmAutorizacao on each call, owned by the
    // returned unique_ptr.
    Cls_Security::Definir_Janela_Autorizacao(
        []() -> std::unique_ptr<JanelaAutorizacao> { return std::make_unique<frmAutorizacao>(); });
}
