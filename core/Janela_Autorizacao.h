#pragma once

#include <QString>
#include <functional>
#include <memory>

// The window in which a supervisor grants or refuses the pending items of a request. The rules
// fill it and read its decision; the program installs the screen that implements it
// (Cls_Security::Definir_Janela_Autorizacao), since the core has no widgets.
class JanelaAutorizacao
{
public:
    virtual ~JanelaAutorizacao() = default;

    // The granting button; disabled for a request that holds an item nobody may release.
    virtual void set_cmdAutorizar_Enabled(bool enabled) = 0;
    virtual bool cmdAutorizar_Enabled() const = 0;

    // The event the decision will be logged under.
    virtual void set_Seev_Pkey(const QString& seev_pkey) = 0;

    // One line of the items grid: description, "Autorização Pendente" or "Não Permitido", the
    // function right that releases it, and the image ("Autorizar" or "Critico").
    virtual void Adicionar_Pendencia(const QString& descricao, const QString& situacao, const QString& funcao,
                                     const QString& imagem)
        = 0;

    virtual void set_panMemo(const QString& memo) = 0;

    // Whether the granting user may lack the items' function rights.
    virtual void set_NotCheckSkill(bool not_check_skill) = 0;

    // Shows the window modally; the decision of this showing only.
    virtual void Exibir() = 0;
    virtual bool Autorizado() const = 0;
    // The user who granted, when Autorizado.
    virtual QString ValidateUserPkey() const = 0;

    // A notice to the operator, with the exclamation icon and the system's title.
    virtual void Avisar(const QString& texto) = 0;
};

using FabricaJanelaAutorizacao = std::function<std::unique_ptr<JanelaAutorizacao>()>;
