#pragma once

#include <QString>
#include <QStringList>

// What the terminal is working on: the activity, the operator and the appointment, and the
// screen state it is in. Owned by the terminal's rules (terminal::Terminal); the main screen
// reads it to show it and never decides from it what the rules decide.
namespace terminal {

// The screen states of the main window, in the order their numbers have always had.
enum class Estado : qint32 {
    Livre = 0, // idle page
    Encerrar = 1, // exit question
    Identificar_Atividade = 2, // collection page: scan the activity
    Identificar_Operador = 3, // collection page: scan the badge
    Operador_Identificado = 4, // collection page: open appointment or type choice
    Apontamento_Em_Andamento = 5,
    Apontamento_Em_Pausa = 6,
    NP_Identificar_Operador = 7, // non-productive page: scan the badge
    NP_Escolher_Alvo = 8,
    NP_Confirmar_Inicio = 9,
    NP_Confirmar_Fim = 10,
    Volumes = 11,
    Opcoes_Identificar_Operador = 12, // other functions: scan the badge
    Opcoes_Escolher = 13,
};

// The terminal context, by the names the terminal has always given it. The scanned id and the
// badge-derived key are kept as scanned: SQL receives them as parameters.
struct Contexto
{
    QString sFlcr_Id; // scan code of the activity
    QString sFlcr_Pkey; // its routing-sheet row
    QString sPror_Pkey; // production order
    QString sTcpr_Pkey; // identified operator's employee key
    QString sOuqu_Pkey; // equipment (the row's, then the one chosen at a start)
    QString sOper_Pkey; // operation (or the non-productive activity)
    QString sOper_Code; // operation code on the routing sheet
    QString sPrmd_Pkey; // current appointment
    QString sProm_Pkey; // programming (batch)
    QString sProd_Filho_Pkey; // product of the routing-sheet row
    QString sProd_Pai_Pkey; // the order's product; kept until the next identification
    double dTempo_Padrao = 0; // standard minutes of the row
    QString sPmdt_Pkey; // last time slice of the current appointment
    bool bOper_Bloqueio = false; // the operation blocks later ones; not cleared by Limpar
    qint16 iFlcr_Sequencia = -1;
    // Units the activity still lacks, to the thousandth as orders and RQDs are recorded (the
    // pending-balance check, the conclusion's limit).
    double dSaldo_Pendente = 0;
    // The same balance, the limit handed to the RQD screen: the pieces left after an RQD of
    // 1,239 can be reported whole.
    double dSaldo_Pendente_RQD = 0;
    QStringList objCol_Opcoes; // keys of the other-functions list, in list order

    // Empties what a new identification replaces; the order's product, the blocking flag
    // and the other-functions keys stay.
    void Limpar();
};

} // namespace terminal
