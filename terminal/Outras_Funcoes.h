#pragma once

#include <QList>
#include <QString>
#include <optional>

// Other functions offered to an identified operator (states 12 and 13) and the part location
// they record: what the F7 page lists and what its location dialog reads and writes.
namespace terminal {

// One entry of the other-functions list.
struct OpcaoOutrasFuncoes
{
    QString chave;
    QString titulo;
    QString observacao;
};

// The entries offered on the chosen database, in list order: the two part locations on "QX"
// (in any letter case), none elsewhere.
QList<OpcaoOutrasFuncoes> opcoes_outras_funcoes(const QString& banco);

// The location an entry's key writes: 1 location J, 2 location K, 0 none.
int tipo_localizacao(const QString& chave);

// The production order of a scanned programming, as the location dialog shows it.
struct OrdemLocalizacao
{
    QString pror_id; // trimmed
    QString pror_docu_numb; // trimmed
    QString produto; // "bar code - description", each trimmed
    QString local_j; // trimmed; empty without an extension row
    QString local_k;
};

// The order of the programming whose id is the scanned text (trimmed). Only a whole number is
// an id: any other text finds nothing and reaches no query.
std::optional<OrdemLocalizacao> localizar_programacao(const QString& texto);

// Writes the location (trimmed) of the order into the column of tipo (1 J, 2 K; any other
// writes neither), creating the order's extension row when it has none. One transaction; a
// failure leaves nothing written.
void gravar_localizacao(const QString& pror_id, int tipo, const QString& local);

} // namespace terminal
