#include "routing/mod_Specific_Production_Customer.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "platform/db/values.h"

#include <QHash>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace mod_Specific_Production_Customer {

namespace {

const QString kTabelaAtributos = u"Process_Flow_Report_QX_Attributes"_s;

// Columns that may stay empty after a refresh: the dates, the quantity and the value keys.
const QStringList kSemTraco { u"flqx_emissao_pedido"_s, u"flqx_data_entrega"_s, u"flqx_qtde_produzir"_s,
                              u"flqx_corpo_material_padv_fkey"_s, u"flqx_camisa_material_padv_fkey"_s };

// A GUID key in the one form the map holds, whatever case and braces the database returned.
QString chave_canonica(const QVariant& valor)
{
    const QString texto = core::aparar(core::texto(valor));
    return platform::db::canonical_guid(texto).value_or(texto);
}

const QHash<QString, const Atributo_QX*>& atributos_por_chave()
{
    static const QHash<QString, const Atributo_QX*> indice = [] {
        QHash<QString, const Atributo_QX*> h;
        for (const Atributo_QX& a : Mapa_Atributos_QX())
            h.insert(chave_canonica(a.patd_pkey), &a);
        return h;
    }();
    return indice;
}

// The row's own key bound at the end: the record built the SET list with "?" for its values.
void executar_atualizacao(const Cls_Record& registro, const QString& sPror_Pkey)
{
    mod_Coletor::Executar_SQL(registro.SQL(), nullptr, mod_Coletor::adExecuteNoRecords,
                              registro.parameters() + QVariantList { sPror_Pkey });
}

// No sales date is stored as NULL: a blank text would read as 1900-01-01 on the server.
QVariant data_ou_nulo(const QVariant& valor)
{
    if (core::aparar(core::texto(valor)).isEmpty())
        return QVariant(QMetaType::fromType<QDateTime>());
    return valor;
}

bool vazio(const QVariant& valor)
{
    return valor.isNull() || (valor.typeId() == QMetaType::QString && valor.toString().isEmpty());
}

} // namespace

const QList<Atributo_QX>& Mapa_Atributos_QX()
{
    static const QList<Atributo_QX> mapa {
        { u"{87BDDBA1-885A-4220-99AD-4B61D019C218}"_s, u"flqx_acessorios"_s, {} },
        { u"{DADB2C0B-A776-4274-81FA-224FD5FE025C}"_s, u"flqx_corpo_atuador"_s, {} },
        { u"{C08952A6-5B25-4C16-8C5B-FB5C703876FE}"_s, u"flqx_caracteristicas_macho"_s, {} },
        { u"{CE8402B5-186D-4BCB-B3E4-35FDA92EA3C7}"_s, u"flqx_conjunto_conexoes"_s, {} },
        { u"{BD743F3F-C8C1-4E79-B567-AEB635610CFB}"_s, u"flqx_cjt_porcas_parafusos"_s, {} },
        { u"{9FDC6D84-EC9E-4AC5-9FCC-88611F224FCB}"_s, u"flqx_corpo_classe_pressao"_s, {} },
        { u"{1BE2FD06-B5DA-4078-B7EF-DA08DE74EBAA}"_s, u"flqx_camisa_classe_pressao"_s, {} },
        { u"{FDCA8E6A-35E2-485F-B15C-978D2337E611}"_s, u"flqx_corpo_comprimento"_s, {} },
        { u"{87D7E8D1-4EAD-4642-807E-09981B80EA4A}"_s, u"flqx_corpo_conexao"_s, {} },
        { u"{E42408D5-4AFA-449F-9695-C51B200009D3}"_s, u"flqx_coneccao_camisa"_s, {} },
        { u"{D2BC1613-69A6-4838-8DE2-0E16BACCB2FF}"_s, u"flqx_corpo_diametro"_s, {} },
        { u"{E90AD2B3-A2A2-48C2-8045-C3BD965183AB}"_s, u"flqx_coneccao_camisa_diametro"_s, {} },
        { u"{1979ABF6-11CB-45DA-935F-052AC16D5D9B}"_s, u"flqx_fim_curso_acessorios"_s, {} },
        { u"{ACBDBD3E-0328-45B5-A377-76AF77BC22B5}"_s, u"flqx_camisa_material"_s, u"flqx_camisa_material_padv_fkey"_s },
        { u"{B0E0922D-261D-46FC-B5C7-E08A87BED39A}"_s, u"flqx_bucha_material"_s, {} },
        { u"{C0328A7E-1282-4F5D-AB17-D09A4AEA7D69}"_s, u"flqx_corpo_material"_s, u"flqx_corpo_material_padv_fkey"_s },
        { u"{EF694A7B-3BF9-4D3C-A8C9-3DD9F92F4B1B}"_s, u"flqx_macho_material"_s, {} },
        { u"{B9AFE180-54AD-4E54-98B4-1129F5E916FF}"_s, u"flqx_operacao"_s, {} },
        { u"{D5205BCC-EB00-4B68-BF53-FAAD14D955DC}"_s, u"flqx_posicao_montagem_macho"_s, {} },
        { u"{8B7D1039-9C9A-4D48-B2D4-BF3FC52E9E86}"_s, u"flqx_ranhura"_s, {} },
        { u"{A468D5C4-2F84-4833-BA5D-DC334D969500}"_s, u"flqx_solenoide"_s, {} },
        { u"{467008E6-1CD7-4B10-A02F-89A3C4E49FA0}"_s, u"flqx_corpo_tipo_fabricacao"_s, {} },
        { u"{D3BBBE90-CD48-4612-B475-D938506B38D7}"_s, u"flqx_corpo_tipo_valvula"_s, {} },
        { u"{6565E086-B63C-4F4B-B38B-6D018D97E6C8}"_s, u"flqx_macho_tipo"_s, {} },
        { u"{A56AD0A2-2B85-40E5-9AC8-9413C2DD0302}"_s, u"flqx_tampa_tipo_montagem"_s, {} },
    };
    return mapa;
}

