#pragma once

// The stock host of the tests: it notes the warnings and counts the hourglass and the arrow it
// is asked for, answers every question No and has no progress window.

#include "stock/Anfitriao_Estoque.h"

#include <QStringList>
#include <memory>

class AnfitriaoGravado final : public stock::AnfitriaoEstoque
{
public:
    QStringList avisos;
    int ampulhetas = 0;
    int cursores = 0;

    void avisar(const QString& m) override { avisos << m; }
    bool perguntar(const QString&) override { return false; }
    void ampulheta() override { ++ampulhetas; }
    void cursor_padrao() override { ++cursores; }
    void processar_eventos() override { }
    std::unique_ptr<stock::JanelaProgresso> nova_janela_progresso() override { return {}; }
};
