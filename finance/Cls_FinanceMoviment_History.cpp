/*
 * Builds a history text and its complement for one financial title, expanding placeholders with
 * that title's data. GetHistorico starts from either the caller's custom text or a stored
 * description and complement looked up by sHifn_Pkey. When the nature maps to a finance family, it
 * replaces the first occurrence of each placeholder in both texts. Each placeholder's value is
 * fetched lazily, so only placeholders that are present cause a lookup. The title key and nature
 * left by earlier calls or setters are used whenever the call passes blank or zero values.
 */
#include "finance/Cls_FinanceMoviment_History.h"

#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "finance/financeiro_comum.h"

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Where the placeholder first stands in the text, letter case aside; an "@MESANO" that begins
// "@MESANO-1" is not one.
qsizetype posicao(const QString& texto, const QString& marca)
{
    qsizetype de = 0;
    while (true) {
        const qsizetype achado = texto.indexOf(marca, de, Qt::CaseInsensitive);
        if (achado < 0)
            return -1;
        // Any placeholder other than @MESANO returns its first hit. For @MESANO, a hit whose next
        // nine characters read @MESANO-1 is skipped. For example, in "@MESANO-1 e @MESANO" the hit
        // at 0 is skipped and the search returns 12.
        if (marca.compare(u"@MESANO"_s, Qt::CaseInsensitive) != 0
            || texto.mid(achado, 9).compare(u"@MESANO-1"_s, Qt::CaseInsensitive) != 0)
            return achado;
        // Resuming one past the skipped hit keeps the loop from finding the same position forever.
        de = achado + 1;
    }
}

void substituir(QString& texto, const QString& marca, const std::function<QString()>& valor)
{
    const qsizetype achado = posicao(texto, marca);
    // Only the first occurrence is replaced, so a second "@ANO" in the same text stays literal.
    // valor() runs only on a match, which keeps absent placeholders from querying the database.
    if (achado >= 0)
        texto = texto.left(achado) + valor() + texto.mid(achado + marca.size());
}

} // namespace

void Cls_FinanceMoviment_History::GetHistorico(const QString& sHifn_Pkey, const QString& sTitulo_Pkey, qint32 Natureza,
                                               const QString& sCustomHistorico, const QDateTime& dData_Referencia)
{
    // A blank or all-space key keeps the key already held, so a caller can set it once with
    // setTitulo_Pkey and then pass empty strings.
    if (!core::aparar(sTitulo_Pkey).isEmpty())
        m_Titulo_Pkey = sTitulo_Pkey;
    if (Natureza != 0)
        m_Natureza = Natureza;

    QString historico;
    QString complemento;
    if (core::aparar(sCustomHistorico).isEmpty()) {
        const auto campo = [&](const QString& coluna) {
            return core::aparar(core::texto(
                mod_Coletor::Buscar_Campo(coluna, u"historicos_financeiros"_s, u"hifn_pkey"_s, sHifn_Pkey)));
        };
        complemento = campo(u"hifn_complemento"_s);
        // The complement is appended to the description and also kept on its own. When the
        // complement is blank, the trim removes the joining space.
        historico = core::aparar(campo(u"hifn_desc"_s) + u' ' + complemento);
    } else {
        // A custom text is used untrimmed and leaves the complement empty.
        historico = sCustomHistorico;
    }

    const std::optional<finance::Familia> f = finance::familia_de(m_Natureza);
    // Natures with no family skip expansion entirely, and the texts are stored untrimmed with
    // their placeholders intact.
    if (!f) {
        m_Historico = historico;
        m_Complemento = complemento;
        return;
    }

    const QString chave = m_Titulo_Pkey;
    const auto do_titulo = [&](const QString& coluna) {
        return core::texto(mod_Coletor::Buscar_Campo(f->t + u'_' + coluna, f->titulo, f->t + u"_pkey"_s, chave));
    };
    const auto nome_da_parte = [&]() {
        // Nature 2 reads the title's customer, and every other nature with a family reads its
        // distributor.
        const bool receber = m_Natureza == 2;
        const QString parte = do_titulo(receber ? u"cust_fkey"_s : u"dist_fkey"_s);
        return core::aparar(
            core::texto(receber ? mod_Coletor::Buscar_Campo(u"cust_desc"_s, u"Customer"_s, u"cust_pkey"_s, parte)
                                : mod_Coletor::Buscar_Campo(u"dist_desc"_s, u"Distributor"_s, u"dist_pkey"_s, parte)));
    };
    const auto referencia = [&]() {
        // Both the date and the midnight time must match for the server clock to be used. The
        // clock is read again for every date placeholder that is found.
        return dData_Referencia.date() == QDate(1900, 1, 1) && dData_Referencia.time() == QTime(0, 0)
            ? mod_Coletor::Data_Hora_Servidor()
            : dData_Referencia;
    };
    const QList<std::pair<QString, std::function<QString()>>> marcas = {
        { u"@T_NUMERO"_s, [&] { return do_titulo(u"docu_numb"_s); } },
        { u"@T_DESCRICAO"_s, [&] { return do_titulo(u"desc"_s); } },
        { u"@SC_NOME"_s, nome_da_parte },
        { u"@T_CHAVE"_s, [&] { return do_titulo(u"code"_s) + u'/' + do_titulo(u"year"_s); } },
        { u"@MESANO"_s, [&] { return referencia().toString(u"MM/yyyy"_s); } },
        { u"@MESANO-1"_s, [&] { return referencia().addMonths(-1).toString(u"MM/yyyy"_s); } },
        { u"@ANO"_s, [&] { return referencia().toString(u"yyyy"_s); } },
    };
    for (const auto& [marca, valor] : marcas) {
        // Each placeholder is applied to both texts before the next one is tried, in list order.
        substituir(historico, marca, valor);
        substituir(complemento, marca, valor);
    }
    m_Historico = core::aparar(historico);
    m_Complemento = core::aparar(complemento);
}
