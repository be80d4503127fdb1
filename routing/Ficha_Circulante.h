#pragma once

#include <QString>
#include <QtGlobal>

class Cls_Record;

// The numbering every writer of routing-sheet rows shares: the scan code printed as a
// barcode, and the position of an activity in its batch's sheet with its activity code.
namespace ficha_circulante {

// "X" and nine digits, one above the highest code of the whole table. Past X999999999 the
// text maximum would give the same code again, so that raises instead.
QString Proximo_Codigo_Leitura();

// The activity code shown for a position: ten times it, as the 16-bit field holds it.
// Raises when the product leaves 16 bits (from position 3277).
QString Codigo_Da_Ordem(qint16 iOrdem);

struct Proxima_Ordem_Resultado
{
    qint16 ordem = 0;
    QString codigo;
};

// One past the highest position over every sequence of the batch, with its code.
Proxima_Ordem_Resultado Proxima_Ordem(const QString& sProm_Pkey);

// Where a new row goes in its sheet: at a position and code the writer chose (copies
// renumbered 1, 2, ...; rework rows -1 with "00"; rows of a rework sequence), or at the next
// position of the batch with its code, drawn together with the scan code.
struct Ordem_Linha
{
    static Ordem_Linha Dada(qint16 iOrdem, const QString& sCodigo) { return { false, {}, iOrdem, sCodigo }; }
    static Ordem_Linha Proxima_Do_Lote(const QString& sProm_Pkey) { return { true, sProm_Pkey, 0, {} }; }

    bool proxima = false;
    QString prom_pkey; // the batch whose next position is taken
    qint16 ordem = 0;
    QString codigo;
};

struct Linha_Inserida
{
    QString codigo_leitura; // flcr_id
    qint16 ordem = 0; // flcr_order
    QString codigo; // flcr_oper_code
};

// Inserts one routing-sheet row. registro is begun with AddNew("Process_Flow_Report") and
// carries every column but the key, the scan code, the position and the activity code, and is
// not built yet; it is left as it was, since each attempt builds its own copy. The key is the
// server's NEWID(); the scan code (and the next position, when asked) is drawn inside one level
// of the shared transaction, joining the caller's. A scan code another terminal took between
// the draw and the insert is drawn again a few times, then the insert raises; any other error
// rolls the level back and passes unchanged.
Linha_Inserida Inserir_Linha(const Cls_Record& registro, const Ordem_Linha& ordem);

} // namespace ficha_circulante
