#pragma once

#include "core/Currency.h"
#include "core/Progresso.h"
#include "products/Cls_Dicionario.h"
#include "products/Cls_Product_Confection.h"
#include "products/Cls_Product_DirectSell.h"
#include "products/Cls_Product_Mount.h"
#include "products/Cls_Product_Price.h"
#include "products/Cls_Product_Techinical.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

// The product component: product keys, copies of product rows, variant and service grades,
// the whole-number check of a quantity, guarded deletion and the cost and price logs. It keeps
// nothing between calls but its five member objects, which a caller may read or replace; a
// member object a caller still holds outlives the product object. Arguments the system passes
// by reference and writes back into are non-const references here.
class Cls_Product
{
public:
    std::shared_ptr<Cls_Product_DirectSell> DirectSell = std::make_shared<Cls_Product_DirectSell>();
    std::shared_ptr<Cls_Product_Price> Product_Price = std::make_shared<Cls_Product_Price>();
    std::shared_ptr<Cls_Product_Confection> Confection = std::make_shared<Cls_Product_Confection>();
    std::shared_ptr<Cls_Product_Mount> Mount = std::make_shared<Cls_Product_Mount>();
    std::shared_ptr<Cls_Product_Techinical> Techinical = std::make_shared<Cls_Product_Techinical>();

    Cls_Product() = default;
    ~Cls_Product();
    Cls_Product(const Cls_Product&) = delete;
    Cls_Product& operator=(const Cls_Product&) = delete;

    // Creates the missing children of the parent's variant grade and refreshes the others, in
    // one transaction; an error rolls every change of the call back and reaches the caller.
    void Gerar_Grade(const QString& sPai_Prod_Pkey);

    void Gerar_Log_Custo_Reposicao(const QString& sProd_Pkey, double dNovo_Custo, QString& sFonte,
                                   const QString& sMemo);
    void Gerar_Log_Preco_Venda(const QString& sProd_Pkey, double dNovo_Preco, qint16 iNumero_Lista, QString& sFonte,
                               const QString& sMemo);

    // Finds or creates the service child (for the operation) and the recharge child of an
    // extinguisher; sOper_Pkey is left upper case without braces. False, with both keys empty
    // and nothing written, when the operation makes no child of this extinguisher.
    bool Extin_Create_Or_Get_Grade(const QString& sProd_Pkey, QString& sOper_Pkey, const QString& sCust_Pkey_Specific,
                                   QString& sRET_Prod_Pkey, QString& sRET_Service_Pkey);
    // Finds or creates the service child of a cylinder for one cylinder service.
    bool Cilindro_Create_Or_Get_Grade(const QString& sProd_Pkey, const QString& sExsrc_id, QString& sRET_Service_Pkey);

    // The two halves of a statement that copies the row sProd_Pkey into Product, every column
    // of the table as it stands now. The select ends in "prod_pkey = ?": the caller binds the
    // source key there.
    void Get_Sql_Duplicate(const QString& sProd_Pkey, QString& sSql_New_Insert, QString& sSql_New_Select);

    bool Get_Aceita_Qtde_Fracionada_ByCode(const QString& sCodigo, double dValor);

    // False with sErr_Msg when the product is in use (stock movements, orders, documents,
    // lots, routes, grade children) or a statement fails; nothing of the product is deleted.
    bool Delete(QString sProd_Pkey, QString& sErr_Msg);

    // The price list that applies to the customer for the product at the branch: 0 for the
    // contract price, 1 to 10 for a list (iRET_Lista_Preco), whether it is obligatory; true when
    // one applies. False with -1 otherwise, with a message only for a customer without a state.
    // A missing final-consumer flag or default list reads as false or 0; a matching criterion
    // without a list number is passed over, one without the obligatory flag is not obligatory.
    bool Possui_Lista_Preco_Especifica(const QString& sCust_Pkey, const QString& sProd_Pkey, const QString& sFilial,
                                       qint16& iRET_Lista_Preco, bool& bRET_Lista_Obrigatoria,
                                       QString& sRET_Mensagem_Erro);
    // The contract price's new value and a history row with the price before it, in one
    // transaction (joining the caller's); a key not found changes nothing.
    void Atualiza_Preco_Contrato(const QString& sCupr_Pkey, double dNovo_Preco);

    // The unit cost of the product's last purchase entered up to the end of the reference day
    // (the latest document date among them), with that document's code in *sRET_Nota: the cost
    // stored with the line cut to two decimals or, asked to, the line's price with its charges
    // and discount (less its ICMS) per unit. 0 and an empty code without such a purchase. In a
    // recomputation a missing amount counts 0, and a line of quantity 0 gives its stored cost.
    double Get_Custo_Ultima_Entrada(const QString& sProd_Pkey, const QDate& dData_Referencia,
                                    QString* sRET_Nota = nullptr, bool bRecalcular_Custo = false,
                                    bool bDescontar_ICMS = false);
    // The plain average of the unit prices at which the product was received, over all time or
    // between two instants (to the minute); an omitted start is the zero date (30/12/1899).
    Currency get_AveragePrice(const QString& sProd_Pkey, const QDateTime& dtDataInicial = {},
                              const QDateTime& dtDataFinal = {});

    // Stores in every product its depth in the bill-of-materials tree: 0 for a product below no
    // sub-assembly, 1 for a sub-assembly placed in a bill, and one more for each bill further
    // down, the deepest occurrence winning. Computed in full first and written in one
    // transaction: an error leaves every level as it was. A bill that contains itself stops
    // that branch; the other levels are written, the last text names the products of the cycle
    // and the result is false. The progress runs over the kits (its maximum their count, at
    // least 1) with a text for each; it ends full.
    bool Calculate_Tree_Level(core::Progresso& objPan_Progress_Bar);
    // Re-costs the kits from the deepest level up to iNivel_Arvore: each kit's items take their
    // components' current costs, and its cost becomes their sum (services and direct-sale
    // products left out when asked); lists 1 to 4 repriced from the product's markups when
    // asked; each new cost logged. One kit's refresh, cost and log are written together. The
    // progress runs over the kits as the level run's does, shown at every 50th.
    void Calculate_Tree_Level_Cust(core::Progresso& objPan_Progress_Bar, qint16 iNivel_Arvore, bool bCusto_Reposicao,
                                   bool bIgnorar_Servico, bool bIgnorar_F6, bool bPrevoVenda, bool bIgnorar_Custo_Zero);

    // Stores the product's tax-transparency percentage for its NCM (sNCM left with its digits
    // only) and goods origin; a percentage of 0, or an NCM not found, keeps the earlier one.
    void Atualizar_Perc_Lei_Transparencia_IBPT(const QString& sProd_Pkey, QString& sNCM, const QString& sCST_Origem);
    // Cost and sale price of list 1 of every product of the colour's bill: the quantity-weighted
    // sums of its components' (0 for a bill without items).
    void Atualiza_Custo_Preco_SelfColor_Cor(const QString& sPrmo_Pkey);

    // The formula with each record's text replaced by its value (two decimals, cut), left in
    // sFormula, and its value formatted with sFormato and cut to two decimals. A formula that
    // is not plain arithmetic raises error -1.
    double Resolver_Formula(const QList<Cls_Dicionario>& objCol_Dicionario, QString& sFormula, const QString& sFormato);

private:
    void Atualiza_Preco_Extin_Grade(const QString& sProd_Pkey);
};
