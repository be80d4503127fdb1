/*
 * Puts the stock rules' host on the screens: warnings and Yes/No questions in message boxes with
 * the system's title, the wait cursor, event processing, and a new frmProgresso for each run as
 * the progress window. The host keeps the last form it made. Each JanelaTela it returns holds its
 * own guarded pointer to that form, so once the user closes the window, which deletes it, the
 * rules' later calls reach nothing.
 */
#include "stock/Anfitriao_Tela.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "platform/ui/modal.h"
#include "stock/Anfitriao_Estoque.h"
#include "stock/frmProgresso.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace stock {

namespace {

// The members of frmProgresso the rules drive; the window outlives it, shown until closed.
class JanelaTela final : public JanelaProgresso
{
public:
    explicit JanelaTela(frmProgresso* form)
        : m_form(form)
    {
    }
    void AjustarParaProgresso() override
    {
        if (m_form)
            m_form->AjustarParaProgresso();
    }
    void definir_maximo(int maximo) override
    {
        if (m_form)
            m_form->pgbStatus->setMaximum(maximo);
    }
    void definir_valor(int valor) override
    {
        if (m_form)
            m_form->pgbStatus->setValue(valor);
    }
    void habilitar_fechar(bool habilitado) override
    {
        if (m_form)
            m_form->cmdFechar->setEnabled(habilitado);
    }
    void definir_mensagem(const QString& mensagem) override
    {
        if (m_form)
            m_form->lblMensagem->setText(mensagem);
    }
    void mostrar() override
    {
        if (m_form)
            m_form->show();
    }

private:
    // Becomes null once the form is deleted, on close or by a later run; each method checks it
    // before touching the form.
    QPointer<frmProgresso> m_form;
};

class AnfitriaoTela final : public AnfitriaoEstoque
{
public:
    void avisar(const QString& mensagem) override
    {
        platform::ui::message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA, mensagem, QMessageBox::Ok);
    }
    // Any answer but Yes counts as No.
    bool perguntar(const QString& pergunta) override
    {
        return platform::ui::message_box(QMessageBox::Question, mod_Coletor::TITULO_SISTEMA, pergunta,
                                         QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    }
    void ampulheta() override { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    void cursor_padrao() override { mod_Coletor::Cursor_Padrao(); }
    void processar_eventos() override { mod_Coletor::Processar_Eventos(); }
    std::unique_ptr<JanelaProgresso> nova_janela_progresso() override
    {
        // The earlier run's window goes: each run has a new one.
        if (m_form)
            m_form->deleteLater();
        // The form has no parent, so it outlives the run and is deleted when the user closes it. A
        // still-open earlier window is deleted above when control returns to the event loop.
        m_form = new frmProgresso;
        m_form->setAttribute(Qt::WA_DeleteOnClose);
        return std::make_unique<JanelaTela>(m_form);
    }

private:
    QPointer<frmProgresso> m_form;
};

} // namespace

void instalar_anfitriao_da_tela()
{
    definir_anfitriao(std::make_shared<AnfitriaoTela>());
}

} // namespace stock
