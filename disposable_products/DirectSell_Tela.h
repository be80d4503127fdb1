#pragma once

#include <QString>

namespace platform {
class Error;
}

namespace disposable_products {

// What the disposable-product rules hand to the screen to decide or to show: its message boxes
// (with the system's title) and the searches of the wider suite. The screen implements it.
class TelaDirectSell
{
public:
    virtual ~TelaDirectSell() = default;

    // A notice with the exclamation icon and an OK button.
    virtual void Avisar(const QString& texto) = 0;
    // A notice with the critical-error icon and an OK button.
    virtual void Avisar_Critico(const QString& texto) = 0;
    // The error box: "Ocorreu a falha abaixo:", two line breaks and the error's description.
    virtual void Exibir_Erro(const platform::Error& erro) = 0;
    // A question with the question icon and Yes and No buttons: true for Yes.
    virtual bool Perguntar(const QString& texto) = 0;

    enum class Resposta { Sim, Nao, Cancelar };
    // A question with the question icon and Yes, No and Cancel buttons.
    virtual Resposta Perguntar_Sim_Nao_Cancelar(const QString& texto) = 0;

    // The searches (the suite's search service): the key chosen, empty when cancelled. The
    // generic one lists the table's rows by the search column and returns the return column;
    // names are plain identifiers, the condition and the complement are fixed texts.
    virtual QString Pesquisa_Generica(const QString& tabela, const QString& campo_pesquisa,
                                      const QString& campo_retorno, const QString& condicao, const QString& complemento,
                                      const QString& titulo)
        = 0;
    virtual QString Pesquisa_Fornecedor() = 0;
    virtual QString Pesquisa_Cliente() = 0;
};

} // namespace disposable_products
