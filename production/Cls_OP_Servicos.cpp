// The services and general costs of the loaded order.
#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "platform/db/Clock.h"
#include "production/Cls_OP.h"
#include "production/op_listas.h"
#include "production/op_valores.h"

#include <functional>
#include <limits>

using namespace Qt::Literals::StringLiterals;
using mod_Coletor::Executar_SQL;
using production::ListaNumerada;
using production::primeiro;

namespace {

// Inserts one row of a list; true when the row was written.
bool gravar_linha(const ListaNumerada& lista, const QString& ordem, qint32 sequencia, const QString& texto,
                  const QDateTime& data, double horas, double valor)
{
    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.AddNew(lista.tabela);
    // Each row gets a fresh generated key, so rows are later found by order and number rather than
    // by a key the caller knows.
    rec.Fd(lista.chave, mod_Coletor::novo_guid(), Fd_Text);
    rec.Fd(lista.ordem, ordem, Fd_Text);
    rec.Fd(lista.sequencia, sequencia, Fd_Long);
    rec.Fd(lista.texto, texto, Fd_Text);
    // When the row was written, as the terminal where it was written tells it.
    rec.Fd(lista.registro, platform::db::WorkstationClock::now(), Fd_Date);
    rec.Fd(lista.data, data, Fd_Date);
    rec.Fd(lista.horas, horas, Fd_Double);
    rec.Fd(lista.valor, valor, Fd_Double);
    rec.CreateSQL();
    // The count of written rows comes back through this pointer; the insert counts as done only
    // when it is above zero.
    qint64 gravadas = 0;
    Executar_SQL(rec, &gravadas, mod_Coletor::adExecuteNoRecords);
    return gravadas > 0;
}

// A row added to the order's list under the number drawn inside the level that writes it.
// Without an order: false, nothing read.
bool adicionar(const ListaNumerada& lista, const QString& ordem, const QString& origem,
               const std::function<qint32()>& proxima, const QString& texto, const QDateTime& data, double horas,
               double valor)
{
    if (ordem.trimmed().isEmpty())
        return false;
    // The level opens before the number is drawn, so reading the last number and inserting the row
    // share one level, and the row is committed only if written.
    mod_Coletor::NivelTransacao nivel(origem);
    // The number is drawn here, not by the caller, so it is read at the moment of the insert and
    // not earlier.
    const bool gravou = gravar_linha(lista, ordem, proxima(), texto, data, horas, valor);
    if (gravou)
        nivel.commit();
    return gravou;
}

// The order's row of that number deleted through its record; a number of no row raises.
bool excluir_numero(const ListaNumerada& lista, const QString& ordem, qint32 numero, const QString& origem,
                    const std::function<bool(const QString&)>& excluir)
{
    if (ordem.trimmed().isEmpty())
        return false;
    mod_Coletor::NivelTransacao nivel(origem);
    // An empty key means the order has no row of that number.
    const QString chave = production::chave_da_sequencia(lista, ordem, numero);
    if (chave.isEmpty())
        throw platform::Error(-1, origem,
                              u"%1 número %2 não existe nesta ordem de produção."_s.arg(lista.descricao).arg(numero));
    // The row's own class does the delete, and the level commits only on its success.
    const bool excluiu = excluir(chave);
    if (excluiu)
        nivel.commit();
    return excluiu;
}

qint32 contar(const ListaNumerada& lista, const QString& ordem)
{
    // The first field of the first row is turned into a number and narrowed to 32 bits.
    return qint32(core::numero(primeiro(
        Executar_SQL(u"select count(0) as total from "_s + lista.tabela + u" where "_s + lista.ordem + u" = ?"_s,
                     nullptr, mod_Coletor::adOptionUnspecified, { ordem }))));
}

} // namespace

