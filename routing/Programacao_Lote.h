#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>

// The programming of a quantity of a production order as a new batch: the material check
// list, the text of the units the batch covers, the movement types offered for the transfers
// between the order's raw-material and work-in-process warehouses, the checks and the save of
// the batch with its allocation rows. The batch-programming screen gathers and shows; the
// rework-order disposition programs its batch through Programar_Sem_Exibir.
namespace programacao_lote {

// One row of the material check list, in the grid's column order.
struct Material
{
    QString Codigo; // prod_bar__code, trimmed
    QString Descricao; // prod_desc
    QString UN; // prod_unit
    double Saldo_Necessario = 0; // need of the batch
    double Fisico_Alocado = 0; // free balance: physical less what other batches still need
    double Insuficiencia = 0; // the part of the need the free balance does not cover
    double Atende = 0; // the part covered, in percent
    QString poit_prod_fkey;
    double poit_qty_estrutura = 0;
    QString poit_pkey;
    bool prod_service = false;
};

// The quantity as the batch's needs and its sequence text take it: three decimals, the rest cut,
// as the batch row stores it, so that the allocation lines need what the batch will consume.
double quantidade_lista(double dQtde);

// The order's items outside batches with the batch's need of each and its availability in the
// order's raw-material warehouse (over all warehouses and orders when it has none).
QList<Material> Create_MP_List(const QString& sPror_Pkey, double dQtde);

// "first-last/total" of the units the new batch makes among the orders of one run (the orders
// that serve the order's demand and make its product, rework orders of a disposition left out).
QString Calcular_Sequencia(const QString& sPror_Pkey, double dQtde);

// A number as the terminal writes it for a person: its decimal separator, no grouping, no
// decimals for a whole number.
QString numero_texto(double valor);

// The shown texts of the list's figures, in the terminal's locale: quantities with grouping and
// three to eight decimals ("1.234,500"), the coverage with two decimals and "%" ("40,00%").
QString texto_quantidade(double valor);
QString texto_atende(double valor);

// A movement type offered for a transfer: shown as "code - description", kept by its key.
struct Tipo_Movimento
{
    QString Chave; // moty_pkey
    QString Texto;
};

struct Tipos_Transferencia
{
    QList<Tipo_Movimento> Entrada; // moty_tipo "E"
    QList<Tipo_Movimento> Saida; // moty_tipo "S"
};

// The transfer types by the setting ERP_WIP_PICKING: picking transfers when it is "1", else
// transfers between warehouses that issue no fiscal document.
Tipos_Transferencia Tipos_Movimento();

// On a database named "QX" (that case only), when the order numbered as the order's last eight
// characters followed by "/1" exists: the distinct lots that entered through the order's own
// batches. Empty otherwise.
QStringList Lotes_QX(const QString& sPror_Pkey);

// What the order's batches already program (the sum of their prom_qty); 0 for a blank key.
double Quantidade_Programada(const QString& sPror_Pkey);

// What the screen gathers for a save.
struct Programacao
{
    QString Pror_Pkey;
    double Qtde_Maxima = 0;
    // Quantidade_Programada when Qtde_Maxima was set: what other batches add after that lowers
    // the maximum at the save.
    double Programado_No_Maximo = 0;
    int Tipo = 0; // 1 production, 2 rework, 0 none chosen
    double Qtde = 0; // the quantity field's value
    QString Sequencia;
    QString Entrada; // key of the chosen entry type; empty when none
    QString Saida;
    QDateTime Inicio;
    QDateTime Previsao;
    QString Memo;
    QString Lote;
};

// The quantity as the batch row stores it: three decimals, the rest cut.
double quantidade_gravada(double dQtde);

// The refusal text of a save refused before anything is read or written, empty when the four
// checks pass (the type, a quantity goods can have and not below 0 once cut to thousandths, the
// maximum, the two movement types, in that order).
QString Recusa_Salvar(const Programacao& p);

// The refusal text of a quantity no goods can have (stock::quantidade_armazenavel), or below 0
// once cut to the thousandths the batch row keeps.
QString recusa_quantidade();

// The refusal text of a quantity above the maximum (the maximum written as a number).
QString recusa_maximo(double dMaximo);

// Writes the batch row and, when the order's own exit type moves stock, one allocation row per
// material of the list rebuilt here, in one level of the shared transaction; on a "QX" database
// the order's routing-sheet rows without batch are attached to it in that same transaction.
// Before writing it reads again, under the write lock, what the order's batches program: a
// quantity above the maximum lowered by what others added is refused with its text in sRecusa,
// nothing written, false. True with the new key in sProm_Pkey; a database error raises after the
// level is rolled back. The list used is handed back when lista is given. A quantity no goods
// can have, or below 0 once cut to thousandths, is refused the same way, before anything is read.
bool KYXSave(const Programacao& p, QString& sProm_Pkey, QString& sRecusa, QList<Material>* lista = nullptr);

// The batch-programming screen used without showing it: type production, the quantity as the
// maximum, the planned lot, the movement types preselected when each list holds exactly one.
// Returns the new batch's key; a refusal raises with its text, so that the caller stops (a
// quantity no goods can have, or below 0 once cut to thousandths, before anything is read).
QString Programar_Sem_Exibir(const QString& sPror_Pkey, double dQtde, const QString& sLote);
// True, with its text, when the error is Programar_Sem_Exibir's refusal (the save's checks
// or its maximum), which the batch screen's own box shows; false for any other error.
bool Recusa_Da_Programacao(const std::exception& erro, QString& sRecusa);

// The memo copy from the order typed (filled with zeros to ten characters). Empty answer: false
// and no message. Otherwise false with the message of a missing order or memo, or true with the
// memo field's new text.
bool Copiar_Observacao(const QString& sResposta, const QString& sMemo_Atual, QString& sNovo_Memo, QString& sMensagem);

// A stored batch as the old loader shows it.
struct Programacao_Lida
{
    QDateTime Emissao;
    QString Usuario; // cuse_desc of the batch's user, trimmed
    QDateTime Previsao;
    double Qtde = 0;
    int Tipo = 0;
    QString Memo;
    QString Lote;
};

// False when there is no such batch.
bool Ler_Programacao(const QString& sProm_Pkey, Programacao_Lida& lida);

} // namespace programacao_lote
