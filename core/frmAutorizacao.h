#pragma once

#include "core/Janela_Autorizacao.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

// The authorisation window of pending items: the items with their state and the function right
// that releases each, the request's memo, and the supervisor's decision. "&Autorizar" asks for
// an identification in a fresh frmSecurity; unless NotCheckSkill the user must hold every
// function right listed. Nothing is written here: Cls_Security logs the decision.
class frmAutorizacao : public QDialog, public JanelaAutorizacao
{
    Q_OBJECT

public:
    explicit frmAutorizacao(QWidget* parent = nullptr);

    void set_cmdAutorizar_Enabled(bool enabled) override;
    bool cmdAutorizar_Enabled() const override;
    void set_Seev_Pkey(const QString& seev_pkey) override { m_seev_pkey = seev_pkey; }
    void Adicionar_Pendencia(const QString& descricao, const QString& situacao, const QString& funcao,
                             const QString& imagem) override;
    void set_panMemo(const QString& memo) override;
    void set_NotCheckSkill(bool not_check_skill) override { m_not_check_skill = not_check_skill; }
    void Exibir() override;
    bool Autorizado() const override { return m_autorizado; }
    QString ValidateUserPkey() const override { return m_validate_user_pkey; }
    void Avisar(const QString& texto) override;

    QString Seev_Pkey() const { return m_seev_pkey; }

    QLabel* lblTitulo = nullptr;
    QTableWidget* rptPendencias = nullptr;
    QLabel* panMemo = nullptr;
    QPushButton* cmdAutorizar = nullptr;
    QPushButton* cmdCancelar = nullptr;

private:
    void cmdAutorizar_Click();
    void cmdCancelar_Click();

    QString m_seev_pkey;
    QString m_validate_user_pkey;
    QStringList m_funcoes;
    bool m_not_check_skill = false;
    bool m_autorizado = false;
};

// Makes frmAutorizacao the window Cls_Security::VerifyPendencias shows.
void instalar_janela_autorizacao();
