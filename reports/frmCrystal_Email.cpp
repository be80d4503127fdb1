/*
 * Builds the mail-export dialog in code and records the user's choice for the preview window that
 * runs it. The client combo carries codes 1 to 3 as item data, read back through ClienteEmail;
 * Report_Name fills the attachment list; Ok and Cancel set Success and close with the matching
 * dialog result. The caller reads Success, ClienteEmail and the recipient field after the dialog
 * returns.
 */
#include "reports/frmCrystal_Email.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "platform/ui/modal.h"
#include "reports/Cls_Crystal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using platform::ui::message_box;

frmCrystal_Email::frmCrystal_Email(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCrystal_Email"));
    setWindowTitle(QStringLiteral("Exportação para Cliente de E-Mail"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setStyleSheet(QStringLiteral("QDialog { background-color: #BFDBFF; }"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    setFont(font);

    lblHelp = new QLabel(
        QStringLiteral(
            "ATENÇÃO! O sistema suporta anexar automaticamente o arquivo gerado apenas nos clientes de e-mail "
            "Microsoft Outlook e Microsoft Outlook Express, devendo este último ser o cliente de e-mail padrão "
            "do computador. Caso você utilize outro cliente de e-mail, não utilize esta opção. Exporte e anexe "
            "manualmente o arquivo ou utilize a opção MAPI como destino na tela de exportação de arquivos. "
            "Apenas o Outlook (nâo Express) pode trabalhar com anexos adicionais"),
        this);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    lblHelp->setWordWrap(true);
    lblHelp->setStyleSheet(QStringLiteral("background-color: white; padding: 6px;"));

    cboEmail = new QComboBox(this);
    cboEmail->setObjectName(QStringLiteral("cboEmail"));
    // The item data, not the row, is the code ClienteEmail returns: 1 for this client, 2 for the
    // next and 3 for the last.
    cboEmail->addItem(QStringLiteral("Microsoft Outlook 97/2000/XP/2003/2007"), 1);
    cboEmail->addItem(QStringLiteral("Microsoft Outlook Express (Deve ser Cliente Padrão)"), 2);
    cboEmail->addItem(QStringLiteral("Mozilla Thunderbird"), 3);
    cboEmail->setCurrentIndex(0);

    txtDestinatario = new QLineEdit(this);
    txtDestinatario->setObjectName(QStringLiteral("txtDestinatario"));
    cmdAdd_Contact = new QPushButton(QStringLiteral("Selecionar Contatos"), this);
    cmdAdd_Contact->setObjectName(QStringLiteral("cmdAdd_Contact"));

    auto* group = new QGroupBox(QStringLiteral("Anexos Automáticos Pré-Configurados"), this);
    rptFiles = new QTreeWidget(group);
    rptFiles->setObjectName(QStringLiteral("rptFiles"));
    rptFiles->setHeaderLabels({ QStringLiteral("Arquivo") });
    rptFiles->setRootIsDecorated(false);
    cmdRemove = new QPushButton(QStringLiteral("&Remover"), group);
    cmdRemove->setObjectName(QStringLiteral("cmdRemove"));
    auto* group_layout = new QVBoxLayout(group);
    group_layout->addWidget(rptFiles);
    group_layout->addWidget(cmdRemove, 0, Qt::AlignRight);

    cmdOk = new QPushButton(QStringLiteral("&Gerar Mensagem"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Cliente de E-mail:"), this), 0, 0);
    form->addWidget(cboEmail, 0, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("Destinatário:"), this), 1, 0);
    form->addWidget(txtDestinatario, 1, 1);
    form->addWidget(cmdAdd_Contact, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHelp);
    layout->addLayout(form);
    layout->addWidget(group);
    layout->addLayout(buttons);
    resize(560, 420);

    // Each signal reaches its private handler through a lambda, since the handlers are not
    // declared as slots.
    connect(cboEmail, &QComboBox::currentIndexChanged, this, [this] { cboEmail_Click(); });
    connect(cmdRemove, &QPushButton::clicked, this, [this] { cmdRemove_Click(); });
    connect(cmdAdd_Contact, &QPushButton::clicked, this, [this] { cmdAdd_Contact_Click(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { cmdCancelar_Click(); });
    // Centred at the end of construction, once the layout and size are set.
    mod_Coletor::Centralizar_Form(this);
}

void frmCrystal_Email::Report_Name(const QString& value)
{
    m_Report_Name = value;
    // The list is cleared first, so naming another report replaces its attachments instead of
    // adding to them.
    rptFiles->clear();
    for (const QString& anexo : anexos_do_relatorio(value))
        rptFiles->addTopLevelItem(new QTreeWidgetItem({ anexo }));
}

qint32 frmCrystal_Email::ClienteEmail() const
{
    // The code is the current item's data; with no current item, toInt gives 0.
    return cboEmail->currentData().toInt();
}

void frmCrystal_Email::cboEmail_Click()
{
    if (cboEmail->currentIndex() != 0)
        cmdRemove->setEnabled(false);
}

void frmCrystal_Email::cmdRemove_Click()
{
    // Only the first selected row is removed; deleting a QTreeWidgetItem also takes it out of the
    // tree.
    const QList<QTreeWidgetItem*> selected = rptFiles->selectedItems();
    if (!selected.isEmpty())
        delete selected.first();
}

void frmCrystal_Email::cmdAdd_Contact_Click()
{
    // Only a notice: no contact is added, and the user types the addresses.
    message_box(QMessageBox::Information, mod_Coletor::TITULO_SISTEMA,
                QStringLiteral("O seletor de contatos não está disponível nesta instalação. Digite os endereços no "
                               "campo Destinatário, separados por \";\"."),
                QMessageBox::Ok, this);
}

void frmCrystal_Email::cmdOk_Click()
{
    // The first client is refused here, so Success can become true only with another client
    // chosen; the dialog stays open.
    if (ClienteEmail() == 1) {
        message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA,
                    QStringLiteral("O Microsoft Outlook não está disponível nesta plataforma. Escolha outro cliente de "
                                   "e-mail."),
                    QMessageBox::Ok, this);
        return;
    }
    m_Success = true;
    // Success is set, and the dialog hidden, before done, so the caller sees the result as soon as
    // its modal run returns.
    hide();
    done(QDialog::Accepted);
}

void frmCrystal_Email::cmdCancelar_Click()
{
    // Success false and a Rejected result tell the caller to send nothing.
    m_Success = false;
    hide();
    done(QDialog::Rejected);
}