void Atualizar_Atributos_QX(const QString& sPror_Pkey, Tela_Atributos_QX& tela)
{
    if (!tabelas_do_cliente()) {
        tela.ttxtCliente({});
        tela.txtUF({});
        tela.ttxtPedidoVenda({});
        return;
    }

    // One level from the look-up to the dash fill (joining the caller's): two terminals loading
    // an order for the first time at once insert one row, the second waiting for the first
    // (the write lock on the embedded file, on the server the order's key held from the
    // look-up, whether the table has a unique index or not); and a failure leaves no row
    // half filled.
    mod_Coletor::NivelTransacao nivel(u"mod_Specific_Production_Customer.Atualizar_Atributos_QX()"_s);
    Cls_Record registro;
    registro.setDatabaseType(2);

    const bool nova = !mod_Coletor::Buscar_Campo(u"flqx_pror_fkey"_s, kTabelaAtributos + u" WITH (UPDLOCK, HOLDLOCK)"_s,
                                                 u"flqx_pror_fkey"_s, sPror_Pkey)
                           .isValid();
    if (nova) {
        registro.AddNew(kTabelaAtributos);
        registro.Fd(u"flqx_pror_fkey"_s, sPror_Pkey, Fd_Text);
    } else {
        registro.Edit(kTabelaAtributos, u"WHERE flqx_pror_fkey = ?"_s);
    }

    // A row keeps the customer and sales order it was created with.
    if (nova) {
        const mod_Coletor::Recordset venda = mod_Coletor::Executar_SQL(
            u"SELECT cust_alia, cust_stat, selo_docu_numb AS Pedido_Venda, selo_regi_date AS Emissao_Pedido, "
            u"seli_deli_date AS Data_Entrega "
            u"FROM Production_Order "
            u"LEFT JOIN Production_Order_Dependency ON podp_pror_fkey = pror_pkey "
            u"LEFT JOIN Sell_Order_Iten ON seli_pkey = podp_seli_fkey "
            u"LEFT JOIN Sell_Order ON selo_pkey = seli_selo_fkey "
            u"LEFT JOIN Customer ON cust_pkey = selo_cust_fkey "
            u"WHERE pror_pkey = ?"_s,
            nullptr, mod_Coletor::adOptionUnspecified, { sPror_Pkey });
        if (venda.is_open() && !venda.eof()) {
            registro.Fd(u"flqx_cust_alia"_s, core::aparar(core::texto(venda.fields(u"cust_alia"_s))), Fd_Text);
            registro.Fd(u"flqx_cust_stat"_s, core::aparar(core::texto(venda.fields(u"cust_stat"_s))), Fd_Text);
            registro.Fd(u"flqx_numero_pedido"_s, core::aparar(core::texto(venda.fields(u"Pedido_Venda"_s))), Fd_Text);
            registro.Fd(u"flqx_emissao_pedido"_s, data_ou_nulo(venda.fields(u"Emissao_Pedido"_s)), Fd_Date);
            registro.Fd(u"flqx_data_entrega"_s, data_ou_nulo(venda.fields(u"Data_Entrega"_s)), Fd_Date);
        }
    }

    // The attributes of the components in the ordered product's bill of materials; of two
    // rows for one column the first returned wins.
    mod_Coletor::Recordset atributos
        = mod_Coletor::Executar_SQL(u"SELECT patd_atribute_name, padv_value_name, patd_pkey, padv_pkey "
                                    u"FROM Production_Order "
                                    u"INNER JOIN Product ON prod_pkey = pror_prod_fkey "
                                    u"INNER JOIN Product_Mount ON prmo_pkey = prod_prmo_fkey "
                                    u"INNER JOIN Product_Mount_Iten ON prmi_prmo_fkey = prmo_pkey "
                                    u"INNER JOIN Product_Attributes ON prat_prod_fkey = prmi_prod_fkey "
                                    u"INNER JOIN Product_Attribute_Definition ON patd_pkey = prat_patd_fkey "
                                    u"INNER JOIN Product_Attribute_Definition_Values ON padv_pkey = prat_padv_fkey "
                                    u"WHERE pror_pkey = ?"_s,
                                    nullptr, mod_Coletor::adOptionUnspecified, { sPror_Pkey });
    QSet<QString> preenchidas;
    for (; atributos.is_open() && !atributos.eof(); atributos.move_next()) {
        const auto achado = atributos_por_chave().constFind(chave_canonica(atributos.fields(u"patd_pkey"_s)));
        if (achado == atributos_por_chave().constEnd() || preenchidas.contains((*achado)->coluna))
            continue;
        const Atributo_QX& atributo = **achado;
        registro.Fd(atributo.coluna, atributos.fields(u"padv_value_name"_s), Fd_Text);
        preenchidas.insert(atributo.coluna);
        if (!atributo.coluna_padv.isEmpty())
            registro.Fd(atributo.coluna_padv, chave_canonica(atributos.fields(u"padv_pkey"_s)), Fd_Text);
    }

    // An existing row without any attribute found gets no statement here.
    if (registro.FieldCount() > 0) {
        registro.CreateSQL();
        if (nova)
            mod_Coletor::Executar_SQL(registro, nullptr, mod_Coletor::adExecuteNoRecords);
        else
            executar_atualizacao(registro, sPror_Pkey);
    }

    const mod_Coletor::Recordset linha
        = mod_Coletor::Executar_SQL(u"SELECT * FROM Process_Flow_Report_QX_Attributes WHERE flqx_pror_fkey = ?"_s,
                                    nullptr, mod_Coletor::adOptionUnspecified, { sPror_Pkey });
    if (!linha.is_open() || linha.eof()) {
        nivel.commit();
        return;
    }

    // The texts as read, before the fill below: a first load shows empty fields.
    tela.ttxtCliente(core::aparar(core::texto(linha.fields(u"flqx_cust_alia"_s))));
    tela.txtUF(core::aparar(core::texto(linha.fields(u"flqx_cust_stat"_s))));
    tela.ttxtPedidoVenda(core::aparar(core::texto(linha.fields(u"flqx_numero_pedido"_s))));

    // Every column of the row, whatever the table holds beyond the ones this module knows.
    registro.Edit(kTabelaAtributos, u"WHERE flqx_pror_fkey = ?"_s);
    for (int i = 0; i < linha.field_count(); ++i) {
        const QString coluna = linha.field_name(i);
        if (!vazio(linha.fields(i)) || kSemTraco.contains(coluna, Qt::CaseInsensitive))
            continue;
        registro.Fd(coluna, u"-"_s, Fd_Text);
    }
    if (registro.FieldCount() > 0) {
        registro.CreateSQL();
        executar_atualizacao(registro, sPror_Pkey);
    }
    nivel.commit();
}

