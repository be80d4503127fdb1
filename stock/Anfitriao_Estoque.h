#pragma once

#include <QString>
#include <memory>

namespace stock {

// The progress window of the wider suite, as the automatic release from quarantine drives it:
// a new one for each run, shown modeless.
class JanelaProgresso
{
public:
    virtual ~JanelaProgresso() = default;
    virtual void AjustarParaProgresso() = 0;
    // pgbStatus.Max and pgbStatus.Value.
    virtual void definir_maximo(int maximo) = 0;
    virtual void definir_valor(int valor) = 0;
    // cmdFechar.Enabled.
    virtual void habilitar_fechar(bool habilitado) = 0;
    // lblMensagem.Caption.
    virtual void definir_mensagem(const QString& mensagem) = 0;
    virtual void mostrar() = 0;
};

// What the stock rules cannot show themselves: a warning, a Yes/No question, the hourglass and
// the progress window. The screens install theirs at start-up, tests a recording one. Without
// one a warning goes to the log, a question answers No and no progress window is shown.
class AnfitriaoEstoque
{
public:
    virtual ~AnfitriaoEstoque() = default;
    virtual void avisar(const QString& mensagem) = 0;
    virtual bool perguntar(const QString& pergunta) = 0;
    virtual void ampulheta() = 0;
    virtual void cursor_padrao() = 0;
    virtual void processar_eventos() = 0;
    virtual std::unique_ptr<JanelaProgresso> nova_janela_progresso() = 0;
};

void definir_anfitriao(std::shared_ptr<AnfitriaoEstoque> anfitriao);
// The host installed, or nullptr.
AnfitriaoEstoque* anfitriao();

} // namespace stock
