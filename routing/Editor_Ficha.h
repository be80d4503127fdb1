#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

// The rules of the routing-sheet editor: the routes offered, and every change the planner makes
// to a batch's sheet (add, move, delete, restart, re-equip, label groups), each as one call the
// screen makes. Every change runs in one level of the shared transaction, joining the caller's.
namespace ficha_circulante {

// The route-group filter's first entry, which lists every activity of the product.
inline const QString GRUPO_TODOS = QStringLiteral("<TODOS>");

// The route groups (trimmed; a route without group gives an empty entry), by name.
QStringList Grupos_De_Rota();

struct Atividade_Rota
{
    QString prfl_pkey;
    QString prfl_oper_fkey;
    QString prfl_ouqu_fkey;
    QString prfl_oper_code;
    double prfl_tempo_padrao = 0; // cut to two decimals, as the list shows it
    QString oper_desc; // trimmed
};

// The activities of a product's route, of one group unless the group is GRUPO_TODOS: codes
// made of digits only by their value, then the others by their text.
std::vector<Atividade_Rota> Rotas_Do_Produto(const QString& sProd_Pkey, const QString& sGrupo);

// Whether the first code comes before the second in the route list.
bool Codigo_Rota_Antes(const QString& a, const QString& b);

// One ticked activity carried to the sheet.
struct Atividade_Marcada
{
    QString prod_pkey;
    QString ouqu_pkey;
    QString oper_pkey;
    double tempo_padrao = 0;
    QString oper_desc;
    QString prfl_pkey;
};

// Appends the activities to the batch's sheet in their order, each at the batch's next position
// with its own scan code; all or none. Blank keys are refused.
void Levar_Para_Ficha(const QString& sPror_Pkey, const QString& sProm_Pkey,
                      const std::vector<Atividade_Marcada>& atividades);

// Swaps the activity with the one of the position above (or below) in its own sequence of the
// batch; of several there, the first by scan code. False, changing nothing, when the activity is
// not in the batch or the position has no activity.
bool Mover_Atividade(const QString& sProm_Pkey, const QString& sFlcr_Pkey, bool bAcima);

// Deletes one activity of the batch (its items stay; the other positions do not change).
// False when it is not in the batch.
bool Excluir_Atividade(const QString& sProm_Pkey, const QString& sFlcr_Pkey);

// Deletes the batch's whole sheet, every sequence, with the items of its activities.
void Reiniciar_Ficha(const QString& sProm_Pkey);

// Gives the activity another equipment and standard time; raises when it is gone.
void Atualizar_Equipamento(const QString& sFlcr_Pkey, const QString& sOuqu_Pkey, double dTempo_Padrao);

// Numbers the batch's activities by position into label groups of nine and writes one work-table
// row per group for this batch, replacing only this batch's rows. Returns the number of groups.
int Preparar_Etiquetas(const QString& sProm_Pkey);

// The selection of the sheet prints: the batch and, when given, one product.
QString Formula_Ficha(const QString& sProm_Pkey, const QString& sProd_Pkey);
// The selection of the label print.
QString Formula_Etiqueta(const QString& sProm_Pkey);

// The main and alternate equipments of a route row with their standard times, for the equipment
// chooser; empty when the route row is unknown.
struct Equipamento_Rota
{
    QString ouqu_pkey;
    QString ouqu_desc;
    double tempo_padrao = 0;
};
std::vector<Equipamento_Rota> Equipamentos_Da_Rota(const QString& sPrfl_Pkey);

} // namespace ficha_circulante
