// A service order's budget rebuilt from the extinguishers and cylinders withdrawn from the
// customer: each rebuild replaces the lines it generated, and only those, in one level.
#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "production/Cls_Ordem_Servico.h"
#include "production/ordem_servico_interno.h"
#include "products/Cls_Product.h"

namespace {

using mod_Coletor::Executar_SQL;
using ordem_servico::consulta;
using ordem_servico::valor;

// A number read with two decimals, the rest cut, as the budget's prices are read.
double duas_casas(const QVariant& v)
{
    return mod_Coletor::Numero_Texto_SQL(v, 2).toDouble();
}

struct Ordem
{
    QString cliente;
    QString tipo;
};

// An unknown order gives an empty customer and type, so prices are then looked up for an empty
// customer key.
Ordem ler_ordem(const QString& sOser_Pkey)
{
    const mod_Coletor::Recordset rs
        = consulta(QStringLiteral("SELECT oser_cust_fkey, oser_osti_fkey FROM OS WHERE oser_pkey = ?"), { sOser_Pkey });
    if (!rs.is_open() || rs.eof())
        return {};
    return { core::aparar(core::texto(rs.fields(0))), core::aparar(core::texto(rs.fields(1))) };
}

// One generated budget line; impresso defaults to printed.
struct Linha
{
    QString produto;
    double qtde = 0;
    double preco = 0;
    bool impresso = true;
};

// A generated line never moves stock and never leaves on an invoice. A planned line keeps its
// quantity and price in the _prev columns with the actual ones at zero; an actual line is the
// reverse. osit_separacao marks generated actual lines, and for cylinders only,
// osit_separacao_previsto marks generated planned ones. The rebuilds delete by these two flags.
void inserir(const QString& sOser_Pkey, const Linha& linha, bool cilindro, bool bPrevisto)
{
    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.AddNew(QStringLiteral("OS_Itens"));
    // NEWID() is raw, so the server makes each line's key.
    rec.Fd(QStringLiteral("osit_pkey"), QStringLiteral("NEWID()"), Fd_Raw);
    rec.Fd(QStringLiteral("osit_oser_fkey"), sOser_Pkey, Fd_Text);
    rec.Fd(QStringLiteral("osit_prod_fkey"), linha.produto, Fd_Text);
    rec.Fd(QStringLiteral("osit_qtde"), bPrevisto ? 0.0 : linha.qtde, Fd_Double);
    rec.Fd(QStringLiteral("osit_unit_price"), bPrevisto ? 0.0 : linha.preco, Fd_Double);
    rec.Fd(QStringLiteral("osit_qtde_prev"), bPrevisto ? linha.qtde : 0.0, Fd_Double);
    rec.Fd(QStringLiteral("osit_unit_price_prev"), bPrevisto ? linha.preco : 0.0, Fd_Double);
    // Because stock movement is false, Empenhar never reserves anything for these lines.
    rec.Fd(QStringLiteral("osit_movi_estoque"), false, Fd_Boolean);
    rec.Fd(QStringLiteral("osit_sai_nota"), false, Fd_Boolean);
    rec.Fd(QStringLiteral("osit_sai_impresso"), linha.impresso, Fd_Boolean);
    rec.Fd(QStringLiteral("osit_garantia"), false, Fd_Boolean);
    rec.Fd(QStringLiteral("osit_separacao"), !bPrevisto, Fd_Boolean);
    if (cilindro)
        rec.Fd(QStringLiteral("osit_separacao_previsto"), bPrevisto, Fd_Boolean);
    rec.CreateSQL();
    Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);
}

// The customer's price of a product, or its sale price where the customer's is none or zero.
double preco_extintor(const QString& cliente, const QString& produto)
{
    // Example: a customer price of 0, or no customer price, falls back to prod_sell_price, which
    // is read without the two-decimal cut.
    const double preco = duas_casas(
        valor(QStringLiteral("SELECT cupr_pric FROM Customer_Price WHERE cupr_cust_fkey = ? AND cupr_prod_fkey = ?"),
              { cliente, produto }));
    if (preco != 0)
        return preco;
    return core::numero(valor(QStringLiteral("SELECT prod_sell_price FROM Product WHERE prod_pkey = ?"), { produto }));
}