void Atribuir_EPS_Solda(Cls_Record& registro, const QString& sOper_Desc, const QString& sPror_Pkey)
{
    if (sOper_Desc.left(5).toUpper() != u"SOLDA"_s || !tabelas_do_cliente()) {
        registro.Fd(u"flcr_custom_1"_s, u"NULL"_s, Fd_Raw);
        return;
    }

    const mod_Coletor::Recordset materiais
        = mod_Coletor::Executar_SQL(u"SELECT flqx_corpo_material_padv_fkey, flqx_camisa_material_padv_fkey "
                                    u"FROM Process_Flow_Report_QX_Attributes WHERE flqx_pror_fkey = ?"_s,
                                    nullptr, mod_Coletor::adOptionUnspecified, { sPror_Pkey });
    // No attribute row yet (a rework order just created): the column keeps its default.
    if (!materiais.is_open() || materiais.eof())
        return;

    // A blank key finds no pair either; asked of the server, it would fail to convert.
    const QString corpo = core::aparar(core::texto(materiais.fields(u"flqx_corpo_material_padv_fkey"_s)));
    const QString camisa = core::aparar(core::texto(materiais.fields(u"flqx_camisa_material_padv_fkey"_s)));
    QString eps;
    if (!corpo.isEmpty() && !camisa.isEmpty()) {
        const mod_Coletor::Recordset par
            = mod_Coletor::Executar_SQL(u"SELECT qx_eps FROM QX_Relacao_EPS "
                                        u"WHERE qx_material_corpo_padv_fkey = ? AND qx_material_camisa_padv_fkey = ?"_s,
                                        nullptr, mod_Coletor::adOptionUnspecified, { corpo, camisa });
        if (par.is_open() && !par.eof())
            eps = core::aparar(core::texto(par.fields(0)));
    }
    if (eps.isEmpty())
        registro.Fd(u"flcr_custom_1"_s, u"NULL"_s, Fd_Raw);
    else
        registro.Fd(u"flcr_custom_1"_s, eps, Fd_Text);
}

} // namespace mod_Specific_Production_Customer
