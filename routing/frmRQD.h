#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace platform::ui {
class NumericEdit;
class OptionButton;
} // namespace platform::ui

// "Abertura de RQD": the operator records a non-conformance on the batch of the current
// appointment and disposes of it. The caller sets the five properties and the activity choice,
// shows the screen through platform::ui::run_modal and reads Success. The record and its
// disposition are one transaction: a failure leaves neither and keeps the screen open.
class frmRQD : public QDialog
{
    Q_OBJECT

public:
    // Shows the rework-activity dialog: true with the ticked keys when the operator confirmed.
    using Escolha_Atividades = std::function<bool(QStringList& oper_pkey_selecionados)>;

    explicit frmRQD(QWidget* parent = nullptr);
    ~frmRQD() override;

    void setempl_pkey(const QString& chave) { m_empl_pkey = chave; }
    void setPrmd_Pkey(const QString& chave) { m_prmd_pkey = chave; }
    void setProd_Pkey(const QString& chave) { m_prod_pkey = chave; }
    void setProm_Pkey(const QString& chave) { m_prom_pkey = chave; }
    void setQtde_Pendente(double pendente) { m_qtde_pendente = pendente; }
    // The scan code of the activity whose pending balance Qtde_Pendente is: a finished-product
    // RQD is checked against it again when it is recorded.
    void setFlcr_Id(const QString& flcr_id) { m_flcr_id = flcr_id; }
    // Without it a rework cannot be chosen (the activities are never asked).
    void setEscolha_Atividades(Escolha_Atividades escolha) { m_escolha_atividades = std::move(escolha); }
    bool Success() const { return m_success; }

    // The load: the area list, and the item list (empty until an item kind is chosen).
    void Form_Load();
    void Carregar_Itens();
    void Imprimir_Ficha_Circulante(const QString& sProm_Pkey, qint16 iSequencia);
    void Imprimir_RQD(const QString& sRQD_Pkey);

    QLabel* lblQuestion = nullptr;
    platform::ui::OptionButton* optItem_PA = nullptr;
    platform::ui::OptionButton* optItem_Componentes = nullptr;
    QComboBox* cboProduto = nullptr;
    platform::ui::NumericEdit* txtQtde = nullptr;
    QGroupBox* grpLabel = nullptr;
    QComboBox* cboArea = nullptr;
    QComboBox* cboNaoConformidade = nullptr;
    QLabel* panDescricao = nullptr;
    QPlainTextEdit* txtMotivo = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* optDisposicao_Retrabalho = nullptr;
    QRadioButton* optDisposicao_Sucata = nullptr;
    QRadioButton* optDisposicao_Ocorrencia = nullptr;
    QPushButton* cmdSim = nullptr;
    QPushButton* cmdNao = nullptr;

private:
    void cboArea_Click();
    void cboNaoConformidade_Click();
    void cmdSim_Click();
    void cmdNao_Click();
    // A notice of kind 1 that closes by itself; a question of kind 0.
    void aviso(const QString& texto);
    bool pergunta(const QString& texto);
    // The checks of the confirmation, in their order; the first failing notice's text.
    QString Recusa(double dQtde) const;

    QString m_empl_pkey;
    QString m_prmd_pkey;
    QString m_prod_pkey;
    QString m_prom_pkey;
    QString m_flcr_id;
    double m_qtde_pendente = 0;
    Escolha_Atividades m_escolha_atividades;
    bool m_success = false;
};
