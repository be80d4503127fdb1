#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// A customer service order ("OS"): the equipment withdrawn from a customer, serviced, budgeted
// and invoiced. The caller sets the properties (write-only) and saves; the other operations
// work on an order by its key. Writes that belong together run in one level of the shared
// transaction, so a failure leaves the order as it was.
class Cls_Ordem_Servico
{
public:
    // How a refusal is shown to the operator (exclamation icon, OK, the system's title) and how
    // the pointer turns into the hourglass and back: installed by the program's screens, since
    // the rules have none. Without them a refusal is only answered by the result.
    using Aviso = std::function<void(const QString& texto)>;
    using Ampulheta = std::function<void(bool ligada)>;
    static void Definir_Aviso(Aviso aviso);
    static void Definir_Ampulheta(Ampulheta ampulheta);

    // Kept for callers; no operation reads it (an inserted row takes the server's time).
    QString Oser_regi_date;

    // The order's latest work entry is finished and is a checking entry. A flag never stored
    // reads as not a checking entry.
    bool Possui_Apontamento_Conferencia(const QString& sOser_Pkey);

    // Rebuild the order's actual budget from its withdrawn extinguishers, and its actual or
    // planned budget from its withdrawn cylinders: each replaces only the lines it generated.
    void Ajusta_Orcamento_Real(const QString& sOser_Pkey);
    void Ajusta_Orcamento_Real_Cilindro(const QString& sOser_Pkey, bool bPrevisto);

    // Links the orders to a sales order and gives them the status of ERP_FL_PV_CLOSE_OS_STAT,
    // with the closing time when that status closes an order.
    void Atrelar_Pedido_Venda(const QStringList& objCol_Oser_Pkey, const QString& sSelo_PKey);

    // Deletes the order with every row that hangs on it; False, with the operator told, for an
    // order that a later one revises. An unknown key deletes nothing and answers True.
    bool Delete(const QString& sOser_Pkey);

    // Reserves, in the branch's default warehouse, what the order's stock items still lack
    // after what was invoiced. False when it has no such item, or when a reservation could not
    // be made (then its reservations are as they were).
    bool Empenhar(const QString& sOser_Pkey);
    // Sets every reservation of the order's items to zero (the rows stay). Always True.
    bool Limpar_Empenhos(const QString& sOser_Pkey);

    void Oser_abertura(const QString& value) { m_abertura = value; }
    void Oser_Assunto(const QString& value) { m_assunto = value; }
    void Oser_Atend_Adrr(const QString& value) { m_atend_adrr = value; }
    void Oser_Atend_City(const QString& value) { m_atend_city = value; }
    void Oser_Atend_Comp(const QString& value) { m_atend_comp = value; }
    void Oser_Atend_Contato(const QString& value) { m_atend_contato = value; }
    void Oser_Atend_Coun(const QString& value) { m_atend_coun = value; }
    void Oser_Atend_Neib(const QString& value) { m_atend_neib = value; }
    void Oser_Atend_Numb(const QString& value) { m_atend_numb = value; }
    void Oser_Atend_Stat(const QString& value) { m_atend_stat = value; }
    void Oser_Atend_Zip(const QString& value) { m_atend_zip = value; }
    // Kept and never written: the row's user is always the default user.
    void Oser_Cuse_Fkey(const QString& value) { m_cuse = value; }
    void Oser_Cust_Alia(const QString& value) { m_cust_alia = value; }
    void Oser_Cust_Desc(const QString& value) { m_cust_desc = value; }
    void Oser_Cust_Docu_01(const QString& value) { m_cust_docu_01 = value; }
    void Oser_Cust_Fkey(const QString& value) { m_cust = value; }
    void Oser_Desconto(double value) { m_desconto = value; }
    void Oser_Diag_Sintoma(const QString& value) { m_diag_sintoma = value; }
    void Oser_Diag_Solucao(const QString& value) { m_diag_solucao = value; }
    void Oser_Email(const QString& value) { m_email = value; }
    void Oser_Empl_Fkey(const QString& value) { m_empl = value; }
    void Oser_Encerramento(const QString& value) { m_encerramento = value; }
    void Oser_Fat_Desconto_Produto(double value) { m_fat_desconto_produto = value; }
    void Oser_Fat_Desconto_Servico(double value) { m_fat_desconto_servico = value; }
    void Oser_Garantia(bool value) { m_garantia = value; }
    void Oser_Horas_Previstas(double value) { m_horas_previstas = value; }
    void Oser_Memo(const QString& value) { m_memo = value; }
    void Oser_Moty_Fkey(const QString& value) { m_moty = value; }
    void Oser_Osst_Fkey(const QString& value) { m_osst = value; }
    void Oser_Osti_Fkey(const QString& value) { m_osti = value; }
    void Oser_Previsao_Atendimento(const QString& value) { m_previsao_atendimento = value; }
    // Without a product, the serial number and the lot are not written either.
    void Oser_Prod_Fkey(const QString& value) { m_prod = value; }
    void Oser_Prod_Lote(const QString& value) { m_prod_lote = value; }
    void Oser_Prod_Seri_Numb(const QString& value) { m_prod_seri_numb = value; }
    void Oser_Solicitante(const QString& value) { m_solicitante = value; }
    void Oser_Tall_Fkey(const QString& value) { m_tall = value; }
    void Oser_Telefone(const QString& value) { m_telefone = value; }
    void Oser_Valu(double value) { m_valu = value; }
    void Oser_Valu_Previsto(double value) { m_valu_previsto = value; }

    // An empty key inserts a new order, numbered in this terminal's branch (the number and the
    // row in one level, so two terminals never take one number); a key updates that order and
    // keeps its number and branch.
    void Salvarrrr(const QString& sOser_Pkey);

    // The next document number of a branch (empty for an empty branch), in the format of the
    // chosen database; the customer matters only to the customer format. Call it inside the
    // transaction that writes the number: the reads hold what they read until its end.
    QString GetDocu_Number(const QString& sFilial, const QString& sCust_Pkey);

private:
    QString m_abertura, m_assunto, m_atend_adrr, m_atend_city, m_atend_comp, m_atend_contato, m_atend_coun;
    QString m_atend_neib, m_atend_numb, m_atend_stat, m_atend_zip, m_cuse, m_cust_alia, m_cust_desc;
    QString m_cust_docu_01, m_cust, m_diag_sintoma, m_diag_solucao, m_email, m_empl, m_encerramento, m_memo;
    QString m_moty, m_osst, m_osti, m_previsao_atendimento, m_prod, m_prod_lote, m_prod_seri_numb;
    QString m_solicitante, m_tall, m_telefone;
    double m_desconto = 0;
    double m_fat_desconto_produto = 0;
    double m_fat_desconto_servico = 0;
    double m_horas_previstas = 0;
    double m_valu = 0;
    double m_valu_previsto = 0;
    bool m_garantia = false;
};