// Actual lines generated from cylinders: their product is a cylinder's service child.
const QString kLinhaCilindro = QStringLiteral("EXISTS (SELECT 1 FROM Product WHERE prod_pkey = osit_prod_fkey AND "
                                              "ISNULL(prod_cilin_grade_prod_fkey, '') <> '')");

} // namespace

void Cls_Ordem_Servico::Ajusta_Orcamento_Real(const QString& sOser_Pkey)
{
    mod_Coletor::NivelTransacao nivel(QStringLiteral("Cls_Ordem_Servico.Ajusta_Orcamento_Real()"));
    const Ordem ordem = ler_ordem(sOser_Pkey);
    // Joined after NOT, the cylinder test limits this rebuild to actual generated lines whose
    // product is not a cylinder's child; the cylinder rebuild deletes the others. Manual lines,
    // with osit_separacao 0, stay.
    Executar_SQL(QStringLiteral("DELETE FROM OS_Itens WHERE osit_separacao = 1 AND osit_oser_fkey = ? AND NOT ")
                     + kLinhaCilindro,
                 nullptr, mod_Coletor::adExecuteNoRecords, { sOser_Pkey });

    struct Grupo
    {
        QString produto;
        QString operacao;
        double qtde;
    };
    QList<Grupo> grupos;
    // One group per extinguisher product and operation, among withdrawn items whose bar code
    // starts with EX0; the count of detail rows is the group's quantity. All groups are read
    // before the first insert.
    for (mod_Coletor::Recordset rs = consulta(
             QStringLiteral("SELECT osrt_prod_fkey, osrs_oper_fkey, COUNT(osrt_prod_fkey) AS Qtde FROM "
                            "OS_Itens_Retirada_Detail INNER JOIN OS_Itens_Retirada ON osrs_osrt_fkey = osrt_pkey "
                            "INNER JOIN Product ON osrt_prod_fkey = prod_pkey INNER JOIN OS ON osrs_oser_fkey = "
                            "oser_pkey WHERE osrs_oser_fkey = ? AND LEFT(prod_bar__code, 3) = 'EX0' GROUP BY "
                            "osrt_prod_fkey, osrs_oper_fkey ORDER BY osrt_prod_fkey, osrs_oper_fkey"),
             { sOser_Pkey });
         rs.is_open() && !rs.eof(); rs.move_next())
        grupos.append({ core::texto(rs.fields(0)), core::texto(rs.fields(1)), core::numero(rs.fields(2)) });

    Cls_Product produtos;
    for (Grupo& grupo : grupos) {
        QString carga;
        QString servico;
        // A group whose grade cannot be created or read adds nothing. An empty charge or service
        // product skips only that one line.
        if (!produtos.Extin_Create_Or_Get_Grade(grupo.produto, grupo.operacao, ordem.cliente, carga, servico))
            continue;
        if (!carga.isEmpty())
            inserir(sOser_Pkey, { carga, grupo.qtde, preco_extintor(ordem.cliente, carga), true }, false, false);
        // The charge line is always printed; the service line is printed unless the order type is
        // 003.
        if (!servico.isEmpty())
            inserir(
                sOser_Pkey,
                { servico, grupo.qtde, preco_extintor(ordem.cliente, servico), ordem.tipo != QStringLiteral("003") },
                false, false);
    }
    nivel.commit();
}

