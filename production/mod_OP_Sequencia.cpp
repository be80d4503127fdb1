/*
 * Renumbers one order's rows of a numbered list inside a transaction level. It reads them with
 * lock hints in sequence order, ties broken by key, and rewrites only the numbers that differ from
 * their position.
 */
#include "production/mod_OP_Sequencia.h"

#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "production/op_listas.h"

using namespace Qt::Literals::StringLiterals;
using mod_Coletor::Executar_SQL;

namespace mod_OP {

void Renumerar_Sequencia(const QString& sCampo_Sequencia, const QString& sTabela, const QString& sCampo_Chave,
                         const QString& sValor_Chave)
{
    const QString origem = u"mod_OP.Renumerar_Sequencia()"_s;
    // Names are checked before the blank-key return. An empty key column becomes "-", which
    // matches no list's order column, so it raises instead of taking the list's own.
    const production::ListaNumerada& lista
        = production::lista_numerada(sTabela, sCampo_Sequencia, sCampo_Chave.isEmpty() ? u"-"_s : sCampo_Chave, origem);
    if (sValor_Chave.trimmed().isEmpty())
        return;
    mod_Coletor::NivelTransacao nivel(origem);
    auto rs = Executar_SQL(u"select "_s + lista.chave + u", "_s + lista.sequencia + u" from "_s + lista.tabela
                               + u" WITH (UPDLOCK, HOLDLOCK) where "_s + lista.ordem + u" = ? order by "_s
                               + lista.sequencia + u", "_s + lista.chave,
                           nullptr, mod_Coletor::adOptionUnspecified, { sValor_Chave });
    // Example: sequences 1, 3, 4 leave the first row alone, set the second to 2 and the third to
    // 3. A NULL sequence is always rewritten.
    qint32 numero = 0;
    for (; rs.is_open() && !rs.eof(); rs.move_next()) {
        ++numero;
        if (!rs.fields(1).isNull() && rs.fields(1).toLongLong() == numero)
            continue;
        qint64 gravadas = 0;
        Executar_SQL(u"update "_s + lista.tabela + u" set "_s + lista.sequencia + u" = ? where "_s + lista.chave
                         + u" = ?"_s,
                     &gravadas, mod_Coletor::adExecuteNoRecords, { numero, rs.fields(0) });
        // Anything but exactly one updated row raises, and commit is then not reached.
        if (gravadas != 1)
            throw platform::Error(-1, origem,
                                  u"%1 %2 não pôde ser renumerado."_s.arg(lista.descricao, rs.fields(0).toString()));
    }
    nivel.commit();
}

} // namespace mod_OP
