#pragma once

// Helpers the finance classes share: dates kept as text, amounts as the columns take them, the
// two families of title tables, and numbers drawn as the largest stored + 1.

#include "core/Currency.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class Cls_Record;

namespace finance {

// A date typed or kept as text, in the forms the suite writes it: day first, or the server's
// year-month-day, each with or without the time.
std::optional<QDateTime> ler_data(const QString& texto);

// As ler_data, raising error 13 under `origem` for a text that is no date.
QDateTime data_obrigatoria(const QString& texto, const QString& origem);

// A title's date field: blank stores 1900-01-01, as the server stores an empty literal; any
// other text must be a date.
QDateTime data_ou_1900(const QString& texto, const QString& origem);

// A date column read back into a field: "dd/MM/yyyy", with the time when it has one; NULL is
// the empty text.
QString data_em_texto(const QVariant& valor);

// An amount as a number column of the record takes it: its text with `casas` decimals, further
// ones cut. Bound as text, it reaches the database's decimal exactly.
QString dinheiro(Currency valor, int casas);

// A NULL of text type, for a column written as NULL.
QVariant nulo_texto();

// The text, or NULL when it is blank.
QVariant texto_ou_nulo(const QString& texto);

// The two families of tables that a title's nature selects.
struct Familia
{
    QString titulo; // Account_ToPay
    QString t; // topa
    QString movimento; // Account_ToPay_Moviment
    QString m; // pamo
};

std::optional<Familia> familia_de(qint32 natureza);

// The family of nature 1 or 2; any other raises under `origem` before anything runs.
Familia familia_obrigatoria(qint32 natureza, const QString& origem);

// The largest value of `coluna` in the rows of `condicao`, read as a number (a value that is
// not all digits counts for nothing), with the lock hints that keep a second terminal out of
// the range until this transaction ends. 0 when there is none.
qint64 maior_numero(const QString& tabela, const QString& coluna, const QString& condicao, const QVariantList& valores);

// The next sequence after the largest stored in `coluna` of the rows of `condicao`: "001",
// "002", ... and past "999" with four digits; past "9999" an error before anything is written.
QString proxima_sequencia(const QString& tabela, const QString& coluna, const QString& condicao,
                          const QVariantList& valores, const QString& origem, const QString& de_que);

// A new title's code for the company and the workstation's year, in the family's title table:
// the largest as a number + 1, six digits at least. Read under the lock hints: called inside
// the writing transaction, it holds the number until the commit.
QString proximo_codigo_titulo(const Familia& f, const QString& ano);

// The title key: the tag of the database name, the year and the code.
QString chave_titulo(const QString& ano, const QString& codigo);

// The employee of the default user, who registers titles; raises under `origem` when there is
// none, before anything is written.
QString empregado_padrao(const QString& origem);

// The workstation's year, four digits: it numbers new titles.
QString ano_da_estacao();

// A date column from a text field: NULL when blank.
QVariant data_ou_nula(const QString& texto, const QString& origem);

// A whole-number column from a text field: NULL when blank, else the number (error 13 for a
// text that is none).
void numero_ou_nulo(Cls_Record& registro, const QString& coluna, const QString& texto, const QString& origem);

// A new title of the family: the code is drawn under the lock in the writing transaction (the
// one asked for with bUseTransaction, else a level of its own, committed with the title row
// whatever the posting answers); `colunas` adds the columns after the amounts, `depois` writes
// what goes with the row; then the issue movement is posted. True when the posting succeeded;
// the key goes to `chave` once the row is written.
struct NovoTitulo
{
    qint32 natureza = 1;
    QString mofi;
    Currency valor;
    QString emissao;
    QString vencimento;
    std::function<void(Cls_Record&, const QString& empregado)> colunas;
    std::function<void(const QString& chave)> depois;
};
bool adicionar_titulo(const NovoTitulo& titulo, bool bUseTransaction, QString& chave, const QString& origem);

// Rewrites the title's columns that `colunas` adds; whether a title has the key.
bool atualizar_titulo(const Familia& f, const QString& chave, const std::function<void(Cls_Record&)>& colunas);

// Sums of the title's movement values per flag of their type ("mofi_juros", ...), over the
// movements whose type carries one of the flags; each cut to two decimals. 0 without any.
QMap<QString, double> somas_por_marca(qint32 natureza, const QString& chave, const QStringList& marcas);

// The wider suite's receipt form is not part of this program: raises under `origem`.
[[noreturn]] void recibo_indisponivel(const QString& origem);

// The exclusive table lock on the bank movements that every transaction writing them takes
// before any other lock (on the server; the embedded write transaction already holds the file).
void travar_movimentos_bancarios();

} // namespace finance
