#include "terminal/Nao_Produtivo.h"

#include "core/mod_Coletor.h"
#include "core/valores.h"

namespace terminal {

namespace {

QString campo(const QString& coluna, const QString& tabela, const QString& chave, const QString& valor)
{
    return core::texto(mod_Coletor::Buscar_Campo(coluna, tabela, chave, valor)).trimmed();
}

} // namespace

bool alvo_operador_bloqueado()
{
    return mod_Coletor::Ler_Setting(QStringLiteral("ERP_COLETOR_BLOCK_AP_NP_OPERADOR")) == QStringLiteral("1");
}

QString descricao_atividade(const QString& oper_pkey)
{
    return campo(QStringLiteral("oper_desc"), QStringLiteral("Operations_and_Activities"), QStringLiteral("oper_pkey"),
                 oper_pkey);
}

QString descricao_equipamento(const QString& ouqu_pkey)
{
    if (ouqu_pkey.isEmpty())
        return QStringLiteral("N/A");
    const auto equipamento = [&](const QString& coluna) {
        return campo(coluna, QStringLiteral("Our_Equipments"), QStringLiteral("ouqu_pkey"), ouqu_pkey);
    };
    return equipamento(QStringLiteral("ouqu_desc")) + QStringLiteral(" [") + equipamento(QStringLiteral("ouqu_memo"))
        + QStringLiteral("]");
}

} // namespace terminal
