#pragma once

#include "routing/Programacao_Lote.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace platform::ui {
class NumericEdit;
class ReportGrid;
} // namespace platform::ui

// "Programação de Produção": programs a quantity of one production order as a new batch. The
// caller sets Pror_Pkey and Qtde_Maxima, shows it through platform::ui::run_modal, then reads
// Sucess and Prom_Pkey. The rules (programacao_lote) check and write; the screen gathers and
// shows. A refusal or a failed save leaves the screen open.
class frmOP_Moviment : public QDialog
{
    Q_OBJECT

public:
    explicit frmOP_Moviment(QWidget* parent = nullptr);
    ~frmOP_Moviment() override;

    // On a "QX" database also fills the lot list.
    void setPror_Pkey(const QString& chave);
    QString Pror_Pkey() const { return m_pror_pkey; }
    // Remembers what the order's batches program at this moment: batches saved after it lower
    // the maximum at the save.
    void setQtde_Maxima(double maximo);
    double Qtde_Maxima() const { return m_qtde_maxima; }
    void setNoMessages(bool sem_mensagens) { m_no_messages = sem_mensagens; }
    QString Prom_Pkey() const { return m_prom_pkey; }
    bool Sucess() const { return m_sucess; }

    void txtQtde_LostFocus();
    void cmdSalvar_Click();
    // True with the new key once saved; false with nothing written when the maximum, read again
    // at the save, refuses the quantity (its message is shown). A database error raises.
    bool KYXSave(QString& sProm_Pkey);
    void Create_MP_List();
    QString Calcular_Sequencia(double dQtde);
    bool KYXLoad_OLD(const QString& sProm_Pkey);
    // The screen's own box ("Programação de Produção"): OK for a notice, Yes and No for a
    // question; the answer's flag. Also shows the save's refusal when the batch is programmed
    // without showing the screen.
    static int Mensagem(QWidget* dono, const QString& texto, bool pergunta = false);

    QGroupBox* grpLabel_0 = nullptr;
    QDateTimeEdit* dtpInicio = nullptr;
    QDateTimeEdit* dtpPrevisao = nullptr;
    QGroupBox* grpLabel_2 = nullptr;
    QComboBox* cboEntrada = nullptr;
    QComboBox* cboSaida = nullptr;
    QGroupBox* grpLabel_3 = nullptr;
    platform::ui::NumericEdit* txtQtde = nullptr;
    QLineEdit* txtSequencia = nullptr;
    QComboBox* cboTipo = nullptr;
    QComboBox* cboLote = nullptr;
    platform::ui::ReportGrid* rptMateriais = nullptr;
    QGroupBox* grpLabel_1 = nullptr;
    QPushButton* cmdCopiar = nullptr;
    QPlainTextEdit* txtMemo = nullptr;
    QLabel* panEmissao = nullptr;
    QLabel* panUsuario = nullptr;
    QPushButton* cmdSalvar = nullptr;
    QPushButton* cmdFechar = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void Form_Load();
    void mostrar_materiais(const QList<programacao_lote::Material>& lista);
    programacao_lote::Programacao reunir() const;
    // OK for a notice, Yes and No for a question; the answer's flag.
    int mensagem(const QString& texto, bool pergunta = false);
    void cmdCopiar_Click();
    void cmdFechar_Click();

    QString m_pror_pkey;
    double m_qtde_maxima = 0;
    double m_programado_no_maximo = 0;
    bool m_no_messages = false;
    QString m_prom_pkey;
    bool m_sucess = false;
    QString m_loaded_key;
};