qint32 Cls_OP::Get_Proxima_Sequencia(const QString& sColuna, const QString& sTabela)
{
    const QString origem = u"Cls_OP.Get_Proxima_Sequencia()"_s;
    // The table and column pick the list description whose table, order and number columns build
    // the query below.
    const ListaNumerada& lista = production::lista_numerada(sTabela, sColuna, {}, origem);
    // Numbered per order, under the write lock of the caller's level: two terminals adding
    // to one order draw one number each, and another order's rows do not count.
    const double ultimo
        = core::numero(primeiro(Executar_SQL(u"select max("_s + lista.sequencia + u") as ultimo from "_s + lista.tabela
                                                 + u" WITH (UPDLOCK, HOLDLOCK) where "_s + lista.ordem + u" = ?"_s,
                                             nullptr, mod_Coletor::adOptionUnspecified, { m_pror_pkey })));
    // Written as a negation so NaN is also rejected; a last number of 2147483647 is rejected too,
    // since adding one would overflow qint32.
    if (!(ultimo >= 0 && ultimo < std::numeric_limits<qint32>::max()))
        throw platform::Error(6, origem, u"Estouro"_s);
    // With 5 as the order's highest number the next one is 6.
    return qint32(ultimo) + 1;
}

bool Cls_OP::Add_Service(const QString& sTecnico_Pkey, const QDateTime& dtDataExecucao, double dHoraQtde,
                         double dHoraValor)
{
    // The lambda keeps the number draw inside the level that adicionar opens.
    return adicionar(
        production::lista_servicos(), m_pror_pkey, u"Cls_OP.Add_Service()"_s,
        [this] { return Get_Proxima_Sequencia(u"prse_sequ"_s, u"production_order_service"_s); }, sTecnico_Pkey,
        dtDataExecucao, dHoraQtde, dHoraValor);
}

bool Cls_OP::Add_Cust(const QString& sDescricao, const QDateTime& dtData_Ocorrencia, double dHora_Qtde,
                      double dHora_Valor)
{
    // Same path as Add_Service, on the costs list and its number column.
    return adicionar(
        production::lista_custos(), m_pror_pkey, u"Cls_OP.Add_Cust()"_s,
        [this] { return Get_Proxima_Sequencia(u"prgc_sequ"_s, u"production_general_cust"_s); }, sDescricao,
        dtData_Ocorrencia, dHora_Qtde, dHora_Valor);
}

qint32 Cls_OP::Count_Service()
{
    // A blank order gives 0 without querying.
    return m_pror_pkey.trimmed().isEmpty() ? 0 : contar(production::lista_servicos(), m_pror_pkey);
}

qint32 Cls_OP::Count_Cust()
{
    return m_pror_pkey.trimmed().isEmpty() ? 0 : contar(production::lista_custos(), m_pror_pkey);
}

Cls_OP_Service Cls_OP::get_Service(qint32 iItem)
{
    Cls_OP_Service servico;
    // Load's result is ignored, so a blank order or a number of no row returns the object with
    // whatever Load left, which here is its defaults.
    if (!m_pror_pkey.trimmed().isEmpty())
        servico.Load(production::chave_da_sequencia(production::lista_servicos(), m_pror_pkey, iItem));
    return servico;
}

Cls_OP_General_Cust Cls_OP::get_Cust(qint32 iItem)
{
    Cls_OP_General_Cust custo;
    if (!m_pror_pkey.trimmed().isEmpty())
        custo.Load(production::chave_da_sequencia(production::lista_custos(), m_pror_pkey, iItem));
    return custo;
}

bool Cls_OP::Delete_Service(qint32 iItem)
{
    // A fresh service object does the delete, since Delete works only from the key it is given.
    return excluir_numero(production::lista_servicos(), m_pror_pkey, iItem, u"Cls_OP.Delete_Service()"_s,
                          [](const QString& chave) { return Cls_OP_Service().Delete(chave); });
}

bool Cls_OP::Delete_Cust(qint32 iItem)
{
    // Same as Delete_Service, through the cost row's class.
    return excluir_numero(production::lista_custos(), m_pror_pkey, iItem, u"Cls_OP.Delete_Cust()"_s,
                          [](const QString& chave) { return Cls_OP_General_Cust().Delete(chave); });
}