void Cls_Ordem_Servico::Ajusta_Orcamento_Real_Cilindro(const QString& sOser_Pkey, bool bPrevisto)
{
    mod_Coletor::NivelTransacao nivel(QStringLiteral("Cls_Ordem_Servico.Ajusta_Orcamento_Real_Cilindro()"));
    const Ordem ordem = ler_ordem(sOser_Pkey);
    // A planned rebuild deletes every planned generated line, whatever its product. An actual
    // rebuild deletes only actual generated lines of cylinder-child products.
    if (bPrevisto)
        Executar_SQL(QStringLiteral("DELETE FROM OS_Itens WHERE osit_separacao_previsto = 1 AND osit_oser_fkey = ?"),
                     nullptr, mod_Coletor::adExecuteNoRecords, { sOser_Pkey });
    else
        Executar_SQL(QStringLiteral("DELETE FROM OS_Itens WHERE osit_separacao = 1 AND osit_oser_fkey = ? AND ")
                         + kLinhaCilindro,
                     nullptr, mod_Coletor::adExecuteNoRecords, { sOser_Pkey });

    struct Grupo
    {
        QString produto;
        QString servico;
        double qtde;
        QVariant carga;
    };
    QList<Grupo> grupos;
    // Groups are formed by cylinder product and service, over withdrawn details whose previsto
    // flag matches bPrevisto. The service id is kept as text and turned back into a number for the
    // price query.
    for (mod_Coletor::Recordset rs = consulta(
             QStringLiteral("SELECT osrt_prod_fkey, ordsc_exsrc_id, COUNT(osrt_prod_fkey) As Qtde, "
                            "MAX(prod_extin_carga_nominal) AS Carga FROM OS_Itens_Retirada_Detail_Servico_Cilindro "
                            "INNER JOIN OS_Itens_Retirada_Detail ON ordsc_osrs_fkey = osrs_pkey INNER JOIN "
                            "OS_Itens_Retirada ON osrs_osrt_fkey = osrt_pkey INNER JOIN Extin_Servico_Cilindro ON "
                            "ordsc_exsrc_id = exsrc_id INNER JOIN Product ON osrt_prod_fkey = prod_pkey WHERE "
                            "osrs_oser_fkey = ? AND LEFT(prod_bar__code, 6) = 'CILAL0' AND osrs_previsto = ? GROUP BY "
                            "osrt_prod_fkey, ordsc_exsrc_id ORDER BY osrt_prod_fkey, ordsc_exsrc_id"),
             { sOser_Pkey, bPrevisto ? 1 : 0 });
         rs.is_open() && !rs.eof(); rs.move_next())
        grupos.append({ core::texto(rs.fields(0)), QString::number(rs.fields(1).toLongLong()),
                        core::numero(rs.fields(2)), rs.fields(3) });

    Cls_Product produtos;
    for (const Grupo& grupo : std::as_const(grupos)) {
        QString servico;
        // A grade that fails, or one with no service product, adds no line for that group.
        if (!produtos.Cilindro_Create_Or_Get_Grade(grupo.produto, grupo.servico, servico) || servico.isEmpty())
            continue;
        // The largest nominal charge in the group, cut to two decimals, selects the price band.
        const double carga = duas_casas(grupo.carga);
        // When both the customer's own price and a general one fit the band, the top row is the
        // customer's: a non-empty customer key sorts above the empty one in descending order.
        const double preco = duas_casas(
            valor(QStringLiteral("SELECT TOP 1 escpr_preco FROM Extin_Servico_Cilindro_Preco WHERE escpr_exsrc_id = ? "
                                 "AND (escpr_cust_fkey = ? OR ISNULL(escpr_cust_fkey, '') = '') AND "
                                 "escpr_carga_nominal_inicio <= ? AND escpr_carga_nominal_fim >= ? ORDER BY "
                                 "ISNULL(escpr_cust_fkey, '') DESC"),
                  { grupo.servico.toLongLong(), ordem.cliente, carga, carga }));
        // Printed unless the order type is 003; bPrevisto decides which columns receive the
        // quantity and price.
        inserir(sOser_Pkey, { servico, grupo.qtde, preco, ordem.tipo != QStringLiteral("003") }, true, bPrevisto);
    }
    nivel.commit();
}
