#pragma once

// The stock host of the tests: it notes the warnings (and how many came while a transaction was
// open, its locks held behind the box) and counts the hourglass and the arrow it is asked for,
// counts the questions and answers each as `resposta` says (No unless a test says Yes), and has
// no progress window.

#include "core/mod_Coletor.h"
#include "stock/Anfitriao_Estoque.h"

#include <QStringList>
#include <memory>

class AnfitriaoGravado final : public stock::AnfitriaoEstoque
{
public:
    QStringList avisos;
    int ampulhetas = 0;
    int cursores = 0;
    int avisos_em_transacao = 0;
    int perguntas = 0;
    bool resposta = false;

    void avisar(const QString& m) override
    {
        avisos << m;
        if (mod_Coletor::gbTransacao_Aberta)
            ++avisos_em_transacao;
    }
    bool perguntar(const QString&) override
    {
        ++perguntas;
        return resposta;
    }
    void ampulheta() override { ++ampulhetas; }
    void cursor_padrao() override { ++cursores; }
    void processar_eventos() override { }
    std::unique_ptr<stock::JanelaProgresso> nova_janela_progresso() override { return {}; }
};
